// Pure water by IAPWS-IF97 on a molar basis, placed on the platform's ideal-gas reference:
// the formulation gives the departure from its own ideal-gas part (region 2, gamma0), which is
// added to the ideal-gas enthalpy and entropy of the component data. The liquid (free water) is
// region 1, the vapour region 2. Units: K, Pa, J/kmol, J/(kmol K), m3/kmol.
#ifndef THERMOPLATFORM_THERMOMODELS_FREE_WATER_H
#define THERMOPLATFORM_THERMOMODELS_FREE_WATER_H

#include "thermodata/ideal_gas.h"

namespace thermo {

struct WaterState {
  double ln_phi, dln_phi_dT;
  double H, dH_dT, S, dS_dT, V, dV_dT;  // totals
  double H_dep, dH_dep_dT, S_dep, dS_dep_dT;  // totals less the ideal gas at T and 1 bar
};

enum class WaterPhase { liquid, vapour };

// ig: the ideal-gas properties of water at T (component data); mw: its molar weight.
WaterState if97_water(WaterPhase phase, double T_K, double P_Pa, const IdealGasPure& ig, double mw);

}  // namespace thermo

#endif
