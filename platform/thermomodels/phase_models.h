// Properties of one phase of given composition by a property method (IDEAL or PENG-ROB), as
// templates over the scalar type so that a Dual seed on T, P or a mole fraction gives exact
// derivatives. Totals are on the ideal-gas reference of the component data (enthalpy of
// formation and absolute entropy at 298.15 K, 1 bar); the departures are the totals less the
// ideal-gas mixture reference sum_i x_i H_i(T) and sum_i x_i S_i(T, 1 bar), so a caller that
// subtracts that sum from the totals gets the same departures.
#ifndef THERMOPLATFORM_THERMOMODELS_PHASE_MODELS_H
#define THERMOPLATFORM_THERMOMODELS_PHASE_MODELS_H

#include <span>
#include <vector>

#include "thermomodels/component_set.h"

namespace thermo {

enum class Phase { liquid, vapour };

// How the liquid enthalpy and entropy are formed: by the method's departure function, or from
// the ideal gas less the heat of vaporisation of the vapour-pressure correlation.
enum class LiquidRoute { departure, vaporisation };

template <class S>
struct PhaseProps {
  std::vector<S> ln_phi;
  S H, S_, V;         // J/kmol, J/(kmol K), m3/kmol
  S H_dep, S_dep;     // less the ideal-gas reference mixture
};

// method: TK_METHOD_IDEAL or TK_METHOD_PENG_ROB; x: mole fractions summing to 1.
template <class S>
PhaseProps<S> phase_properties(const ComponentSet& set, int method, Phase phase, LiquidRoute route, S T_K,
                               S P_Pa, std::span<const S> x);

// ln phi alone (the equilibrium solvers' inner loop), by the same models.
template <class S>
std::vector<S> ln_fugacity_coefficients(const ComponentSet& set, int method, Phase phase, S T_K, S P_Pa,
                                        std::span<const S> x);

}  // namespace thermo

#endif
