// The shared liquid fugacity of a possibly split liquid.
#include "equilsolve/liquid_fugacity.h"

#include <cmath>

#include "thermomodels/phase_models.h"
#include "thermoplatform/platform.h"

namespace thermo {

// Evaluates the feed as one liquid unless a split is requested and found, when both liquids are
// evaluated and merged into one coefficient per component. A failed split search still returns
// single-liquid coefficients, so callers must check split_code before using them.
LiquidFugacity liquid_fugacity(const ComponentSet& set, int method, double T, double P, std::span<const double> z,
                               bool three_phase, const SplitOptions& options) {
  LiquidFugacity f;
  const LnPhiFunction ln_phi = [&](std::span<const double> x, std::vector<double>& out) {
    out = ln_fugacity_coefficients<double>(set, method, Phase::liquid, T, P, x);
  };
  f.x1.assign(z.begin(), z.end());
  f.x2.assign(z.begin(), z.end());
  if (three_phase) {
    const SplitResult s = liquid_split(z, ln_phi, options, [&](std::span<const double> x) {
      return is_liquid_like(set, method, T, P, x);
    });
    f.split_code = s.code;
    if (s.code == kSplit) {
      f.beta1 = s.beta1;
      f.x1 = s.x1;
      f.x2 = s.x2;
      std::vector<double> l1, l2;
      ln_phi(f.x1, l1);
      ln_phi(f.x2, l2);
      f.ln_phi_eff.resize(set.n);
      // With beta1 = 0.6, phi1 = 2 and phi2 = 0.5, the sum 0.3 + 0.8 = 1.1 gives an effective phi
      // of 0.909.
      for (int i = 0; i < set.n; ++i)
        f.ln_phi_eff[i] = -std::log(f.beta1 * std::exp(-l1[i]) + (1.0 - f.beta1) * std::exp(-l2[i]));
      return f;
    }
  }
  ln_phi(z, f.ln_phi_eff);
  return f;
}

}  // namespace thermo
