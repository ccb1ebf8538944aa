// Call modes of the equilibrium-stage procedures and the check of the host's derivative array.
#pragma once

#include <cstdint>

namespace lp::stage {

// 0 values only, 3 derivatives only, 4 both; any other mode computes nothing.
inline bool mode_wants_values(int64_t call_mode) { return call_mode == 0 || call_mode == 4; }
inline bool mode_wants_derivatives(int64_t call_mode) { return call_mode == 3 || call_mode == 4; }

// True when a derivative array is given and its leading dimension holds `rows` rows, so that
// columns do not overlap and no entry lands before the array; otherwise prints why not.
bool derivative_layout_ok(const char* procedure, const double* derivs, int64_t leading_dim, int64_t rows);

}  // namespace lp::stage
