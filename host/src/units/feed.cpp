/*
 * Supplies a stream of fixed flow, temperature and pressure whose composition may change once at a
 * given time. at_time() writes the outlet, running the flash just when the composition in force
 * has changed; evaluate() adds no equations, so units downstream read what at_time() last wrote.
 * The phases the flash may find depend on the whole case, so they are filled in when the unit is
 * built, not when its entry is parsed.
 */
#include "units/feed.h"

#include <algorithm>

#include "case/case_file.h"
#include "numerics/index.h"

namespace lpsim {

// The order of the tests matters: a case with WATER, a free-water method and a decanter gets the
// free-water set. A free-water method without WATER has no effect.
PhaseSet feed_phases(const Case& c) {
  const bool water = std::find(c.components.begin(), c.components.end(), "WATER") != c.components.end();
  if (water && !c.free_water_method.empty()) return PhaseSet::vapour_liquid_free_water;
  const bool two_liquids =
      std::any_of(c.units.begin(), c.units.end(), [](const CaseUnit& u) { return u.type == "decanter"; });
  return water || two_liquids ? PhaseSet::vapour_two_liquids : PhaseSet::vapour_liquid;
}

// The step time belongs to the new composition: with a step at 600 s, 599.9 s gives the old one
// and 600 s the new. The reference is to a member of this spec, which at_time() relies on.
const std::vector<double>& FeedSpec::composition(double t_s) const {
  if (step && t_s >= step->time_s) return step->z;
  return z;
}

Feed::Feed(std::string id, FeedSpec spec, PropertyProvider& provider)
    : UnitOperation(std::move(id)), spec_(std::move(spec)), provider_(provider) {}

void Feed::at_time(double t_s) {
  const std::vector<double>& z = spec_.composition(t_s);
  Stream& out = outlet(0);
  out.flow.value = spec_.flow_kmol_per_h / 3600.0;
  out.P.value = spec_.P_bar;
  // Comparing addresses is enough, because composition() returns one of two vectors stored in
  // spec_. Those vectors must stay unchanged and in place after the first flash, or an old
  // enthalpy would be kept.
  if (flashed_for_ == &z) return;
  // A feed may be liquid, vapour, both, or hold free water or two liquids at its own state: its
  // enthalpy is that of all its phases.
  const Vec zv = Eigen::Map<const Vec>(z.data(), idx(z.size()));
  flashed_ = provider_.flash(spec_.T_C, spec_.P_bar, zv, spec_.phases, id());
  out.h.value = flashed_.enthalpy;
  out.z.resize(z.size());
  for (std::size_t i = 0; i < z.size(); ++i) out.z[i].value = z[i];
  flashed_for_ = &z;
}

namespace {

const Schema kStepSchema{"feed composition_step",
                         "A step in the feed's composition.",
                         {number("time_s", "s", 0.0, kUnbounded, "When the new composition enters."),
                          composition("composition", true, "The composition from then on, by component id.")}};

const Schema kFeedSchema{
    "unit type feed",
    "A source stream of given flow, temperature, pressure and composition; its phases and enthalpy at that "
    "temperature and pressure come from the platform's isothermal flash (in both modes) into the phases the case "
    "allows (with free water when the case has a free-water method and water; a liquid that may split in two when "
    "it has water without one, or a decanter), and the CSV reports its vapour fraction. Outlet: the unit's id (port `outlet`). No inlet.",
    {number("flow_kmol_per_h", "kmol/h", 0.0, 1e7, "Molar flow.", true),
     number("T_C", "C", -273.15, 1000.0, "Temperature.", true),
     number("P_bar", "bar", 0.0, 1000.0, "Pressure.", true),
     composition("composition", true, "Mole fractions by component id; absent components are 0."),
     object("composition_step", kStepSchema, false, "An optional step in composition.")}};

}  // namespace

UnitType feed_unit_type() {
  UnitType t;
  t.name = "feed";
  t.schema = &kFeedSchema;
  t.outlet_ports = {"outlet"};
  t.local_platform_calls = t.rigorous_platform_calls = {"the feeds' flashes"};
  t.parse = [](const Reader& r, const std::vector<std::string>& ids) -> UnitBuilder {
    FeedSpec s;
    s.flow_kmol_per_h = r.number("flow_kmol_per_h");
    s.T_C = r.number("T_C");
    s.P_bar = r.number("P_bar");
    s.z = r.composition("composition", ids);
    if (r.has("composition_step")) {
      const Reader step = r.object("composition_step");
      s.step = CompositionStep{step.number("time_s"), step.composition("composition", ids)};
    }
    return [s](const std::string& id, const Case& c, PropertyProvider& p) -> std::unique_ptr<UnitOperation> {
      FeedSpec spec = s;
      // The captured spec is const inside the lambda, so a copy takes the phases of the case being
      // built.
      spec.phases = feed_phases(c);
      return std::make_unique<Feed>(id, spec, p);
    };
  };
  return t;
}

}  // namespace lpsim
