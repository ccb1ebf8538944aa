// IAPWS-IF97 for pure water: regions 1 (liquid) and 2 (vapour), the saturation line (region 4) and
// the region 2-3 boundary. Inputs in K and Pa; specific properties in the release's units
// (kJ/kg, kJ/(kg K), m3/kg); the dimensionless Gibbs functions are exposed for the fugacity.
#ifndef THERMOPLATFORM_THERMOMODELS_IF97_H
#define THERMOPLATFORM_THERMOMODELS_IF97_H

#include "thermomodels/dual.h"

namespace thermo::if97 {

// A dimensionless Gibbs free energy gamma(pi, tau) and its derivatives.
struct Gamma {
  double g = 0, g_pi = 0, g_pipi = 0, g_tau = 0, g_tautau = 0, g_pitau = 0;
};

// Specific properties at (T, p) with their temperature derivatives at constant p.
struct Specific {
  double v_m3_per_kg = 0, h_kJ_per_kg = 0, u_kJ_per_kg = 0, s_kJ_per_kgK = 0;
  double cp_kJ_per_kgK = 0, cv_kJ_per_kgK = 0, w_m_per_s = 0;
  double dv_dT = 0;       // m3/(kg K)
  double gibbs_over_RT = 0;  // g/(R T), dimensionless
  double tau_gamma_tau = 0;  // h/(R T)
};

Gamma region1_gamma(double T_K, double p_Pa);
Gamma region2_ideal_gamma(double T_K, double p_Pa);
Gamma region2_residual_gamma(double T_K, double p_Pa);

Specific region1(double T_K, double p_Pa);
Specific region2(double T_K, double p_Pa);
// The ideal-gas part of region 2 alone: the ideal-gas reference of the formulation.
Specific region2_ideal(double T_K, double p_Pa);

double saturation_pressure_Pa(double T_K);     // region 4, Eq. (30)
Dual saturation_pressure_Pa(Dual T_K);         // the same with its temperature derivative
double saturation_temperature_K(double p_Pa);  // region 4, Eq. (31)
double b23_pressure_Pa(double T_K);            // Eq. (5)
double b23_temperature_K(double p_Pa);         // Eq. (6)

}  // namespace thermo::if97

#endif
