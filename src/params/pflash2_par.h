// pFlash2_par's own arithmetic, for its tests.
#pragma once

namespace lp::params {

// The relaxation factor of a normal call with relaxation switched on (state words 2 to 4: the
// temperatures of the last two calls and the factor): it rises by 0.2, to at most 0.99, when the
// temperature T turned back since the last call, and falls by 0.05, to at least 0, otherwise.
// The temperature history moves on by one call. Returns the new factor.
double relax_against_oscillation(double* state, double T);

}  // namespace lp::params
