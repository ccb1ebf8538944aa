// The relaxation of the stored K-value parameters against oscillating temperatures
// (pFlash2_par; pFlash3_par and flash3_par on their own state words). The history is three state
// words: the temperatures of the last two calls and the relaxation factor, at words 2 to 4 of the
// state given (a procedure that keeps them elsewhere passes its state shifted).
#pragma once

namespace lp::params {

// First call with relaxation switched on: both temperatures T, factor 0.
void start_relaxation_history(double* state, double T);

// The relaxation factor of a normal call with relaxation switched on: it rises by 0.2, to at most
// 0.99, when the temperature T turned back since the last call, and falls by 0.05, to at least 0,
// otherwise. The temperature history moves on by one call. Returns the new factor.
double relax_against_oscillation(double* state, double T);

}  // namespace lp::params
