/*
 * Builds the three-phase decanter's equations: holdup balances, a fixed temperature, vapour-liquid
 * and liquid-liquid equilibrium, and mole fraction sums, with their derivatives by the unit's
 * unknowns. The parser at the end turns a case entry into a DecanterSpec and returns a builder;
 * start() and initial_guess() both work from the guesses in that spec. In evaluate() the property
 * results go into members first, and the row writers and outlets then read them, so the property
 * calls must come first. The molar volumes kept there also serve report(). Rows and unknowns both
 * number 3n + 6 for n components.
 */
#include "units/decanter.h"
#include <cmath>

#include "case/case_file.h"
#include "units/holdup_balances.h"
#include "units/holdup_unit_parts.h"
#include "numerics/index.h"

namespace lpsim {

namespace {

// One kW is 1 kJ/s, or 1e-6 GJ/s: a duty unknown of 500 kW enters the energy balance as 5e-4 GJ/s.
constexpr double kGJ_per_s_per_kW = 1e-6;

}  // namespace

// The initialisers read spec_, ids_ and this->id() because the parameters have already been moved
// from. They rely on the header declaring spec_, ids_, n_ and props_ in that order. Key components
// select the property stage that labels the liquids by them; an empty list selects the plain
// two-liquid stage.
Decanter::Decanter(std::string id, DecanterSpec spec, std::vector<std::string> component_ids,
                   PropertyProvider& provider)
    : UnitOperation(std::move(id)), spec_(std::move(spec)), ids_(std::move(component_ids)), n_(ids_.size()),
      props_(spec_.key_components.empty() ? provider.two_liquid_stage(this->id())
                                           : provider.key_component_stage(this->id(), spec_.key_components)) {}

// The order must match the index functions in the header. The duty comes last, at iQ() = 3n + 5,
// so with two components it is unknown 11 of 0 to 11.
std::vector<Quantity> Decanter::unknowns() const {
  std::vector<Quantity> q = stage_unknowns(ids_, {"x1_", "x2_", "y_"}, {"liquid1", "liquid2", "vapour"});
  q.push_back({"duty_kW", Kind::duty});
  return q;
}

std::vector<Quantity> Decanter::reported() const {
  return {{"vapour_fraction", Kind::phase_fraction},
          {"liquid1_fraction", Kind::phase_fraction},
          {"liquid2_fraction", Kind::phase_fraction},
          {"liquid1_kmol_per_h", Kind::flow},
          {"liquid2_kmol_per_h", Kind::flow},
          {"vapour_kmol_per_h", Kind::flow},
          {"liquid1_volume_m3", Kind::other},
          {"liquid2_volume_m3", Kind::other},
          // The label history: which outlet carries the water-rich liquid, which liquid is the
          // larger (the one a labelling by amount would call liquid 1), and the exchanges of
          // labels the properties made.
          {"water_rich_liquid", Kind::other},
          {"larger_liquid", Kind::other},
          {"label_flips", Kind::other}};
}

void Decanter::report(VecView u, double, std::vector<double>& out) const {
  const double M1 = u[idx(iM1())], M2 = u[idx(iM2())], MV = u[idx(iMV())], M = M1 + M2 + MV;
  out.push_back(MV / M);
  out.push_back(M1 / M);
  out.push_back(M2 / M);
  out.push_back(spec_.liquid1_outflow_per_s * M1 * 3600.0);
  out.push_back(spec_.liquid2_outflow_per_s * M2 * 3600.0);
  out.push_back(spec_.vessel.vapour_flow(u[iP]) * 3600.0);
  out.push_back(M1 * v1_.value);
  out.push_back(M2 * v2_.value);
  const auto water = std::find(ids_.begin(), ids_.end(), "WATER");
  // Stays 0 when the case has no WATER; otherwise 1 or 2 names the liquid with the larger water
  // fraction, and a tie gives 2.
  double rich = 0.0;
  if (water != ids_.end()) {
    const std::size_t w = static_cast<std::size_t>(water - ids_.begin());
    rich = u[idx(ix1(w))] > u[idx(ix2(w))] ? 1.0 : 2.0;
  }
  out.push_back(rich);
  out.push_back(M1 >= M2 ? 1.0 : 2.0);
  out.push_back(static_cast<double>(props_->label_flips()));
}

// Turns the unknowns into the state the properties are started or refitted at. Compositions are
// clipped at zero but not normalised again. The liquid fractions are shares of the total holdup,
// so the vapour's share is what they leave of 1.
StageState Decanter::stage(VecView u) const {
  const auto n = idx(n_);
  StageState s;
  s.T_C = u[iT];
  s.P_bar = u[iP];
  s.x = u.segment(idx(ix1(0)), n).cwiseMax(0.0);
  s.x2 = u.segment(idx(ix2(0)), n).cwiseMax(0.0);
  s.y = u.segment(idx(iy(0)), n).cwiseMax(0.0);
  const double M1 = u[idx(iM1())], M2 = u[idx(iM2())], MV = u[idx(iMV())], M = M1 + M2 + MV;
  s.liquid_fraction = M1 / M;
  s.liquid2_fraction = M2 / M;
  return s;
}

// Builds the state from the case's guesses directly, without a vector of unknowns. With the
// default fractions, 0.1 vapour and 0.4 liquid 2, liquid 1 gets 0.5.
void Decanter::start() {
  StageState s;
  s.T_C = spec_.temperature_C;
  s.P_bar = spec_.guess_P_bar;
  s.x = as_vector(spec_.guess_x1);
  s.x2 = as_vector(spec_.guess_x2);
  s.y = as_vector(spec_.guess_y);
  s.liquid2_fraction = spec_.guess_liquid2_fraction;
  s.liquid_fraction = 1.0 - spec_.guess_vapour_fraction - spec_.guess_liquid2_fraction;
  props_->start(s);
}

void Decanter::initial_guess(VecRef u) {
  u[iT] = spec_.temperature_C;
  u[iP] = spec_.guess_P_bar;
  put_composition(u, ix1(0), spec_.guess_x1);
  put_composition(u, ix2(0), spec_.guess_x2);
  put_composition(u, iy(0), spec_.guess_y);
  // The holdups are not in u yet, so the phase fractions in s mean nothing here; just its
  // temperature, pressure and compositions are used.
  const StageState s = stage(u);
  props_->liquid_molar_volume(s.T_C, s.P_bar, s.x, v1_);
  props_->liquid2_molar_volume(s.T_C, s.P_bar, s.x2, v2_);
  props_->vapour_molar_volume(s.T_C, s.P_bar, s.y, vV_);
  const double bV = spec_.guess_vapour_fraction, b2 = spec_.guess_liquid2_fraction, b1 = 1.0 - bV - b2;
  // The total holdup that fills the vessel is its volume over the mean molar volume. For 10 m3,
  // fractions 0.5, 0.4 and 0.1, and molar volumes 0.1, 0.02 and 2 m3/kmol, the mean is 0.258 and
  // the total about 38.8 kmol: 19.4, 15.5 and 3.9 by phase.
  const double total = spec_.vessel.volume_m3 / (b1 * v1_.value + b2 * v2_.value + bV * vV_.value);
  u[idx(iM1())] = b1 * total;
  u[idx(iM2())] = b2 * total;
  u[idx(iMV())] = bV * total;
  u[idx(iQ())] = spec_.guess_duty_kW;
}

void Decanter::evaluate(VecView u, UnitEquations& eq, VecRef held) {
  const std::size_t n = n_;
  const double T = u[iT], P = u[iP], M1 = u[idx(iM1())], M2 = u[idx(iM2())], MV = u[idx(iMV())];
  const Vec x1 = segment(u, ix1(0), n), x2 = segment(u, ix2(0), n), y = segment(u, iy(0), n);
  const Stream& in = inlet(0);
  // The scales are set at the first call and then kept, so a later change of the inlet flow does
  // not rescale the rows. An inlet without flow gives a scale of 1, which avoids a zero scale.
  if (flow_scale_ == 0.0) {
    flow_scale_ = in.flow.value > 0.0 ? in.flow.value : 1.0;
    energy_scale_ = flow_scale_ * 0.01;
  }
  // A trace (hexane in water is below 1e-20 by the platform) may come out of a Newton step a
  // little below 0; the properties see it at 0.
  const Vec p1 = x1.cwiseMax(0.0), p2 = x2.cwiseMax(0.0), py = y.cwiseMax(0.0);
  props_->liquid_enthalpy(T, P, p1, h1_);
  props_->liquid2_enthalpy(T, P, p2, h2_);
  props_->vapour_enthalpy(T, P, py, hV_);
  props_->liquid_molar_volume(T, P, p1, v1_);
  props_->liquid2_molar_volume(T, P, p2, v2_);
  props_->vapour_molar_volume(T, P, py, vV_);
  props_->equilibrium(T, P, p1, py, eq_);
  props_->liquid_liquid(T, P, p1, p2, py, ll_);

  const double k1 = spec_.liquid1_outflow_per_s, k2 = spec_.liquid2_outflow_per_s;
  // The balances take the unclipped compositions, so that their values agree with the derivatives
  // by the unknowns; the clipped copies go to the property calls alone. The entries hold pointers
  // to x1, x2, y and the property members, which must therefore outlive the balance call.
  const BalancePhase phases[] = {
      {.holdup = iM1(), .M = M1, .composition = ix1(0), .z = &x1, .k = k1, .h = &h1_, .v = &v1_},
      {.holdup = iM2(), .M = M2, .composition = ix2(0), .z = &x2, .k = k2, .h = &h2_, .v = &v2_},
      {.holdup = iMV(), .M = MV, .composition = iy(0), .z = &y, .valve = true, .h = &hV_, .v = &vV_}};
  // The energy balance holds the temperature by the duty, which is solved for.
  const BalanceDrum drum{.n = n, .iT = iT, .iP = iP, .P = P, .vessel = &spec_.vessel, .flow_scale = flow_scale_,
                         .energy_scale = energy_scale_, .duty = kGJ_per_s_per_kW * u[idx(iQ())],
                         .duty_unknown = iQ(), .duty_per_unknown = kGJ_per_s_per_kW};
  // The last argument is the one row the other writers here leave free after the sums. With three
  // components, rows 0 to 3 and 14 are left to this call, and rows 4 to 13 are written below.
  write_holdup_balances(eq, drum, phases, in, held, 3 * n + 5);
  // The controlled temperature.
  const std::size_t t = n + 1;
  // This row pins T, which leaves the duty as the free unknown in the energy balance. Without it
  // the system would be one equation short.
  eq.residual(t, T - spec_.temperature_C);
  eq.add(t, iT, 1.0);
  equilibrium_rows(eq);
  summation_rows(eq, x1, x2, y);
  write_phase_outlet(outlet(0), eq, k1 * M1, iM1(), k1, h1_, iT, iP, P, x1, ix1(0));
  write_phase_outlet(outlet(1), eq, k2 * M2, iM2(), k2, h2_, iT, iP, P, x2, ix2(0));
  write_vapour_outlet(outlet(2), eq, spec_.vessel.vapour_flow(P), spec_.vessel.vapour_valve_kmol_per_s_bar, hV_, iT,
                      iP, spec_.vessel.outlet_pressure_bar, y, iy(0));
}

// Liquid 1 with the vapour, then liquid 2 with the rest.
void Decanter::equilibrium_rows(UnitEquations& eq) {
  const std::size_t n = n_;
  for (std::size_t i = 0; i < n; ++i) {
    // Two blocks of n rows follow the temperature row: with three components, rows 5 to 7 tie
    // liquid 1 to the vapour and rows 8 to 10 bring in liquid 2. The second block has derivatives
    // by all three compositions, the first by x1 and y. Both read eq_ and ll_, which evaluate()
    // must have filled at the current unknowns.
    const std::size_t r = n + 2 + i, r2 = 2 * n + 2 + i;
    const auto k = idx(i);
    eq.residual(r, eq_.r[k]);
    eq.add(r, iT, eq_.dT[k]);
    eq.add(r, iP, eq_.dP[k]);
    eq.residual(r2, ll_.r[k]);
    eq.add(r2, iT, ll_.dT[k]);
    eq.add(r2, iP, ll_.dP[k]);
    for (std::size_t j = 0; j < n; ++j) {
      eq.add(r, ix1(j), eq_.dx(k, idx(j)));
      eq.add(r, iy(j), eq_.dy(k, idx(j)));
      eq.add(r2, ix1(j), ll_.dx1(k, idx(j)));
      eq.add(r2, ix2(j), ll_.dx2(k, idx(j)));
      eq.add(r2, iy(j), ll_.dy(k, idx(j)));
    }
  }
}

void Decanter::summation_rows(UnitEquations& eq, const Vec& x1, const Vec& x2, const Vec& y) {
  const std::size_t n = n_;
  // The sums are taken over the unclipped unknowns, so each derivative is exactly 1, even for a
  // fraction slightly below zero.
  const std::size_t s1 = 3 * n + 2, s2 = 3 * n + 3, sy = 3 * n + 4;
  eq.residual(s1, x1.sum() - 1.0);
  eq.residual(s2, x2.sum() - 1.0);
  eq.residual(sy, y.sum() - 1.0);
  for (std::size_t j = 0; j < n; ++j) {
    eq.add(s1, ix1(j), 1.0);
    eq.add(s2, ix2(j), 1.0);
    eq.add(sy, iy(j), 1.0);
  }
}


namespace {

const Schema kGuessSchema{
    "decanter initial_guess",
    "The start of the initial steady-state solve (and of the local models' first fit). Liquid 1 is the phase "
    "the liquid1 composition names; the outlet liquid1 carries it throughout. Name the hydrocarbon-rich liquid "
    "liquid 1: the local K-values, fitted over liquid 1, are bounded to 1e-10 to 1e10, and a hydrocarbon's K "
    "over a water-rich liquid lies far beyond.",
    {number("P_bar", "bar", 0.0, 1000.0, "Pressure.", true),
     number_or("vapour_fraction", "", 0.1, 0.0, 1.0, "Vapour fraction of the holdup.", true),
     number_or("liquid2_fraction", "", 0.4, 0.0, 1.0, "Liquid-2 fraction of the holdup; with the vapour's below 1.",
               true),
     number_or("duty_kW", "kW", 0.0, -1e7, 1e7, "Duty."),
     composition("liquid1", true, "Liquid-1 mole fractions by component id."),
     composition("liquid2", true, "Liquid-2 mole fractions by component id."),
     composition("vapour", true, "Vapour mole fractions by component id.")}};

Field key_components_field() {
  Field f = list("key_components", nullptr,
                 "Component ids that gather in liquid 2 (WATER for an aqueous liquid 2): local models then label the "
                 "liquids by them (flash3_par, llekc_par) rather than by density (pFlash3_par, pLLE_par). May be left "
                 "out.");
  // Cleared after the field is built, so that a case may leave the list out.
  f.required = false;
  return f;
}

// Must stay below kGuessSchema, which it uses: objects at namespace scope in one source file are
// initialised in the order of their definitions.
const Schema kDecanterSchema{
    "unit type decanter",
    "A three-phase decanter of fixed volume at a controlled temperature: its inlet enters, each liquid leaves "
    "through its own outlet in proportion to its own holdup, the vapour through a valve to the outlet pressure; the "
    "duty that holds the temperature is solved for. The labels liquid 1 and liquid 2 stay on the phases the initial "
    "guess gives them. Needs `PENG-ROB`: an `IDEAL` liquid never splits in two. Outlets: `id.liquid1`, `id.liquid2` "
    "and `id.vapour`.",
    {inlet_field(), volume_field(),
     number("temperature_C", "C", -273.15, 1000.0, "The controlled temperature.", true),
     number("liquid1_outflow_per_s", "1/s", 0.0, 10.0, "Liquid-1 outflow over its holdup.", true),
     number("liquid2_outflow_per_s", "1/s", 0.0, 10.0, "Liquid-2 outflow over its holdup.", true),
     vapour_valve_field(), outlet_pressure_field(), key_components_field(),
     object("initial_guess", kGuessSchema, true, "Initial estimate.")}};

}  // namespace

UnitType decanter_unit_type() {
  UnitType t;
  t.name = "decanter";
  t.schema = &kDecanterSchema;
  t.inlet_keys = {"inlet"};
  t.outlet_ports = {"liquid1", "liquid2", "vapour"};
  t.local_platform_calls = {"the phase monitors of each pFlash3_par and pLLE_par fit (flash3_par and llekc_par with "
                            "key components)"};
  t.rigorous_platform_calls = {"the K-value calls of SPYKXD (one per liquid)", "the phase-property calls"};
  t.check_case = [](const Case& c, const std::string& id) { require_splitting_liquids(c, id, "a decanter"); };
  t.parse = [](const Reader& r, const std::vector<std::string>& ids) -> UnitBuilder {
    DecanterSpec s;
    s.vessel = read_drum_vessel(r);
    s.temperature_C = r.number("temperature_C");
    s.liquid1_outflow_per_s = r.number("liquid1_outflow_per_s");
    s.liquid2_outflow_per_s = r.number("liquid2_outflow_per_s");
    const Reader guess = r.object("initial_guess");
    s.guess_P_bar = guess.number("P_bar");
    s.guess_vapour_fraction = guess.number("vapour_fraction");
    s.guess_liquid2_fraction = guess.number("liquid2_fraction");
    // The schema bounds each fraction separately, so their sum needs its own check: 0.7 and 0.4
    // pass singly but add up to 1.1. A sum of exactly 1 is refused too, as it would leave liquid 1
    // no holdup.
    if (s.guess_vapour_fraction + s.guess_liquid2_fraction >= 1.0)
      throw CaseError(guess.path("liquid2_fraction"), number_text(s.guess_liquid2_fraction) + " with the vapour fraction " + number_text(s.guess_vapour_fraction) + " must be below 1");
    s.guess_duty_kW = guess.number("duty_kW");
    s.guess_x1 = guess.composition("liquid1", ids);
    s.guess_x2 = guess.composition("liquid2", ids);
    s.guess_y = guess.composition("vapour", ids);
    s.key_components = read_key_components(r, ids);
    // The builder runs after parse has returned, so it holds its own copy of s. The guesses were
    // read against ids while the unit gets c.components; both must list the components in the same
    // order.
    return [s](const std::string& id, const Case& c, PropertyProvider& p) -> std::unique_ptr<UnitOperation> {
      return std::make_unique<Decanter>(id, s, c.components, p);
    };
  };
  return t;
}

}  // namespace lpsim
