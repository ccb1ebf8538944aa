/*
 * Derives a damping factor for K-value updates from the direction of the last two temperature
 * steps, keeping its memory in the caller's state. The history must be started before the first
 * factor is asked for, as all three words are read.
 */
#include "params/k_value_relaxation.h"

#include <algorithm>

namespace lp::params {
namespace {

constexpr double kRelaxationDown = 0.05000000074505806;    // 0.05f
constexpr double kRelaxationUp = 0.20000000298023224;      // 0.2f
constexpr double kRelaxationCeiling = 0.9900000095367432;  // 0.99f

enum HistoryWord { kPreviousT = 2, kBeforeT = 3, kRelaxation = 4 };

}  // namespace

void start_relaxation_history(double* state, double T) {
  state[kPreviousT] = state[kBeforeT] = T;
  state[kRelaxation] = 0.0;
}

double relax_against_oscillation(double* state, double T) {
  const double T1 = state[kPreviousT], T2 = state[kBeforeT];
  state[kBeforeT] = T1;
  state[kPreviousT] = T;
  double f = state[kRelaxation];
  // The product is negative only when the direction turned: 300, 310, 305 gives -10 * 5 = -50, so
  // f rises from 0 to 0.2. A repeated temperature gives 0 and lets f fall.
  f = (T2 - T1) * (T1 - T) < 0.0 ? std::min(f + kRelaxationUp, kRelaxationCeiling)
                                   : std::max(0.0, f - kRelaxationDown);
  state[kRelaxation] = f;
  return f;
}

}  // namespace lp::params
