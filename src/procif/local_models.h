// The local models, written once: the parameter procedures evaluate their fresh fits with them,
// the evaluation procedures and the stage relations the stored ones, so that fitted and evaluated
// models cannot drift apart. Small inline functions of plain coefficients (in host units, as the
// data-set members hold them), fit for a vectorised loop over components.
#pragma once

#include <cmath>

#include "procif/unit_conversions.h"

namespace lp::models {

// K-value model ln(K P) = a0 + a1/T_K + a2 P, at a state whose T_K is raised to 1 K and whose P
// to the evaluation floor (kPressureFloor_bar) when smaller; the derivatives are those of the
// formula at the raised state. The reciprocals of P and T_K squared are formed once per state, so
// that loops over components multiply by them; a1/T_K stays a division here (a1 is large enough
// that a plain product with 1/T_K would move the exponent, and so K, by tens of ulp; the vector
// loop forms the same quotient from the rounded 1/T_K with two fused corrections, and keeps that
// reciprocal itself: evaluate/vector_exp.cpp).
struct KState {
  double T_K;
  double P;
  double inv_T2;
  double inv_P;
};
inline KState k_state(double T_K, double P) {
  if (T_K < 1.0) T_K = 1.0;
  if (P < units::kPressureFloor_bar) P = units::kPressureFloor_bar;
  return {T_K, P, 1.0 / (T_K * T_K), 1.0 / P};
}
// R is double, or a vector of lanes (one component each) in the vectorised K-value loop.
template <class R>
inline R k_exponent(R a0, R a1, R a2, const KState& s) { return a0 + a1 / s.T_K + a2 * s.P; }
// K from exp of its exponent (for loops that take the exponentials together).
template <class R>
inline R k_of_exp(R exp_of_exponent, const KState& s) { return exp_of_exponent * s.inv_P; }
inline double k_value(double a0, double a1, double a2, const KState& s) {
  return k_of_exp(std::exp(k_exponent(a0, a1, a2, s)), s);
}
template <class R>
inline R k_slope_T(R a1, R K, const KState& s) { return -a1 * K * s.inv_T2; }
template <class R>
inline R k_slope_P(R a2, R K, const KState& s) { return K * (a2 - s.inv_P); }

// Models linear in the state: a0 + a1 T (a liquid component's enthalpy, a liquid's specific
// volume, free water's enthalpy, liquid-liquid K-values) and a0 + a1 T + a2 P (a vapour
// component's enthalpy, the vapour's P V / T_K). T in host units.
inline double linear(double a0, double a1, double T) { return a0 + a1 * T; }
inline double linear(double a0, double a1, double a2, double T, double P) { return a0 + a1 * T + a2 * P; }

// Mass density of a liquid, 1 / (a0 + a1 T).
inline double liquid_density(double a0, double a1, double T) { return 1.0 / linear(a0, a1, T); }

// Molar density of the vapour, P / T_K / (a0 + a1 T + a2 P), through the reciprocals of T_K and
// of the P V / T_K model (which the derivatives use as well).
struct VapourDensity {
  double rho;
  double inv_T;  // 1 / T_K
  double t;      // a0 + a1 T + a2 P
  double inv_t;
};
inline VapourDensity vapour_molar_density(double a0, double a1, double a2, double T, double T_K, double P) {
  const double t = linear(a0, a1, a2, T, P);
  const double inv_T = 1.0 / T_K, inv_t = 1.0 / t;
  return {P * inv_T * inv_t, inv_T, t, inv_t};
}

// The molar weight of a phase, sum z_i MW_i, with the share 1 - S that a composition summing to S
// below 1 leaves counted at the empty phase's molar weight.
inline constexpr double kEmptyPhaseMolarWeight = 75.0;
inline double missing_share(double S) { return S < 1.0 ? 1.0 - S : 0.0; }
inline double with_missing_share(double sum_z_mw, double S) { return sum_z_mw + kEmptyPhaseMolarWeight * missing_share(S); }

// A phase's enthalpy from sum z_i h_i and the composition's sum S, under one of two rules:
// - written only for a composition summing to more than kTinySum (the evaluation procedures and
//   pFlash2_par: an empty phase keeps the value it had);
// - divided by S raised to kSumFloor (the other parameter procedures: an empty phase gets 0).
inline constexpr double kTinySum = 1e-15;
inline constexpr double kSumFloor = 1e-10;
inline bool enthalpy_defined(double S) { return S > kTinySum; }
inline double enthalpy_over_floored_sum(double sum_zh, double S) { return sum_zh / (S < kSumFloor ? kSumFloor : S); }

}  // namespace lp::models
