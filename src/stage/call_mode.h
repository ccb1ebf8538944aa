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
bool derivative_layout_ok(const char* procedure, const double* derivs, int64_t leading_dim, int64_t rows);

}  // namespace lp::stage
