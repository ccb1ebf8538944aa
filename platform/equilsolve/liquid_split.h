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

// One tangent-plane trial phase by successive substitution from the start w:
// W_i = exp(d_i - ln phi_i(w)) with d_i = ln z_i + ln phi_i of the reference phase at z (the
// caller's). Components absent from z stay absent from the trial. sumW > 1 at convergence shows
// the reference unstable; trivial when the trial has fallen onto z.
struct TangentPlaneTrial {
  bool converged = false;
  bool trivial = false;
  double sumW = 0.0;
  std::vector<double> w;  // the trial composition, normalised
};
TangentPlaneTrial tangent_plane_trial(std::span<const double> z, const std::vector<double>& d, std::vector<double> w,
                                      const LnPhiFunction& ln_phi, const SplitOptions& options, int& iterations);

// The start of the nearly pure trial of component k: k with 1e-4 z_i of every other component present.
std::vector<double> nearly_pure_start(std::span<const double> z, size_t k);

// Rachford-Rice: the fraction beta of the phase with K = x_phase / x_other solving
// sum z_i (K_i - 1) / (1 + beta (K_i - 1)) = 0 between the asymptotes; false when the K-values
// all lie on one side of 1.
bool rachford_rice(std::span<const double> z, std::span<const double> K, double& beta);

}  // namespace thermo

#endif
