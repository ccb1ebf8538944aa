// Fugacity of a liquid of given overall composition at (T, P) by a property method: one liquid,
// or with the vapour-liquid-liquid phase set the liquid tested for a split and, if it splits,
// the fugacity the two liquids share. ln_phi_eff_i = ln(f_i / (z_i P)); for a split liquid
// phi_eff_i = 1 / (beta/phi1_i + (1 - beta)/phi2_i), which stays finite for z_i = 0.
#ifndef THERMOPLATFORM_EQUILSOLVE_LIQUID_FUGACITY_H
#define THERMOPLATFORM_EQUILSOLVE_LIQUID_FUGACITY_H

#include <span>
#include <vector>

#include "equilsolve/liquid_split.h"
#include "thermomodels/component_set.h"

namespace thermo {

struct LiquidFugacity {
  int split_code = kNoSplit;  // kSplit when the liquid is two liquids
  double beta1 = 1.0;
  std::vector<double> x1, x2, ln_phi_eff;
};

LiquidFugacity liquid_fugacity(const ComponentSet& set, int method, double T_K, double P_Pa, std::span<const double> z,
                               bool three_phase, const SplitOptions& options = {});

}  // namespace thermo

#endif
