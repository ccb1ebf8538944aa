// Free water by the free-water method of the property-option record (word 4). STEAM: the
// saturation line and liquid volume of IAPWS-IF97 against the vapour of the property method,
// f_w = Psat(T) phiV(T, Psat) exp(integral from Psat to P of v_L dP / (R T)), so that the
// free-water K-value f_w / (P phiV(T, P)) is 1 on IF97's saturation line whatever the property
// method. Any other code: the named property method for pure liquid water.
#ifndef THERMOPLATFORM_THERMOMODELS_FREE_WATER_METHOD_H
#define THERMOPLATFORM_THERMOMODELS_FREE_WATER_METHOD_H

#include "thermomodels/component_set.h"
#include "thermomodels/monitor_state.h"

namespace thermo {

// ln phi = ln(f_w / P) of pure free water with its temperature derivative at constant P;
// vapour_method: the property method of the vapour it is in equilibrium with (IDEAL or
// PENG-ROB). set.water must be valid. False when the values are not finite: with STEAM above
// water's critical temperature, where IF97 has no saturation line and there is no free water.
bool free_water_ln_phi(const ComponentSet& set, int free_water_method, int vapour_method, double T_K, double P_Pa,
                       double& ln_phi, double& dln_phi_dT);

// Properties of pure free water at (T, P) by the free-water method of property-option word 4
// (the other words as given), for its enthalpy, entropy and volume. False as evaluate_phase.
bool free_water_properties(const ComponentSet& set, const int64_t* options, double T_K, double P_Pa,
                           PhaseResult& out);

}  // namespace thermo

#endif
