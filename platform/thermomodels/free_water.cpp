// IF97 water on the platform's reference: ln phi = g/(RT) - g0/(RT); h and s are IF97's, shifted
// by the constants that give IF97's ideal gas at 298.15 K (and 1 bar) the component data's
// formation enthalpy and absolute entropy.
#include "thermomodels/free_water.h"

#include "thermomodels/gas_constant.h"
#include "thermomodels/if97.h"
#include "thermomodels/if97_tables.h"

namespace thermo {

WaterState if97_water(WaterPhase phase, double T, double P, const IdealGasCoeffs& data, double mw) {
  const if97::Specific full = phase == WaterPhase::liquid ? if97::region1(T, P) : if97::region2(T, P);
  const if97::Specific ideal = if97::region2_ideal(T, P);
  const if97::Specific join = if97::region2_ideal(kWaterJoin_K, kPref_Pa);
  const IdealGasPure ig = ideal_gas_pure(data, T);
  const double per_kmol = 1e3 * mw;  // kJ/kg -> J/kmol
  const double R = if97::kR_kJ_per_kgK;
  WaterState w;
  w.ln_phi = full.gibbs_over_RT - ideal.gibbs_over_RT;
  // Gibbs-Helmholtz: d(g/RT)/dT = -h/(R T^2) at constant pressure.
  w.dln_phi_dT = -(full.h_kJ_per_kg - ideal.h_kJ_per_kg) / (R * T * T);
  w.H = data.hf_J_per_kmol + (full.h_kJ_per_kg - join.h_kJ_per_kg) * per_kmol;
  w.dH_dT = full.cp_kJ_per_kgK * per_kmol;
  w.S = data.s0_J_per_kmolK + (full.s_kJ_per_kgK - join.s_kJ_per_kgK) * per_kmol;
  w.dS_dT = w.dH_dT / T;
  w.H_dep = w.H - ig.H;
  w.dH_dep_dT = w.dH_dT - ig.Cp;
  w.S_dep = w.S - ig.S;
  w.dS_dep_dT = w.dS_dT - ig.dS_dT;
  w.V = full.v_m3_per_kg * mw;
  w.dV_dT = full.dv_dT * mw;
  return w;
}

}  // namespace thermo
