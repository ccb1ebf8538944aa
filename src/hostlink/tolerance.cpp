// The tolerance test: how far a refitted parameter has moved, in units of the solver's
// tolerance; the caller keeps the running maximum over all parameters.
#include <cmath>

#include "hostlink/options.h"

namespace lp {

Tolerances current_tolerances() {
  const bool dynamic = option_real(kOptTime) > 0.0;
  const double relative = option_real(dynamic ? kOptRelTolDynamic : kOptRelTolSteady);
  const double absolute = option_real(dynamic ? kOptAbsTolDynamic : kOptAbsTolSteady);
  return {relative, absolute};
}

void tolerance_test(const double* stored, const double* fresh, double* running_max) {
  tolerance_test(current_tolerances(), *stored, *fresh, running_max);
}

}  // namespace lp
