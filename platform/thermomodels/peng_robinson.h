// Peng-Robinson cubic equation of state with van der Waals one-fluid mixing:
// a = sum_i sum_j x_i x_j sqrt(a_i a_j) (1 - k_ij), b = sum_i x_i b_i.
// Everything is a template over the scalar type (double or Dual), so that the derivatives with
// respect to T, P or a mole fraction are exact. Units: K, Pa, J/kmol, m3/kmol.
#ifndef THERMOPLATFORM_THERMOMODELS_PENG_ROBINSON_H
#define THERMOPLATFORM_THERMOMODELS_PENG_ROBINSON_H

#include <limits>
#include <span>
#include <vector>

namespace thermo {

struct PrComponent {
  double Tc_K, Pc_Pa, omega;
};

// A pair's kij in an aqueous liquid: kij + kij_T (T - 298.15 K) + kij_TT (T - 298.15 K)^2.
struct AqueousKij {
  double kij = std::numeric_limits<double>::quiet_NaN();  // NaN: the pair has no value of its own
  double kij_T = 0.0, kij_TT = 0.0;                        // per K, per K^2
};
inline constexpr double kAqueousKijTref_K = 298.15;

// Water mole fractions over which a pair's kij moves from its value in any other phase to its
// value in an aqueous liquid (a smooth step, continuous with its slope).
inline constexpr double kAqueousFrom = 0.90, kAqueousTo = 0.99;

// Constants of one mixture: per-component a_c, b, kappa and the n x n matrix 1 - k_ij.
//
// Water with hydrocarbons needs a kij of its own in an aqueous liquid (nearly pure water with a
// dissolved hydrocarbon): no single constant gives both mutual solubilities (Kabadi and Danner,
// Ind. Eng. Chem. Process Des. Dev. 24 (1985) 537; Soreide and Whitson, Fluid Phase Equilib. 77
// (1992) 217). Here it enters one mixing rule for every phase, so that liquid and vapour roots and
// all phase decisions stay on one Gibbs energy: k_ij(T, x) = k_ij + w(x_w) (k_ij,aq(T) - k_ij), w
// rising smoothly from 0 at x_w = kAqueousFrom to 1 at kAqueousTo. The fugacity coefficients carry
// the composition derivative of w (ln phi_i is the derivative of n G_res / RT by n_i).
struct PrSystem {
  int n = 0;
  std::vector<double> Tc_K, ac, b, kappa, one_minus_kij;
  int water = -1;  // 0-based position of water, -1 if absent
  // k_ij,aq(298.15 K) - k_ij and the temperature coefficients of k_ij,aq (n x n each; 0 for a pair
  // without a value of its own); empty: no pair has one.
  std::vector<double> aqueous_shift, aqueous_shift_T, aqueous_shift_TT;
};

// kij: n*n row-major, or empty for all zero. kij_aqueous: n*n (or empty: no pair has a value of
// its own in an aqueous liquid); water: its position, or -1.
PrSystem make_pr_system(std::span<const PrComponent> components, std::span<const double> kij,
                        std::span<const AqueousKij> kij_aqueous = {}, int water = -1);

enum class PhaseRoot { liquid, vapour };

// Residual properties at (T, P) relative to the ideal gas at the same T, P and composition.
template <class S>
struct PrPhase {
  S Z, V_m3_per_kmol, H_res, S_res;
  std::vector<S> ln_phi;
};

// x are mole fractions (they should sum to 1). The liquid root is the smallest real root above B,
// the vapour root the largest; where only one real root exists, both phases take it.
template <class S>
PrPhase<S> pr_phase(const PrSystem& sys, S T_K, S P_Pa, std::span<const S> x, PhaseRoot root);

// The real roots of the PR cubic in Z above B, in increasing order (one or three).
std::vector<double> pr_real_roots(double A, double B);

}  // namespace thermo

#endif
