// Pure water by IAPWS-IF97 on a molar basis, joined to the platform's ideal-gas reference by one
// constant: at 298.15 K IF97's own ideal gas (region 2, gamma0; its entropy at 1 bar) is given the
// enthalpy of formation and the absolute entropy of the component data. So the enthalpy and
// entropy are IF97's at every state, and differences between states are IF97's differences. The
// liquid (free water) is region 1, the vapour region 2. Units: K, Pa, J/kmol, J/(kmol K), m3/kmol.
#ifndef THERMOPLATFORM_THERMOMODELS_FREE_WATER_H
#define THERMOPLATFORM_THERMOMODELS_FREE_WATER_H

#include "thermodata/ideal_gas.h"

namespace thermo {

struct WaterState {
  double ln_phi, dln_phi_dT;
  double H, dH_dT, S, dS_dT, V, dV_dT;  // totals
  // The totals less the component data's ideal gas at T and 1 bar (what the monitors' departure
  // records hold), so that the ideal gas plus the departure is the IF97 total.
  double H_dep, dH_dep_dT, S_dep, dS_dep_dT;
};

enum class WaterPhase { liquid, vapour };

// The state at which IF97's ideal gas is joined to the component data.
inline constexpr double kWaterJoin_K = kTref_K;

// ig: water's ideal-gas data (component table); mw: its molar weight.
WaterState if97_water(WaterPhase phase, double T_K, double P_Pa, const IdealGasCoeffs& ig, double mw);

}  // namespace thermo

#endif
