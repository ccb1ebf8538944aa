/*
 * States the equations of a three-phase drum whose free water can appear or vanish without any
 * switch between equation sets. Parsing checks the case file and yields a builder; the drum then
 * turns its estimates into starting values. Each evaluation first puts the phase properties into
 * members, then writes the shared holdup balances, the drum's own rows and the outlets from them.
 * With n components there are 2n + 5 unknowns and as many rows. at_time has to set the duty before
 * an evaluation, and the report reuses the free-water volume of the last one.
 */
#include "units/free_water_drum.h"

#include <algorithm>
#include <cmath>

#include "case/case_file.h"
#include "units/holdup_balances.h"
#include "numerics/index.h"

namespace lpsim {

namespace {

// The free-water holdup that counts as much as the vapour's full undersaturation in the
// complementarity row [kmol].
constexpr double kFreeWaterScale_kmol = 1.0;
// Smooths the Fischer-Burmeister row where both of its arguments vanish.
constexpr double kSmoothing = 1e-12;
// Below this the drum holds no free water (a reported flag) [kmol].
constexpr double kPresent_kmol = 1e-6;

// The match is exact, and the position found is the component index used in x, y and the rows.
// Both the parse and the constructor call it, so neither gets past a component list without water.
std::size_t water_index(const std::vector<std::string>& ids) {
  const auto it = std::find(ids.begin(), ids.end(), "WATER");
  if (it == ids.end()) throw CaseError("components", "a free_water_drum needs WATER among the components");
  return static_cast<std::size_t>(it - ids.begin());
}

}  // namespace

double FreeWaterDrumSpec::duty_at_kW(double t_s) const { return ramped_duty_kW(duty_kW, duty_ramps, t_s); }

// Members initialise in the order the header declares them: ids_ must be filled before n_ and w_
// are taken from it. The parameter id has been moved into the base by then, hence this->id().
FreeWaterDrum::FreeWaterDrum(std::string id, FreeWaterDrumSpec spec, std::vector<std::string> component_ids,
                             PropertyProvider& provider)
    : UnitOperation(std::move(id)), spec_(std::move(spec)), ids_(std::move(component_ids)), n_(ids_.size()),
      w_(water_index(ids_)),
      props_(provider.free_water_stage(this->id())) {}

// The order must agree with the index functions. With three components T is 0, P is 1, x is 2 to
// 4, y is 5 to 7, and the liquid, vapour and free-water holdups are 8, 9 and 10.
std::vector<Quantity> FreeWaterDrum::unknowns() const {
  std::vector<Quantity> q = stage_unknowns(ids_, {"x_", "y_"}, {"liquid", "vapour"});
  q[ix(w_)].differential = false;  // the liquid holds no water: no holdup depends on its x_water
  // Not kept non-negative by the step limit: the complementarity row does that at the solution,
  // and Newton may pass through small negative values on the way when free water vanishes.
  q.push_back({"free_water_holdup_kmol", Kind::other, false, true, true});
  return q;
}

std::vector<Quantity> FreeWaterDrum::reported() const {
  return {{"vapour_fraction", Kind::phase_fraction},
          {"liquid_fraction", Kind::phase_fraction},
          {"free_water_fraction", Kind::phase_fraction},
          {"liquid_kmol_per_h", Kind::flow},
          {"vapour_kmol_per_h", Kind::flow},
          {"free_water_kmol_per_h", Kind::flow},
          {"free_water_present", Kind::other},
          {"free_water_volume_m3", Kind::other},
          {"duty_kW", Kind::duty}};
}

void FreeWaterDrum::report(VecView u, double t_s, std::vector<double>& out) const {
  const double ML = u[idx(iML())], MV = u[idx(iMV())];
  // The free-water unknown may end slightly negative; clipped before it enters the total, it
  // leaves three fractions that still add up to 1.
  const double MW = std::max(u[idx(iMW())], 0.0);
  const double M = ML + MV + MW;
  out.push_back(MV / M);
  out.push_back(ML / M);
  out.push_back(MW / M);
  out.push_back(spec_.liquid_outflow_per_s * ML * 3600.0);
  out.push_back(spec_.vessel.vapour_flow(u[iP]) * 3600.0);
  out.push_back(spec_.free_water_outflow_per_s * MW * 3600.0);
  out.push_back(MW > kPresent_kmol ? 1.0 : 0.0);
  // The free water's own volume at the drum's state, from the last evaluation's properties.
  out.push_back(MW * vW_.value);
  out.push_back(spec_.duty_at_kW(t_s));
}

// Only the free water may come and go.
std::string FreeWaterDrum::why_not_solved(VecView u) const {
  const double ML = u[idx(iML())], MV = u[idx(iMV())];
  const double M = ML + MV + std::max(u[idx(iMW())], 0.0);
  constexpr const char* kNeeds = "a free-water drum's equations hold a hydrocarbon liquid and a vapour throughout";
  const std::string liquid = vanished_phase(id(), "hydrocarbon liquid", ML, M, kNeeds);
  return liquid.empty() ? vanished_phase(id(), "vapour", MV, M, kNeeds) : liquid;
}

// Gives the state at which the property models are refreshed and prefitted. Negative traces are
// clipped and water is struck from the liquid, as in evaluate. The vapour fraction is not stored,
// being what the other two leave of 1.
StageState FreeWaterDrum::stage(VecView u) const {
  const auto n = idx(n_);
  StageState s;
  s.T_C = u[iT];
  s.P_bar = u[iP];
  s.x = u.segment(idx(ix(0)), n).cwiseMax(0.0);
  s.x[idx(w_)] = 0.0;
  s.y = u.segment(idx(iy(0)), n).cwiseMax(0.0);
  const double ML = u[idx(iML())], MV = u[idx(iMV())];
  const double MW = std::max(u[idx(iMW())], 0.0);
  s.liquid_fraction = ML / (ML + MV + MW);
  s.liquid2_fraction = MW / (ML + MV + MW);
  return s;
}

void FreeWaterDrum::start() {
  StageState s;
  s.T_C = spec_.guess_T_C;
  s.P_bar = spec_.guess_P_bar;
  s.x = as_vector(spec_.guess_x);
  s.y = as_vector(spec_.guess_y);
  s.liquid2_fraction = spec_.guess_free_water_fraction;
  s.liquid_fraction = 1.0 - spec_.guess_vapour_fraction - spec_.guess_free_water_fraction;
  props_->start(s);
}

void FreeWaterDrum::initial_guess(VecRef u) {
  u[iT] = spec_.guess_T_C;
  u[iP] = spec_.guess_P_bar;
  put_composition(u, ix(0), spec_.guess_x);
  put_composition(u, iy(0), spec_.guess_y);
  const StageState s = stage(u);
  props_->liquid_molar_volume(s.T_C, s.P_bar, s.x, vL_);
  props_->vapour_molar_volume(s.T_C, s.P_bar, s.y, vV_);
  props_->free_water_molar_volume(s.T_C, s.P_bar, vW_);
  const double bV = spec_.guess_vapour_fraction, bW = spec_.guess_free_water_fraction, bL = 1.0 - bV - bW;
  // The total that makes the phases fill the vessel: half liquid at 0.1 m3/kmol and half vapour at
  // 2 m3/kmol take 1.05 m3 per kmol, so a drum of 10.5 m3 starts with 10 kmol.
  const double total = spec_.vessel.volume_m3 / (bL * vL_.value + bV * vV_.value + bW * vW_.value);
  u[idx(iML())] = bL * total;
  u[idx(iMV())] = bV * total;
  u[idx(iMW())] = bW * total;
}

// Rows: components 0 to n-1, energy n, equilibrium n+1 to 2n, complementarity 2n+1, summations
// 2n+2 and 2n+3, volume 2n+4. The property calls must precede the row writers, which read their
// results from the members.
void FreeWaterDrum::evaluate(VecView u, UnitEquations& eq, VecRef held) {
  const std::size_t n = n_, w = w_;
  const double T = u[iT], P = u[iP], ML = u[idx(iML())], MV = u[idx(iMV())], MW = u[idx(iMW())];
  // Water's row keeps it at 0 in the liquid; the properties see exactly 0, not Newton's round-off.
  Vec x = segment(u, ix(0), n);
  x[idx(w)] = 0.0;
  const Vec y = segment(u, iy(0), n);
  // A trace that a Newton step leaves a little below 0 is 0 for the properties.
  const Vec px = x.cwiseMax(0.0), py = y.cwiseMax(0.0);
  const Stream& in = inlet(0);
  // Set at the first evaluation and then kept, so a residual keeps its meaning when the feed
  // changes. A feed of 0.05 kmol/s gives scales of 0.05 and 0.0005; one that is zero or negative
  // gives 1 and 0.01, since the rows divide by them.
  if (flow_scale_ == 0.0) {
    flow_scale_ = in.flow.value > 0.0 ? in.flow.value : 1.0;
    energy_scale_ = flow_scale_ * 0.01;
  }
  props_->liquid_enthalpy(T, P, px, hL_);
  props_->vapour_enthalpy(T, P, py, hV_);
  props_->free_water_enthalpy(T, P, hW_);
  props_->liquid_molar_volume(T, P, px, vL_);
  props_->vapour_molar_volume(T, P, py, vV_);
  props_->free_water_molar_volume(T, P, vW_);
  props_->free_water_k(T, P, py, Kw_);
  props_->equilibrium(T, P, px, py, eq_);
  props_->vapour_summation(T, P, px, py, sum_);

  // The balances take y unclipped, so a small negative value still counts as the unknown it is.
  // Free water has no composition unknowns: pure sends its whole amount to water's row, while
  // absent keeps x_water out of the liquid's terms.
  const BalancePhase phases[] = {
      {.holdup = iML(), .M = ML, .composition = ix(0), .absent = w, .z = &x, .k = spec_.liquid_outflow_per_s,
       .h = &hL_, .v = &vL_},
      {.holdup = iMV(), .M = MV, .composition = iy(0), .z = &y, .valve = true, .h = &hV_, .v = &vV_},
      {.holdup = iMW(), .M = MW, .pure = w, .k = spec_.free_water_outflow_per_s, .h = &hW_, .v = &vW_}};
  const BalanceDrum drum{.n = n, .iT = iT, .iP = iP, .P = P, .vessel = &spec_.vessel, .flow_scale = flow_scale_,
                         .energy_scale = energy_scale_, .duty = duty_GJ_per_s_};
  write_holdup_balances(eq, drum, phases, in, held, 2 * n + 4);
  const double x_water = u[idx(ix(w))];
  equilibrium_rows(eq, x_water);
  complementarity_row(eq, y, MW);
  summation_rows(eq, x, x_water);
  write_outlets(eq, x, y, P, ML, MW);
}

// Vapour-liquid equilibrium of every component but water; water stays out of the liquid.
void FreeWaterDrum::equilibrium_rows(UnitEquations& eq, double x_water) {
  const std::size_t n = n_, w = w_;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t r = n + 1 + i;
    const auto k = idx(i);
    // Water gives up its equilibrium row for x_water = 0, which keeps the row count; how it
    // divides between vapour and free water is left to the complementarity row.
    if (i == w) {
      eq.residual(r, x_water);
      eq.add(r, ix(i), 1.0);
      continue;
    }
    eq.residual(r, eq_.r[k]);
    eq.add(r, iT, eq_.dT[k]);
    eq.add(r, iP, eq_.dP[k]);
    for (std::size_t j = 0; j < n; ++j) {
      eq.add(r, ix(j), eq_.dx(k, idx(j)));
      eq.add(r, iy(j), eq_.dy(k, idx(j)));
    }
  }
}

// Free water: its holdup and the vapour's undersaturation are complementary.
void FreeWaterDrum::complementarity_row(UnitEquations& eq, const Vec& y, double MW) {
  const std::size_t n = n_, w = w_;
  const std::size_t c = 2 * n + 1;
  {
    const auto kw = idx(w);
    const double K = Kw_.value, yw = y[kw];
    // With MW = 0.5 and y_water = K, p is 0.5, q is 0 and the residual about 0. Without free water
    // at half saturation, p is 0, q is 0.5 and it is about 0 again. Without free water at y_water
    // = 1.2 K, q is -0.2, s is 0.2 and the residual -0.4, so that state is no solution.
    const double p = MW / kFreeWaterScale_kmol, q = 1.0 - yw / K;
    const double s = std::sqrt(p * p + q * q + kSmoothing * kSmoothing);
    // The smoothing keeps s above zero, so both quotients exist even where p and q vanish
    // together. In the oversaturated example dp is 1 and dq is 2: the row still responds to the
    // holdup and to the vapour.
    const double dp = 1.0 - p / s, dq = 1.0 - q / s;
    const double dq_dK = yw / (K * K);  // d q / d K
    eq.residual(c, p + q - s);
    eq.add(c, iMW(), dp / kFreeWaterScale_kmol);
    // K moves with T, P and y, and q moves with K; y_water alone has the direct term -1/K besides.
    eq.add(c, iT, dq * dq_dK * Kw_.dT);
    eq.add(c, iP, dq * dq_dK * Kw_.dP);
    for (std::size_t j = 0; j < n; ++j)
      eq.add(c, iy(j), dq * (dq_dK * Kw_.dz[idx(j)] - (j == w ? 1.0 / K : 0.0)));
  }
}

// Summations: the liquid's mole fractions, then the property method's vapour row.
void FreeWaterDrum::summation_rows(UnitEquations& eq, const Vec& x, double x_water) {
  const std::size_t n = n_;
  const std::size_t sx = 2 * n + 2, sy = 2 * n + 3;
  // x holds 0 for water, so the unknown is added back; the residual then matches the derivative of
  // 1 given to each liquid mole fraction below, water's included.
  eq.residual(sx, x.sum() + x_water - 1.0);
  eq.residual(sy, sum_.value);
  eq.add(sy, iT, sum_.dT);
  eq.add(sy, iP, sum_.dP);
  for (std::size_t j = 0; j < n; ++j) {
    eq.add(sx, ix(j), 1.0);
    eq.add(sy, ix(j), sum_.dx[idx(j)]);
    eq.add(sy, iy(j), sum_.dy[idx(j)]);
  }
}

// Each outlet carries the flow that the balances take out, with MW unclipped in both places, so
// the drum and its streams agree even at an iterate where MW is negative.
void FreeWaterDrum::write_outlets(UnitEquations& eq, const Vec& x, const Vec& y, double P, double ML, double MW) {
  const std::size_t n = n_, w = w_;
  const double kL = spec_.liquid_outflow_per_s, kW = spec_.free_water_outflow_per_s, W = kW * MW;
  const double kV = spec_.vessel.vapour_valve_kmol_per_s_bar, V = spec_.vessel.vapour_flow(P);
  const double L = kL * ML;
  write_phase_outlet(outlet(0), eq, L, iML(), kL, hL_, iT, iP, P, x, ix(0));
  // The liquid holds no water whatever its x_water unknown (x is 0 there): neither its
  // composition nor its enthalpy moves with that unknown.
  Stream& liquid = outlet(0);
  liquid.z[w].set(0.0);
  std::erase_if(liquid.h.d, [&](const auto& e) { return e.first == eq.column(ix(w)); });
  write_vapour_outlet(outlet(1), eq, V, kV, hV_, iT, iP, spec_.vessel.outlet_pressure_bar, y, iy(0));
  // The boot's free water is pure water: its composition moves with nothing.
  Stream& boot = outlet(2);
  boot.flow.set(W, {{eq.column(iMW()), kW}});
  boot.P.set(P, {{eq.column(iP), 1.0}});
  boot.z.resize(n);
  boot.h.set(hW_.value, {{eq.column(iT), hW_.dT}, {eq.column(iP), hW_.dP}});
  for (std::size_t j = 0; j < n; ++j) boot.z[j].set(j == w ? 1.0 : 0.0, {});
}

namespace {

const Schema kRampSchema{"free_water_drum heat_duty ramps[]",
                         "A linear ramp of the heat duty from the duty before it.",
                         duty_ramp_fields("When the ramp starts; not before the ramp before it ends.", -1e7)};

const Schema kDutySchema{"free_water_drum heat_duty",
                         "The heat added to the drum.",
                         {number("initial_kW", "kW", -1e7, 1e7, "The duty at the start."),
                          list("ramps", &kRampSchema, "Ramps in time order (may be empty).")}};

const Schema kGuessSchema{
    "free_water_drum initial_guess",
    "The start of the initial steady-state solve (and of the local models' first fit).",
    {number("T_C", "C", -273.15, 1000.0, "Temperature.", true),
     number("P_bar", "bar", 0.0, 1000.0, "Pressure.", true),
     number_or("vapour_fraction", "", 0.5, 0.0, 1.0, "Vapour fraction of the holdup.", true),
     number_or("free_water_fraction", "", 0.0, 0.0, 1.0, "Free-water fraction of the holdup; with the vapour's below 1."),
     composition("liquid", true, "Hydrocarbon-liquid mole fractions by component id (water is set to 0)."),
     composition("vapour", true, "Vapour mole fractions by component id.")}};

const Schema kDrumSchema{
    "unit type free_water_drum",
    "A drum of fixed volume with a vapour, a water-free hydrocarbon liquid and free water: its inlet enters, the heat "
    "duty is added, the liquid leaves in proportion to its holdup, the free water through the boot in proportion to "
    "its own, the vapour through a valve to the outlet pressure. Free water stands or not as the equations decide. "
    "Needs WATER among the components and, for STEAM free water, `free_water_method`. "
    "Outlets: `id.liquid`, `id.vapour` and `id.free_water`.",
    {inlet_field(), volume_field(),
     number("liquid_outflow_per_s", "1/s", 0.0, 10.0, "Hydrocarbon-liquid outflow over its holdup.", true),
     number("free_water_outflow_per_s", "1/s", 0.0, 10.0, "Free-water (boot) outflow over its holdup.", true),
     vapour_valve_field(), outlet_pressure_field(),
     object("heat_duty", kDutySchema, true, "Heat duty."),
     object("initial_guess", kGuessSchema, true, "Initial estimate.")}};

}  // namespace

UnitType free_water_drum_unit_type() {
  UnitType t;
  t.name = "free_water_drum";
  t.schema = &kDrumSchema;
  t.inlet_keys = {"inlet"};
  // Same names and order as outlet_ports() and as the outlet indices 0 to 2 in write_outlets.
  t.outlet_ports = {"liquid", "vapour", "free_water"};
  t.local_platform_calls = {"the phase monitors of each pFlash2w_par fit"};
  t.rigorous_platform_calls = {"the K-value calls of SPYKXD", "the free-water K-value calls (TK_KValuesWater)",
                               "the phase-property calls"};
  t.parse = [](const Reader& r, const std::vector<std::string>& ids) -> UnitBuilder {
    FreeWaterDrumSpec s;
    const std::size_t w = water_index(ids);
    s.vessel = read_drum_vessel(r);
    s.liquid_outflow_per_s = r.number("liquid_outflow_per_s");
    s.free_water_outflow_per_s = r.number("free_water_outflow_per_s");
    const Reader duty = r.object("heat_duty");
    s.duty_kW = duty.number("initial_kW");
    s.duty_ramps = read_duty_ramps(duty, "ramps", kRampSchema, "the ramp");
    const Reader guess = r.object("initial_guess");
    s.guess_T_C = guess.number("T_C");
    s.guess_P_bar = guess.number("P_bar");
    s.guess_vapour_fraction = guess.number("vapour_fraction");
    s.guess_free_water_fraction = guess.number("free_water_fraction");
    // The liquid gets what these two leave: 0.6 and 0.3 leave it 0.1, while 0.75 and 0.25 leave
    // nothing and are refused.
    if (s.guess_vapour_fraction + s.guess_free_water_fraction >= 1.0)
      throw CaseError(guess.path("free_water_fraction"), number_text(s.guess_free_water_fraction) + " with the vapour fraction " + number_text(s.guess_vapour_fraction) + " must be below 1");
    s.guess_x = guess.composition("liquid", ids);
    // Water is dropped and the rest scaled back to a sum of 1: beside 0.2 water, 0.5 and 0.3
    // become 0.625 and 0.375. The vapour's estimate keeps its water.
    s.guess_x[w] = 0.0;
    double sum = 0.0;
    for (double v : s.guess_x) sum += v;
    if (!(sum > 0.0)) throw CaseError(guess.path("liquid"), "needs a component other than water");
    for (double& v : s.guess_x) v /= sum;
    s.guess_y = guess.composition("vapour", ids);
    // The specification is captured by value, so the builder can run after the parse has returned
    // and its locals are gone.
    return [s](const std::string& id, const Case& c, PropertyProvider& p) -> std::unique_ptr<UnitOperation> {
      return std::make_unique<FreeWaterDrum>(id, s, c.components, p);
    };
  };
  return t;
}

}  // namespace lpsim
