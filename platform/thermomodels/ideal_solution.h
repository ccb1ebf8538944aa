// Ideal liquid solution (Raoult's law): DIPPR-101 vapour pressure, Rackett saturated-liquid
// volume, and the liquid enthalpy and entropy that go with the vapour-pressure slope
// (Clausius-Clapeyron with an ideal-gas vapour and a negligible liquid volume):
//   mu_i = g_i(T) + R T ln(x_i Psat_i / Pref),  H_i = H_i(T) - R T^2 dln Psat_i/dT,
//   S_i = S_i(T) - R ln(Psat_i / Pref) - R T dln Psat_i/dT  (ideal-gas H_i, S_i at Pref).
// Templates over the scalar type, so that a Dual temperature gives exact derivatives.
#ifndef THERMOPLATFORM_THERMOMODELS_IDEAL_SOLUTION_H
#define THERMOPLATFORM_THERMOMODELS_IDEAL_SOLUTION_H

namespace thermo {

// ln(P/Pa) = C1 + C2/T + C3 ln T + C4 T^C5. Above tmax (the critical temperature in the data)
// ln P continues linearly in 1/T with the slope at tmax, so that supercritical components keep
// a smooth, rising pseudo vapour pressure.
struct VapourPressure {
  double c[5];
  double tmax_K;
};

// Rackett: V = (R Tc / Pc) Z_RA^(1 + (1 - Tr)^(2/7)); Tr is capped at 0.99 (constant above).
struct Rackett {
  double Tc_K, Pc_Pa, zra;
};

template <class S>
S ln_vapour_pressure(const VapourPressure& vp, S T_K);
template <class S>
S dln_vapour_pressure_dT(const VapourPressure& vp, S T_K);
template <class S>
S rackett_volume(const Rackett& r, S T_K);  // m3/kmol

}  // namespace thermo

#endif
