// The tolerance test: how far a refitted parameter has moved, in units of the solver's
// tolerance; the caller keeps the running maximum over all parameters.
#include <cmath>

#include "hostlink/options.h"

namespace lp {

namespace {
constexpr double kMinScale = 1e-10;  // keeps a zero stored value with zero tolerances finite
}

void tolerance_test(const double* stored, const double* fresh, double* running_max) {
  const bool dynamic = option_real(kOptTime) > 0.0;
  const double relative = option_real(dynamic ? kOptRelTolDynamic : kOptRelTolSteady);
  const double absolute = option_real(dynamic ? kOptAbsTolDynamic : kOptAbsTolSteady);
  double scale = std::fabs(*stored) * relative + absolute;
  if (scale < kMinScale) scale = kMinScale;
  const double deviation = std::fabs(*fresh - *stored) / scale;
  // fmax ignores a deviation that is not a number.
  *running_max = std::fmax(*running_max, deviation);
}

}  // namespace lp
