// Properties of one phase of given composition by a property method (IDEAL or PENG-ROB), as
// templates over the scalar type so that a Dual seed on T, P or a mole fraction gives exact
// derivatives. Totals are on the ideal-gas reference of the component data (enthalpy of
// formation and absolute entropy at 298.15 K, 1 bar). The departures are the totals less the
// ideal-gas mixture at T and 1 bar: sum_i x_i H_i(T) for the enthalpy and, for the entropy,
// sum_i x_i S_i(T, 1 bar) - R sum_i x_i ln x_i, mixing included. The entropy departure thus
// keeps the pressure term -R ln(P / 1 bar) but no mixing term: a model that adds the ideal
// mixing term to per-component values built on it counts mixing once.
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
  S H{}, S_{}, V{};    // J/kmol, J/(kmol K), m3/kmol
  S H_dep{}, S_dep{};  // less the ideal-gas mixture at T and 1 bar (mixing included)
};

// method: TK_METHOD_IDEAL or TK_METHOD_PENG_ROB; x: mole fractions summing to 1. Without
// entropy, S_ and S_dep are 0 and the ideal-gas entropies are not evaluated; the other results
// are the same, bit for bit.
template <class S>
PhaseProps<S> phase_properties(const ComponentSet& set, int method, Phase phase, LiquidRoute route, S T_K,
                               S P_Pa, std::span<const S> x, bool entropy = true);

// ln phi alone (the equilibrium solvers' inner loop), by the same models.
template <class S>
std::vector<S> ln_fugacity_coefficients(const ComponentSet& set, int method, Phase phase, S T_K, S P_Pa,
                                        std::span<const S> x);

// Whether the liquid of composition x is a liquid at all: always for IDEAL; for PENG-ROB when
// its liquid root is denser than the critical point of the cubic (v/b below Zc/Bc = 3.951).
// Where the cubic has a single vapour-like root the "liquid" is a vapour, which a liquid-liquid
// split must not take for a second liquid.
bool is_liquid_like(const ComponentSet& set, int method, double T_K, double P_Pa, std::span<const double> x);

}  // namespace thermo

#endif
