// IAPWS-IF97 regions 1, 2 and 4 and the region 2-3 boundary, from the equations of the release.
#include "thermomodels/if97.h"

#include <cmath>

#include "thermomodels/if97_tables.h"

namespace thermo::if97 {
namespace {

// Sum of n * x^I * y^J with its derivatives in x and y; dx_dpi = +1 or -1 converts the x
// derivatives to pi derivatives (region 1 writes its terms in 7.1 - pi).
Gamma sum_terms(const Term* terms, int count, double x, double y, double dx_dpi) {
  Gamma r;
  for (int k = 0; k < count; ++k) {
    const Term& t = terms[k];
    const double xI = std::pow(x, t.I), yJ = std::pow(y, t.J);
    const double xI1 = t.I == 0 ? 0.0 : t.I * std::pow(x, t.I - 1);
    const double xI2 = t.I < 2 ? 0.0 : t.I * (t.I - 1) * std::pow(x, t.I - 2);
    const double yJ1 = t.J == 0 ? 0.0 : t.J * std::pow(y, t.J - 1);
    const double yJ2 = (t.J == 0 || t.J == 1) ? 0.0 : t.J * (t.J - 1) * std::pow(y, t.J - 2);
    r.g += t.n * xI * yJ;
    r.g_pi += t.n * dx_dpi * xI1 * yJ;
    r.g_pipi += t.n * xI2 * yJ;
    r.g_tau += t.n * xI * yJ1;
    r.g_tautau += t.n * xI * yJ2;
    r.g_pitau += t.n * dx_dpi * xI1 * yJ1;
  }
  return r;
}

double pi_of(double p_Pa, double pstar_MPa) { return p_Pa / (pstar_MPa * 1e6); }

// Properties of a region whose gamma is the sum of an ideal part i and a residual part r (region 1
// has no ideal part: i is all zero there and r is the whole gamma).
Specific properties(const Gamma& gi, const Gamma& gr, double T_K, double p_Pa, double pi, double tau) {
  const double R = kR_kJ_per_kgK;
  const double p_kPa = p_Pa * 1e-3;
  const double g = gi.g + gr.g, g_pi = gi.g_pi + gr.g_pi, g_pipi = gi.g_pipi + gr.g_pipi;
  const double g_tau = gi.g_tau + gr.g_tau, g_tautau = gi.g_tautau + gr.g_tautau;
  const double g_pitau = gi.g_pitau + gr.g_pitau;
  Specific s;
  s.v_m3_per_kg = R * T_K / p_kPa * pi * g_pi;
  s.dv_dT = R / p_kPa * pi * (g_pi - tau * g_pitau);
  s.h_kJ_per_kg = R * T_K * tau * g_tau;
  s.u_kJ_per_kg = R * T_K * (tau * g_tau - pi * g_pi);
  s.s_kJ_per_kgK = R * (tau * g_tau - g);
  s.cp_kJ_per_kgK = -R * tau * tau * g_tautau;
  const double a = g_pi - tau * g_pitau;
  s.cv_kJ_per_kgK = R * (-tau * tau * g_tautau + a * a / g_pipi);
  // Speed of sound w^2 = R T g_pi^2 / ((g_pi - tau g_pitau)^2 / (tau^2 g_tautau) - g_pipi), R in J.
  const double w2 = 1e3 * R * T_K * g_pi * g_pi / (a * a / (tau * tau * g_tautau) - g_pipi);
  s.w_m_per_s = std::sqrt(w2);
  s.gibbs_over_RT = g;
  s.tau_gamma_tau = tau * g_tau;
  return s;
}

}  // namespace

Gamma region1_gamma(double T_K, double p_Pa) {
  const double pi = pi_of(p_Pa, kRegion1Pstar_MPa), tau = kRegion1Tstar_K / T_K;
  return sum_terms(kRegion1, kRegion1Terms, 7.1 - pi, tau - 1.222, -1.0);
}

Gamma region2_ideal_gamma(double T_K, double p_Pa) {
  const double pi = pi_of(p_Pa, kRegion2Pstar_MPa), tau = kRegion2Tstar_K / T_K;
  Gamma r = sum_terms(kRegion2Ideal, kRegion2IdealTerms, 1.0, tau, 1.0);
  r.g += std::log(pi);
  r.g_pi = 1.0 / pi;
  r.g_pipi = -1.0 / (pi * pi);
  r.g_pitau = 0.0;
  return r;
}

Gamma region2_residual_gamma(double T_K, double p_Pa) {
  const double pi = pi_of(p_Pa, kRegion2Pstar_MPa), tau = kRegion2Tstar_K / T_K;
  return sum_terms(kRegion2Residual, kRegion2ResidualTerms, pi, tau - 0.5, 1.0);
}

Specific region1(double T_K, double p_Pa) {
  const double pi = pi_of(p_Pa, kRegion1Pstar_MPa), tau = kRegion1Tstar_K / T_K;
  return properties(Gamma{}, region1_gamma(T_K, p_Pa), T_K, p_Pa, pi, tau);
}

Specific region2(double T_K, double p_Pa) {
  const double pi = pi_of(p_Pa, kRegion2Pstar_MPa), tau = kRegion2Tstar_K / T_K;
  return properties(region2_ideal_gamma(T_K, p_Pa), region2_residual_gamma(T_K, p_Pa), T_K, p_Pa, pi, tau);
}

Specific region2_ideal(double T_K, double p_Pa) {
  const double pi = pi_of(p_Pa, kRegion2Pstar_MPa), tau = kRegion2Tstar_K / T_K;
  return properties(region2_ideal_gamma(T_K, p_Pa), Gamma{}, T_K, p_Pa, pi, tau);
}

namespace {

// Eq. (30) over the scalar type, so that a Dual temperature gives dPsat/dT.
template <class S>
S saturation_pressure(S T_K) {
  using std::sqrt;
  const double* n = kRegion4;
  const S th = T_K + n[8] / (T_K - n[9]);
  const S A = th * th + n[0] * th + n[1];
  const S B = n[2] * th * th + n[3] * th + n[4];
  const S C = n[5] * th * th + n[6] * th + n[7];
  const S ratio = 2.0 * C / (-B + sqrt(B * B - 4.0 * A * C));
  return ratio * ratio * ratio * ratio * 1e6;
}

}  // namespace

double saturation_pressure_Pa(double T_K) { return saturation_pressure(T_K); }
Dual saturation_pressure_Pa(Dual T_K) { return saturation_pressure(T_K); }

double saturation_temperature_K(double p_Pa) {
  const double* n = kRegion4;
  const double beta = std::pow(p_Pa * 1e-6, 0.25);
  const double E = beta * beta + n[2] * beta + n[5];
  const double F = n[0] * beta * beta + n[3] * beta + n[6];
  const double G = n[1] * beta * beta + n[4] * beta + n[7];
  const double D = 2.0 * G / (-F - std::sqrt(F * F - 4.0 * E * G));
  return 0.5 * (n[9] + D - std::sqrt((n[9] + D) * (n[9] + D) - 4.0 * (n[8] + n[9] * D)));
}

double b23_pressure_Pa(double T_K) { return (kB23[0] + kB23[1] * T_K + kB23[2] * T_K * T_K) * 1e6; }

double b23_temperature_K(double p_Pa) { return kB23[3] + std::sqrt((p_Pa * 1e-6 - kB23[4]) / kB23[2]); }

}  // namespace thermo::if97
