// The balances every holdup drum writes alike: per component, accumulation = inlet - outflows;
// the internal energy's, with the duty; and the volume the phases fill. The drum describes its
// phases (holdup, composition, outflow, enthalpy, molar volume) and adds only its own rows.
#pragma once

#include <cstddef>
#include <limits>
#include <span>

#include "flowsheet/unit_operation.h"
#include "numerics/index.h"
#include "properties/stage_properties.h"
#include "units/holdup_unit_parts.h"

namespace lpsim {

inline constexpr std::size_t kNoComponent = std::numeric_limits<std::size_t>::max();

// One phase of a drum as its balances see it; the positions are the unit's unknowns.
struct BalancePhase {
  std::size_t holdup = 0;                  // the unknown of its amount
  double M = 0.0;                          // its amount [kmol]
  std::size_t composition = kNoComponent;  // first of its mole fractions; none: a pure component
  std::size_t pure = 0;                    // the component of a pure phase (free water)
  std::size_t absent = kNoComponent;       // a component the phase holds at 0 (water in a hydrocarbon liquid)
  const Vec* z = nullptr;                  // its mole fractions (a phase with a composition)
  double k = 0.0;                          // outflow k M; through the vessel's valve when valve
  bool valve = false;
  const Scalar* h = nullptr;  // molar enthalpy [GJ/kmol] by T, P and its composition
  const Scalar* v = nullptr;  // molar volume [m3/kmol] likewise

  double z_of(std::size_t i) const { return composition == kNoComponent ? (i == pure ? 1.0 : 0.0) : (*z)[idx(i)]; }
};

// The drum: its T and P unknowns and P's value, its vessel, the balances' scales and its duty.
struct BalanceDrum {
  std::size_t n = 0, iT = 0, iP = 0;
  double P = 0.0;
  const DrumVessel* vessel = nullptr;
  double flow_scale = 1.0, energy_scale = 1.0;  // of the component and energy rows
  double duty = 0.0;                           // GJ/s added
  std::size_t duty_unknown = kNoComponent;     // a duty solved for: its unknown, d duty / d it
  double duty_per_unknown = 0.0;
};

// Writes rows 0..n-1 (components), n (energy) and volume_row, and the holdups (n components, then
// the internal energy) into held.
void write_holdup_balances(UnitEquations& eq, const BalanceDrum& d, std::span<const BalancePhase> phases,
                           const Stream& in, VecRef held, std::size_t volume_row);

}  // namespace lpsim
