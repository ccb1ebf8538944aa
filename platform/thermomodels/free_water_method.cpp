// The free-water fugacity coefficient by the free-water method.
#include "thermomodels/free_water_method.h"

#include <algorithm>
#include <cmath>

#include "thermomodels/dual.h"
#include "thermomodels/if97.h"
#include "thermomodels/if97_tables.h"
#include "thermomodels/phase_models.h"
#include "thermoplatform/platform.h"

namespace thermo {
namespace {

// IF97 free water against the vapour method. The Poynting integral of the region-1 volume is
// the difference of g/(RT) between P and Psat; its temperature derivative follows Psat(T):
// d/dT [g(T,P) - g(T,Psat)]/(RT) = [h(T,Psat) - h(T,P)]/(R T^2) - v(T,Psat) dPsat/dT / (R T).
void steam_free_water(const ComponentSet& water, int vapour_method, double T, double P, double& ln_phi,
                      double& dln_phi_dT) {
  const Dual Psat = if97::saturation_pressure_Pa(Dual(T, 1.0));
  const Dual x[] = {Dual(1.0)};
  // Along the saturation line: d/dT of ln phiV(T, Psat(T)).
  const Dual ln_phi_sat = ln_fugacity_coefficients<Dual>(water, vapour_method, Phase::vapour, Dual(T, 1.0), Psat, x)[0];
  const if97::Specific at_P = if97::region1(T, P), at_sat = if97::region1(T, Psat.v);
  const double R_kJ = if97::kR_kJ_per_kgK, R_J = 1e3 * if97::kR_kJ_per_kgK;
  const double poynting = at_P.gibbs_over_RT - at_sat.gibbs_over_RT;
  const double dpoynting_dT =
      (at_sat.h_kJ_per_kg - at_P.h_kJ_per_kg) / (R_kJ * T * T) - at_sat.v_m3_per_kg * Psat.d / (R_J * T);
  ln_phi = std::log(Psat.v / P) + ln_phi_sat.v + poynting;
  dln_phi_dT = Psat.d / Psat.v + ln_phi_sat.d + dpoynting_dT;
}

}  // namespace

bool free_water_ln_phi(const ComponentSet& set, int free_water_method, int vapour_method, double T, double P,
                       double& ln_phi, double& dln_phi_dT) {
  // Pure water: a one-component set of water alone.
  const ComponentSet water = make_component_set(std::span(&set.records[set.water], 1), false);
  if (free_water_method == TK_METHOD_STEAM) {
    if (!(T <= if97::kTc_K)) return false;  // no saturation line, no free water
    steam_free_water(water, vapour_method, T, P, ln_phi, dln_phi_dT);
  } else {
    const Dual x[] = {Dual(1.0)};
    const std::vector<Dual> l =
        ln_fugacity_coefficients<Dual>(water, free_water_method, Phase::liquid, Dual(T, 1.0), Dual(P), x);
    ln_phi = l[0].v;
    dln_phi_dT = l[0].d;
  }
  return std::isfinite(ln_phi) && std::isfinite(dln_phi_dT);
}

bool free_water_properties(const ComponentSet& set, const int64_t* options, double T, double P, PhaseResult& out) {
  int64_t water_options[TK_OPTION_WORDS];
  std::copy(options, options + TK_OPTION_WORDS, water_options);
  water_options[0] = options[4];
  const ComponentSet alone = make_component_set(std::span(&set.records[set.water], 1), false);
  return evaluate_phase(alone, water_options, Phase::liquid, T, P, {1.0}, out);
}

}  // namespace thermo
