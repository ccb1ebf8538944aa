// Liquid-liquid split at fixed T and P: a tangent-plane stability test from one trial phase per
// component (each nearly pure), then a liquid-liquid flash by successive substitution started
// from the most unstable trial. The liquid model is a function giving ln phi at a composition.
#ifndef THERMOPLATFORM_EQUILSOLVE_LIQUID_SPLIT_H
#define THERMOPLATFORM_EQUILSOLVE_LIQUID_SPLIT_H

#include <functional>
#include <span>
#include <vector>

namespace thermo {

using LnPhiFunction = std::function<void(std::span<const double> x, std::vector<double>& ln_phi)>;
// Whether the model has a liquid at composition x (is_liquid_like); empty: always.
using LiquidTest = std::function<bool(std::span<const double> x)>;

enum SplitCode { kSplit = 1, kNoSplit = 2, kSplitNotConverged = 3, kSplitBadInput = 4 };

struct SplitOptions {
  int max_iterations = 2000;  // per trial and for the flash
  double tolerance = 1e-12;   // on ln K (flash) and ln W (trials)
};

struct SplitResult {
  int code = kSplitBadInput;
  double beta1 = 1.0;  // fraction of liquid 1, the larger of the two liquids
  std::vector<double> x1, x2;
  int iterations = 0;
  double tm_min = 0.0;  // lowest tangent-plane distance found (negative: unstable)
};

// z: feed mole fractions (sum 1). Components absent from the feed stay absent from both liquids.
// A trial phase or a split phase that is_liquid refuses is a vapour, not a second liquid: such a
// trial does not count in the stability test, and such a split is no split.
SplitResult liquid_split(std::span<const double> z, const LnPhiFunction& ln_phi, const SplitOptions& options = {},
                         const LiquidTest& is_liquid = {});

// Rachford-Rice: the fraction beta of the phase with K = x_phase / x_other solving
// sum z_i (K_i - 1) / (1 + beta (K_i - 1)) = 0 between the asymptotes; false when the K-values
// all lie on one side of 1.
bool rachford_rice(std::span<const double> z, std::span<const double> K, double& beta);

}  // namespace thermo

#endif
