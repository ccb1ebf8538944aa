// EQ_LiquidSplit: is the liquid feed one liquid or two? Return code 1 with the two liquids
// (liquid 1 the larger), 2 for one liquid, 3 when the solver did not converge, 4 for input it
// cannot take. Only a split (code 1) writes the fractions and compositions; otherwise they keep
// what the caller passed. The work-space arguments are not needed.
#include <vector>

#include "equilsolve/liquid_split.h"
#include "thermokernel/call_count.h"
#include "thermomodels/component_set.h"
#include "thermomodels/monitor_state.h"
#include "thermomodels/phase_models.h"
#include "thermoplatform/platform.h"

extern "C" void EQ_LiquidSplit(const int64_t* n, const double* T_K, const double* P_Pa, double* beta1, double* beta2,
                               int64_t* return_code, const int64_t* components, const int64_t* options,
                               const double* feed, double* x1, double* x2, double*, double*, double*, double*,
                               double*, double*, double*, double*, double*, double*, double*, double*, double*,
                               double*, double*, double*, double*, double*, double*, double*, double*, double*,
                               double*, double*, double*, double*, double*, double*, double*, double*, double*,
                               double*, double*, double*, double*, double* beta3) {
  const tp::CountedCall counted;
  *return_code = thermo::kSplitBadInput;
  std::vector<double> z;
  if (options == nullptr || !thermo::state_is_valid(*T_K, *P_Pa, &HS_USER_CONTROL[7]) ||
      !thermo::normalised(feed, *n, z))
    return;
  const int method = static_cast<int>(options[0]);
  if (method != TK_METHOD_IDEAL && method != TK_METHOD_PENG_ROB) return;
  const thermo::ComponentSet* set = thermo::component_set_for(options[6], components, *n, options[1] != 0);
  if (set == nullptr) return;
  const double T = *T_K, P = *P_Pa;
  const thermo::SplitResult r = thermo::liquid_split(
      z,
      [&](std::span<const double> x, std::vector<double>& ln_phi) {
        ln_phi = thermo::ln_fugacity_coefficients<double>(*set, method, thermo::Phase::liquid, T, P, x);
      },
      {}, [&](std::span<const double> x) { return thermo::is_liquid_like(*set, method, T, P, x); });
  *return_code = r.code;
  if (r.code != thermo::kSplit) return;
  *beta1 = r.beta1;
  *beta2 = 1.0 - r.beta1;
  if (beta3 != nullptr) *beta3 = 0.0;
  for (int64_t i = 0; i < *n; ++i) {
    x1[i] = r.x1[i];
    x2[i] = r.x2[i];
  }
}
