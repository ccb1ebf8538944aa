// SPPHASEF: residual of a·b = 1 for two stage variables, with a history-based Jacobian for the
// case where both have collapsed to zero.
#pragma once

#include <cstdint>

namespace lp {

// Slots of the host-kept work array (0-based here; the host numbers them 1 to 7).
enum PhaseFractionSlot : int {
  kPfTime = 0,         // time value of the latest call
  kPfLatestA = 1,      // a and b at the latest derivative evaluation
  kPfLatestB = 2,
  kPfEarlierA = 3,     // a and b at the derivative evaluation before that
  kPfEarlierB = 4,
  kPfMarker = 5,       // 999 once initialised
  kPfCounter = 6,      // fallback-slope counter; no result depends on it
  kPfSlotCount = 7,
};

// a, b in; r out; status set to 1 (4, with nothing written, for a missing work array, a
// derivative array too small or a value that is not a finite number); w the seven-slot work
// array; derivs row 1, columns 1 and 2 (ld apart). host_call_record, reserved10 and reserved13
// are not read.
void SPPHASEF(const double* a, const double* b, double* r, int64_t* status, const int64_t* host_call_record,
              double* w, const int64_t* reserved10, double* derivs, const int64_t* leading_dim,
              const int64_t* reserved13, const int64_t* call_mode);

}  // namespace lp
