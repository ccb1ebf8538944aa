// The tolerance test: how far a refitted parameter has moved, in units of the solver's
// tolerance; the caller keeps the running maximum over all parameters.
#include <cmath>

#include "hostlink/options.h"

namespace lp {

namespace {
constexpr double kMinScale = 1e-10;  // keeps a zero stored value with zero tolerances finite
}

Tolerances current_tolerances() {
  const bool dynamic = option_real(kOptTime) > 0.0;
  const double relative = option_real(dynamic ? kOptRelTolDynamic : kOptRelTolSteady);
  const double absolute = option_real(dynamic ? kOptAbsTolDynamic : kOptAbsTolSteady);
  return {relative, absolute};
}

void tolerance_test(const Tolerances& tolerances, double stored, double fresh, double* running_max) {
  double scale = std::fabs(stored) * tolerances.relative + tolerances.absolute;
  if (scale < kMinScale) scale = kMinScale;
  const double deviation = std::fabs(fresh - stored) / scale;
  // fmax ignores a deviation that is not a number.
  *running_max = std::fmax(*running_max, deviation);
}

void tolerance_test(const double* stored, const double* fresh, double* running_max) {
  tolerance_test(current_tolerances(), *stored, *fresh, running_max);
}

}  // namespace lp
