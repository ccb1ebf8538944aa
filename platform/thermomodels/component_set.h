// The model constants of one ordered set of components, gathered from the component database:
// what the phase models need (ideal gas, vapour pressure, Rackett, Peng-Robinson with kij).
#ifndef THERMOPLATFORM_THERMOMODELS_COMPONENT_SET_H
#define THERMOPLATFORM_THERMOMODELS_COMPONENT_SET_H

#include <cstdint>
#include <span>
#include <vector>

#include "thermodata/component_table.h"
#include "thermodata/ideal_gas.h"
#include "thermomodels/ideal_solution.h"
#include "thermomodels/peng_robinson.h"

namespace thermo {

struct ComponentSet {
  int n = 0;
  std::vector<const tp::ComponentRecord*> records;
  std::vector<IdealGasCoeffs> ideal_gas;
  std::vector<VapourPressure> vapour_pressure;
  std::vector<Rackett> rackett;
  std::vector<double> mw;
  PrSystem pr;
  int water = -1;  // 0-based position of water in the set, -1 if absent
};

// use_kij: apply the binary parameters of the tables (platform/data/pr_kij.csv, and for an
// aqueous liquid pr_kij_aqueous.csv); a pair the first does not list has kij = 0, a pair the
// second does not list keeps its kij in an aqueous liquid.
ComponentSet make_component_set(std::span<const tp::ComponentRecord* const> records, bool use_kij);

// The set of the kernel components of a context in the given list (kernel numbers), cached for
// recent requests: a pointer stays valid while seven other sets are asked for. nullptr when the
// context or a component is unknown.
const ComponentSet* component_set_for(int64_t context_number, const int64_t* components, int64_t count, bool use_kij);

}  // namespace thermo

#endif
