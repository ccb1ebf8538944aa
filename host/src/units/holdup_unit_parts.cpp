/*
 * Supplies what holdup units have in common: reading and checking case-file values, laying out the
 * unknowns, telling when a phase has vanished, and writing outlet streams with their derivatives.
 * The ramp readers establish what the duty calculation relies on, namely ramps in time order and
 * without overlap.
 */
#include "units/holdup_unit_parts.h"
#include "case/case_file.h"

#include <algorithm>

#include <cstdio>

#include "numerics/index.h"

namespace lpsim {

// A finished ramp's final duty is the start of the next. From 100 kW, with ramps from 10 to 20 s
// to 200 kW and from 30 to 40 s to 0 kW, the duty is 150 at 15 s, 200 at 25 s and 100 at 35 s.
double ramped_duty_kW(double initial_kW, std::span<const DutyRamp> ramps, double t_s) {
  double q = initial_kW;
  for (const DutyRamp& r : ramps) {
    // Stopping at the first ramp that has not begun is right only because the list is in time
    // order.
    if (t_s <= r.start_s) break;
    if (t_s >= r.end_s) {
      q = r.final_kW;
      continue;
    }
    return q + (t_s - r.start_s) / (r.end_s - r.start_s) * (r.final_kW - q);
  }
  return q;
}

// Both ends of a ramp are times at which the duty's slope can change. Ramps that touch, 10 to 20 s
// and 20 to 30 s, list 20 twice.
std::vector<double> ramp_events(std::span<const DutyRamp> ramps) {
  std::vector<double> times;
  for (const DutyRamp& r : ramps) {
    times.push_back(r.start_s);
    times.push_back(r.end_s);
  }
  return times;
}

DutyRamp read_duty_ramp(const Reader& r, const std::string& noun) {
  DutyRamp d{r.number("start_s"), r.number("end_s"), r.number("final_kW")};
  // Equal times are refused as well, so a ramp cannot be a sudden step in the duty.
  if (d.end_s <= d.start_s) throw CaseError(r.path("end_s"), noun + " must end after it starts (" + number_text(d.end_s) + " s is not after " + number_text(d.start_s) + " s)");
  return d;
}

std::vector<DutyRamp> read_duty_ramps(const Reader& duty, const std::string& key, const Schema& items,
                                      const std::string& noun) {
  const nlohmann::json& list = duty.at(key);
  if (!list.is_array()) throw CaseError(duty.path(key), "expected a list");
  std::vector<DutyRamp> ramps;
  double last_end = 0.0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Reader r(list[i], duty.path(key) + "[" + std::to_string(i) + "]", items);
    const DutyRamp d = read_duty_ramp(r, noun);
    // A ramp may start exactly when the one before it ends, but not earlier.
    if (d.start_s < last_end) throw CaseError(r.path("start_s"), noun + " starts at " + number_text(d.start_s) + " s, before the one before it ends at " + number_text(last_end) + " s");
    last_end = d.end_s;
    ramps.push_back(d);
  }
  return ramps;
}

std::vector<Field> duty_ramp_fields(const std::string& start_meaning, double final_lo) {
  return {number("start_s", "s", 0.0, kUnbounded, start_meaning),
          number("end_s", "s", 0.0, kUnbounded, "When it ends; after the start."),
          number("final_kW", "kW", final_lo, 1e7, "The duty from the end on.")};
}

// An empty string means that the phase still stands. The limit is a share of the total: out of 50
// kmol a phase counts as vanished below 0.05 kmol, negative amounts included.
std::string vanished_phase(const std::string& unit_id, const char* phase, double M, double total, const char* needs) {
  // Newton's last iterate puts a vanishing phase at a trace or a little below zero.
  constexpr double kVanished = 1e-3;
  if (!(M < kVanished * total)) return {};
  char amounts[96];
  std::snprintf(amounts, sizeof amounts, "%.3g kmol of %.3g kmol", M, total);
  return unit_id + "'s " + phase + " holdup fell to " + amounts + ": the " + phase + " vanishes there, and " + needs;
}

DrumVessel read_drum_vessel(const Reader& r) {
  DrumVessel v;
  v.volume_m3 = r.number("volume_m3");
  v.vapour_valve_kmol_per_s_bar = r.number("vapour_valve_kmol_per_s_bar");
  v.outlet_pressure_bar = r.number("outlet_pressure_bar");
  return v;
}

// Units find their unknowns by position, so the order matters: components A and B with prefixes x_
// and y_ give T, P, x_A, x_B, y_A, y_B and then the holdups.
std::vector<Quantity> stage_unknowns(const std::vector<std::string>& ids, std::initializer_list<const char*> compositions,
                                     std::initializer_list<const char*> holdups) {
  std::vector<Quantity> q = {{"T_C", Kind::temperature}, {"P_bar", Kind::pressure}};
  // Mole fractions are held at zero: a component absent from the stage sits at exactly 0, and a
  // Newton step must neither take it below (the platform refuses a negative composition) nor be
  // cut to nothing by it.
  for (const char* prefix : compositions) add_per_component(q, prefix, ids, Kind::mole_fraction, true);
  for (const char* phase : holdups) q.push_back({std::string(phase) + "_holdup_kmol", Kind::amount});
  // The stage's holdups (components and internal energy) depend on every one of them.
  for (Quantity& u : q) u.differential = true;
  return q;
}

Field inlet_field() {
  return text("inlet", "The stream that enters: the name of an outlet stream of the case (see units).");
}
Field volume_field() { return number("volume_m3", "m3", 0.0, 1e5, "Volume.", true); }
Field vapour_valve_field() {
  return number("vapour_valve_kmol_per_s_bar", "kmol/(s bar)", 0.0, 1e3, "Vapour valve coefficient.", true);
}
Field outlet_pressure_field() {
  return number("outlet_pressure_bar", "bar", 0.0, 1000.0, "Pressure behind the vapour valve.", true);
}

void add_per_component(std::vector<Quantity>& q, const std::string& prefix, const std::vector<std::string>& ids,
                       Kind kind, bool nonnegative) {
  for (const std::string& id : ids) q.push_back({prefix + id, kind, nonnegative});
}

// flow_by is the unknown that the flow follows and k its slope: a holdup with its outflow
// coefficient, or P with the valve's. Derivatives are stored under eq.column rather than the
// unit's own positions, because the balances of a unit fed by this stream take them up as inlet
// derivatives.
void write_phase_outlet(Stream& s, const UnitEquations& eq, double flow, std::size_t flow_by, double k, const Scalar& h,
                        std::size_t iT, std::size_t iP, double P, const Vec& z, std::size_t z_first) {
  const std::size_t n = static_cast<std::size_t>(z.size());
  s.flow.set(flow, {{eq.column(flow_by), k}});
  s.P.set(P, {{eq.column(iP), 1.0}});
  s.z.resize(n);
  s.h.set(h.value, {{eq.column(iT), h.dT}, {eq.column(iP), h.dP}});
  for (std::size_t j = 0; j < n; ++j) {
    const auto i = idx(j);
    s.z[j].set(z[i], {{eq.column(z_first + j), 1.0}});
    s.h.d.emplace_back(eq.column(z_first + j), h.dz[i]);
  }
}

void write_vapour_outlet(Stream& s, const UnitEquations& eq, double flow, double kV, const Scalar& h, std::size_t iT,
                         std::size_t iP, double outlet_pressure, const Vec& y, std::size_t y_first) {
  write_phase_outlet(s, eq, flow, iP, kV, h, iT, iP, outlet_pressure, y, y_first);
  // Replaces the pressure set by the call above: behind the valve it is a fixed number that does
  // not move with the drum's P.
  s.P.set(outlet_pressure);
}

// Without the key the list is empty; otherwise the case file's order and repeats are kept.
std::vector<std::string> read_key_components(const Reader& r, const std::vector<std::string>& ids) {
  std::vector<std::string> keys;
  if (!r.has("key_components")) return keys;
  for (const auto& k : r.at("key_components")) {
    const std::string id = k.get<std::string>();
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
      throw CaseError(r.path("key_components"), "\"" + id + "\" is not among the components");
    keys.push_back(id);
  }
  return keys;
}

// An ideal liquid's fugacity coefficients do not depend on its composition, so no two liquids of
// different compositions are ever in equilibrium: such a unit's equations have no solution.
void require_splitting_liquids(const Case& c, const std::string& id, const std::string& kind) {
  if (c.property_method == "IDEAL")
    throw CaseError("property_method", "unit " + id + " is " + kind + ", which needs PENG-ROB: an IDEAL liquid never splits in two");
}

}  // namespace lpsim
