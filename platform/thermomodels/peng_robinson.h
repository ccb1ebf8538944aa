// Peng-Robinson cubic equation of state with van der Waals one-fluid mixing:
// a = sum_i sum_j x_i x_j sqrt(a_i a_j) (1 - k_ij), b = sum_i x_i b_i.
// Everything is a template over the scalar type (double or Dual), so that the derivatives with
// respect to T, P or a mole fraction are exact. Units: K, Pa, J/kmol, m3/kmol.
#ifndef THERMOPLATFORM_THERMOMODELS_PENG_ROBINSON_H
#define THERMOPLATFORM_THERMOMODELS_PENG_ROBINSON_H

#include <span>
#include <vector>

namespace thermo {

struct PrComponent {
  double Tc_K, Pc_Pa, omega;
};

// Constants of one mixture: per-component a_c, b, kappa and the n x n matrix 1 - k_ij.
struct PrSystem {
  int n = 0;
  std::vector<double> Tc_K, ac, b, kappa, one_minus_kij;
};

// kij: n*n row-major, or empty for all zero.
PrSystem make_pr_system(std::span<const PrComponent> components, std::span<const double> kij);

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
