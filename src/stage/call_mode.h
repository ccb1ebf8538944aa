// Call modes of the equilibrium-stage procedures and the check of the host's derivative array.
#pragma once

#include <cstdint>

#include "procif/call_mode.h"

namespace lp::stage {

// The host's call mode, read as every procedure reads it (procif/call_mode.h).
inline bool mode_wants_values(int64_t call_mode) { return CallMode(call_mode).values; }
inline bool mode_wants_derivatives(int64_t call_mode) { return CallMode(call_mode).derivatives; }

// True when a derivative array is given and its leading dimension holds `rows` rows, so that
// columns do not overlap and no entry lands before the array; otherwise prints why not.
// Inline: the local relations check it on every call; only the refusal is out of line.
bool refuse_derivative_layout(const char* procedure, const double* derivs, int64_t leading_dim, int64_t rows);
inline bool derivative_layout_ok(const char* procedure, const double* derivs, int64_t leading_dim, int64_t rows) {
  if (derivs != nullptr && leading_dim >= rows && leading_dim >= 1) return true;
  return refuse_derivative_layout(procedure, derivs, leading_dim, rows);
}

}  // namespace lp::stage
