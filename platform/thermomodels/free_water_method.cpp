// The free-water fugacity coefficient by the free-water method.
#include "thermomodels/free_water_method.h"

#include "thermodata/ideal_gas.h"
#include "thermomodels/dual.h"
#include "thermomodels/free_water.h"
#include "thermomodels/phase_models.h"
#include "thermoplatform/platform.h"

namespace thermo {

void free_water_ln_phi(const ComponentSet& set, int free_water_method, double T, double P, double& ln_phi,
                       double& dln_phi_dT) {
  const int w = set.water;
  if (free_water_method == TK_METHOD_STEAM) {
    const WaterState s = if97_water(WaterPhase::liquid, T, P, ideal_gas_pure(set.ideal_gas[w], T), set.mw[w]);
    ln_phi = s.ln_phi;
    dln_phi_dT = s.dln_phi_dT;
    return;
  }
  // Pure water by the property method: a one-component set of water alone.
  const ComponentSet water = make_component_set(std::span(&set.records[w], 1), false);
  const Dual x[] = {Dual(1.0)};
  const std::vector<Dual> l =
      ln_fugacity_coefficients<Dual>(water, free_water_method, Phase::liquid, Dual(T, 1.0), Dual(P), x);
  ln_phi = l[0].v;
  dln_phi_dT = l[0].d;
}

}  // namespace thermo
