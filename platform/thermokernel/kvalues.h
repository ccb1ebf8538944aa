// Rigorous K-values K_i = y_i / x_i = phi_L,i / phi_V,i at (T, P) and the given compositions
// (scaled to mole fractions inside, so the derivatives are those of the scaled function with
// respect to the compositions as given; negative entries count as 0), with their derivatives in
// T, P, each x_j and each y_j.
// With the vapour-liquid-liquid phase set the liquid is first tested for a split; if it splits,
// phi_L,i is the fugacity the two liquids share over the overall liquid, f_i / (x_i P), so that
// K_i is the vapour over the overall liquid.
#ifndef THERMOPLATFORM_THERMOKERNEL_KVALUES_H
#define THERMOPLATFORM_THERMOKERNEL_KVALUES_H

#include <span>
#include <vector>

#include "thermomodels/component_set.h"

namespace thermo {

struct KValueRequest {
  const ComponentSet* set = nullptr;
  int method = 0;
  bool three_phase = false;
  double T_K = 0, P_Pa = 0;
  std::span<const double> x, y;  // as given (host order), not necessarily summing to 1
};

struct KValueResult {
  std::vector<double> K;
  // Column-major n x (n + n + 2): dK/dT [1/K], dK/dP [1/Pa], dK/dx_j, dK/dy_j.
  std::vector<double> D;
  bool split = false;  // the liquid split (vapour-liquid-liquid phase set)
};

// False when the compositions have no positive finite sum or a result is not finite.
bool kvalues(const KValueRequest& request, bool with_derivatives, KValueResult& out);

}  // namespace thermo

#endif
