// Free water by the free-water method of the property-option record (word 4): STEAM gives
// IF97 region 1, any other code the named property method for pure liquid water.
#ifndef THERMOPLATFORM_THERMOMODELS_FREE_WATER_METHOD_H
#define THERMOPLATFORM_THERMOMODELS_FREE_WATER_METHOD_H

#include "thermomodels/component_set.h"

namespace thermo {

// ln phi of pure free water with its temperature derivative; set.water must be valid.
void free_water_ln_phi(const ComponentSet& set, int free_water_method, double T_K, double P_Pa, double& ln_phi,
                       double& dln_phi_dT);

}  // namespace thermo

#endif
