// The tolerance test: how far a refitted parameter has moved, in units of the solver's
// tolerance; the caller keeps the running maximum over all parameters.
#include <cmath>

#include "hostlink/options.h"
#include "localprops/host_abi.h"

namespace lp {

Tolerances current_tolerances() {
  const bool dynamic = option_real(LP_OPTION_TIME) > 0.0;
  const double relative = option_real(dynamic ? LP_OPTION_RELATIVE_TOLERANCE : LP_OPTION_RELATIVE_TOLERANCE_INITIAL);
  const double absolute = option_real(dynamic ? LP_OPTION_ABSOLUTE_TOLERANCE : LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL);
  return {relative, absolute};
}

void tolerance_test(const double* stored, const double* fresh, double* running_max) {
  tolerance_test(current_tolerances(), *stored, *fresh, running_max);
}

}  // namespace lp
