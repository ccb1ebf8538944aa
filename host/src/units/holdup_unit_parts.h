// Pieces the units with a holdup share (the flash drum, the drum with free water, the decanter,
// the column): the heat-duty schedule and how a case states it, the schema entries of a drum's
// inlet, volume and vapour valve, the per-component unknown names, and the outlet of one phase.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "case/unit_registry.h"
#include "properties/properties.h"
#include "flowsheet/unit_operation.h"
#include "numerics/index.h"

namespace lpsim {

// Energy of 1 bar * 1 m3 in GJ.
inline constexpr double kGJ_per_bar_m3 = 1e-4;

// A linear change of a heat duty from the duty before it to final_kW.
struct DutyRamp {
  double start_s = 0.0;
  double end_s = 0.0;
  double final_kW = 0.0;
};

// The duty at t_s: initial_kW, then each ramp in turn (in time order, none overlapping).
double ramped_duty_kW(double initial_kW, std::span<const DutyRamp> ramps, double t_s);
// When the ramps start and end: the events of a duty schedule.
std::vector<double> ramp_events(std::span<const DutyRamp> ramps);

// One ramp as a case states it; noun ("the ramp") names it in the message when it does not end
// after it starts.
DutyRamp read_duty_ramp(const Reader& r, const std::string& noun);
// The list key of duty (items of the schema given) as ramps in time order.
std::vector<DutyRamp> read_duty_ramps(const Reader& duty, const std::string& key, const Schema& items,
                                      const std::string& noun);
// The fields of a ramp's schema: when it starts (start_meaning), ends and what it ends at (from
// final_lo kW up).
std::vector<Field> duty_ramp_fields(const std::string& start_meaning, double final_lo);

// A drum whose equations hold every one of its phases: when the holdup of one (named phase, M kmol
// of the drum's total kmol) has all but vanished, the text that says so and what the drum's
// equations need (needs), else nothing.
std::string vanished_phase(const std::string& unit_id, const char* phase, double M, double total, const char* needs);

// What every drum has: its volume and the valve its vapour leaves through.
struct DrumVessel {
  double volume_m3 = 0.0;
  double vapour_valve_kmol_per_s_bar = 0.0;  // V = k_V * (P - outlet pressure)
  double outlet_pressure_bar = 0.0;
  double vapour_flow(double P_bar) const { return vapour_valve_kmol_per_s_bar * (P_bar - outlet_pressure_bar); }
};
// The vessel's keys of a drum's case entry (those of volume_field, vapour_valve_field and
// outlet_pressure_field).
DrumVessel read_drum_vessel(const Reader& r);

// The unknowns every holdup stage starts with: T and P, then a mole fraction per component of
// each phase composition named (prefixes "x_", "y_"), then an amount per phase holdup named
// ("liquid" gives liquid_holdup_kmol).
std::vector<Quantity> stage_unknowns(const std::vector<std::string>& ids, std::initializer_list<const char*> compositions,
                                     std::initializer_list<const char*> holdups);

// Schema entries every drum has: its inlet, its volume, its vapour valve and the pressure behind it.
Field inlet_field();
Field volume_field();
Field vapour_valve_field();
Field outlet_pressure_field();

// The key components a unit's entry lists (ids of the case's components), in order; an empty
// list where the entry has none.
std::vector<std::string> read_key_components(const Reader& r, const std::vector<std::string>& ids);
// Refuses a case whose property method cannot split a liquid in two (IDEAL) for a unit (kind:
// "a decanter") that needs two liquids.
void require_splitting_liquids(const Case& c, const std::string& id, const std::string& kind);

// A composition a case states, as a vector (for a stage state).
inline Vec as_vector(const std::vector<double>& z) {
  return Eigen::Map<const Vec>(z.data(), idx(z.size()));
}
// Writes a case's composition into the unknowns u from first on.
inline void put_composition(VecRef u, std::size_t first, const std::vector<double>& z) {
  u.segment(idx(first), idx(z.size())) = as_vector(z);
}

// A name per component (prefix + id), all of one kind (held at zero when nonnegative), appended to q.
void add_per_component(std::vector<Quantity>& q, const std::string& prefix, const std::vector<std::string>& ids,
                       Kind kind, bool nonnegative = false);

// A phase's outlet: flow = k * (the unit's unknown flow_by) with its derivative k, the phase's
// enthalpy h (by T, P and the composition), the unit's pressure P (its unknown iP) and the
// composition z, the unit's unknowns from z_first on.
void write_phase_outlet(Stream& s, const UnitEquations& eq, double flow, std::size_t flow_by, double k, const Scalar& h,
                        std::size_t iT, std::size_t iP, double P, const Vec& z, std::size_t z_first);
// A vapour outlet behind its valve: the phase's outlet at the pressure behind the valve.
void write_vapour_outlet(Stream& s, const UnitEquations& eq, double flow, double kV, const Scalar& h, std::size_t iT,
                         std::size_t iP, double outlet_pressure, const Vec& y, std::size_t y_first);

}  // namespace lpsim
