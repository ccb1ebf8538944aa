/*
 * Builds the equations of a two-phase drum with a given heat duty: holdup balances, phase
 * equilibrium and the two summations, 2n + 4 rows for n components. evaluate() fills the property
 * members, and the balance, equilibrium, summation and outlet writers then read them, so this
 * order must be kept. start() and initial_guess() both draw on the case's guesses, the first for
 * the property stage and the second for the solver's unknowns. The parser at the end checks those
 * guesses and returns the builder of the unit.
 */
#include "units/flash_drum.h"

#include "case/case_file.h"
#include "units/holdup_balances.h"
#include "numerics/index.h"

namespace lpsim {

// Presents the optional ramp as a span of one element, or an empty one when there is no ramp. The
// span points into this spec without a copy, so it is good for the duration of the call.
double FlashDrumSpec::duty_at_kW(double t_s) const {
  return ramped_duty_kW(duty_kW, duty_ramp ? std::span<const DutyRamp>(&*duty_ramp, 1) : std::span<const DutyRamp>(),
                        t_s);
}

// n_ is counted from ids_ because component_ids has been moved from, which needs ids_ declared
// before n_. In the same way this->id() avoids the parameter id.
FlashDrum::FlashDrum(std::string id, FlashDrumSpec spec, std::vector<std::string> component_ids,
                     PropertyProvider& provider)
    : UnitOperation(std::move(id)), spec_(std::move(spec)), ids_(std::move(component_ids)), n_(ids_.size()),
      props_(provider.two_phase_stage(this->id())) {}

std::vector<Quantity> FlashDrum::unknowns() const {
  return stage_unknowns(ids_, {"x_", "y_"}, {"liquid", "vapour"});
}

std::vector<Quantity> FlashDrum::reported() const {
  return {{"vapour_fraction", Kind::phase_fraction},
          {"liquid_kmol_per_h", Kind::flow},
          {"vapour_kmol_per_h", Kind::flow},
          {"duty_kW", Kind::duty}};
}

// The values follow the order of reported(). Flows are converted from kmol/s to kmol/h, and the
// duty is worked out again for t_s, so a ramp shows at the reported time.
void FlashDrum::report(VecView u, double t_s, std::vector<double>& out) const {
  const double ML = u[idx(iML())], MV = u[idx(iMV())];
  out.push_back(MV / (ML + MV));
  out.push_back(spec_.liquid_outflow_per_s * ML * 3600.0);
  out.push_back(spec_.vessel.vapour_flow(u[iP]) * 3600.0);
  out.push_back(spec_.duty_at_kW(t_s));
}

// The liquid is tested first, and the vapour is looked at when the liquid gives no message. An
// empty result means that neither phase was found to have vanished.
std::string FlashDrum::why_not_solved(VecView u) const {
  const double ML = u[idx(iML())], MV = u[idx(iMV())];
  constexpr const char* kNeeds = "a flash drum's equations hold a liquid and a vapour throughout";
  const std::string liquid = vanished_phase(id(), "liquid", ML, ML + MV, kNeeds);
  return liquid.empty() ? vanished_phase(id(), "vapour", MV, ML + MV, kNeeds) : liquid;
}

StageState FlashDrum::stage(VecView u) const {
  const auto n = idx(n_);
  StageState s;
  s.T_C = u[iT];
  s.P_bar = u[iP];
  // The fits are asked at a composition: IDA's corrector may leave an absent component a hair below zero.
  s.x = u.segment(idx(ix(0)), n).cwiseMax(0.0);
  s.y = u.segment(idx(iy(0)), n).cwiseMax(0.0);
  const double ML = u[idx(iML())], MV = u[idx(iMV())];
  // The liquid's share of the total holdup: 19 kmol of liquid and 1 kmol of vapour give 0.95. The
  // two holdups must not add up to zero.
  s.liquid_fraction = 1.0 - MV / (ML + MV);
  return s;
}

// Gives the property stage its first state from the case's guesses, without needing the solver's
// unknowns.
void FlashDrum::start() {
  StageState s;
  s.T_C = spec_.guess_T_C;
  s.P_bar = spec_.guess_P_bar;
  s.x = as_vector(spec_.guess_x);
  s.y = as_vector(spec_.guess_y);
  s.liquid_fraction = 1.0 - spec_.guess_vapour_fraction;
  props_->start(s);
}

void FlashDrum::initial_guess(VecRef u) {
  u[iT] = spec_.guess_T_C;
  u[iP] = spec_.guess_P_bar;
  put_composition(u, ix(0), spec_.guess_x);
  put_composition(u, iy(0), spec_.guess_y);
  // Holdups that fill the volume at the guessed vapour fraction.
  const StageState s = stage(u);
  props_->liquid_molar_volume(s.T_C, s.P_bar, s.x, vL_);
  props_->vapour_molar_volume(s.T_C, s.P_bar, s.y, vV_);
  const double beta = spec_.guess_vapour_fraction;
  // For 5 m3, a vapour fraction of 0.05 and molar volumes of 0.1 and 2 m3/kmol, the mean is 0.195
  // and the total about 25.6 kmol. That makes 24.4 kmol of liquid and 1.3 kmol of vapour, which
  // fill 2.4 and 2.6 m3.
  const double total = spec_.vessel.volume_m3 / ((1.0 - beta) * vL_.value + beta * vV_.value);
  u[idx(iML())] = (1.0 - beta) * total;
  u[idx(iMV())] = beta * total;
}

void FlashDrum::evaluate(VecView u, UnitEquations& eq, VecRef held) {
  const std::size_t n = n_;
  const double T = u[iT], P = u[iP], ML = u[idx(iML())], MV = u[idx(iMV())];
  x_ = segment(u, ix(0), n);
  y_ = segment(u, iy(0), n);
  const Vec& x = x_;
  const Vec& y = y_;
  const Stream& in = inlet(0);
  // Zero marks scales not yet set. They are fixed at the first call, so the inlet must carry its
  // flow by then; a flow of zero or less gives a scale of 1.
  if (flow_scale_ == 0.0) {
    flow_scale_ = in.flow.value > 0.0 ? in.flow.value : 1.0;
    // Vaporisation enthalpies of light hydrocarbons are about 0.01 to 0.03 GJ/kmol.
    energy_scale_ = flow_scale_ * 0.01;
  }
  // The phase properties are asked at compositions clipped at zero: IDA's corrector may leave an
  // absent component a hair below it, which the platform refuses. The relations take the unknowns.
  x_phase_ = x.cwiseMax(0.0);
  y_phase_ = y.cwiseMax(0.0);
  props_->liquid_enthalpy(T, P, x_phase_, hL_);
  props_->vapour_enthalpy(T, P, y_phase_, hV_);
  props_->liquid_molar_volume(T, P, x_phase_, vL_);
  props_->vapour_molar_volume(T, P, y_phase_, vV_);
  props_->equilibrium(T, P, x, y, eq_);
  props_->vapour_summation(T, P, x, y, sum_);

  // The liquid leaves at k times its holdup and the vapour through the valve. The entries point to
  // x_, y_ and the property members, so none of these may be replaced before the balances are
  // written.
  const BalancePhase phases[] = {
      {.holdup = iML(), .M = ML, .composition = ix(0), .z = &x, .k = spec_.liquid_outflow_per_s, .h = &hL_, .v = &vL_},
      {.holdup = iMV(), .M = MV, .composition = iy(0), .z = &y, .valve = true, .h = &hV_, .v = &vV_}};
  const BalanceDrum drum{.n = n, .iT = iT, .iP = iP, .P = P, .vessel = &spec_.vessel, .flow_scale = flow_scale_,
                         .energy_scale = energy_scale_, .duty = duty_GJ_per_s_};
  // The equilibrium and summation rows take n + 1 to 2n + 2. With three components that is rows 4
  // to 8, which leaves rows 0 to 3 and row 9 to this call.
  write_holdup_balances(eq, drum, phases, in, held, 2 * n + 3);
  equilibrium_rows(eq, n);
  summation_rows(eq, x);
  // Outlets, with their derivatives by this drum's unknowns (storage reused between calls).
  write_phase_outlet(outlet(0), eq, spec_.liquid_outflow_per_s * ML, iML(), spec_.liquid_outflow_per_s, hL_, iT, iP, P,
                     x, ix(0));
  write_vapour_outlet(outlet(1), eq, spec_.vessel.vapour_flow(P), spec_.vessel.vapour_valve_kmol_per_s_bar, hV_, iT, iP,
                      spec_.vessel.outlet_pressure_bar, y, iy(0));
}

// Phase equilibrium, one row per component.
void FlashDrum::equilibrium_rows(UnitEquations& eq, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t r = n + 1 + i;
    const auto k = idx(i);
    eq.residual(r, eq_.r[k]);
    eq.add(r, iT, eq_.dT[k]);
    eq.add(r, iP, eq_.dP[k]);
    // When each component's relation depends on its own two mole fractions alone, two composition
    // entries per row suffice. With ten components this writes 2 entries instead of 20, and the
    // continue skips the full loop.
    if (eq_.diagonal) {
      eq.add(r, ix(i), eq_.dx(k, k));
      eq.add(r, iy(i), eq_.dy(k, k));
      continue;
    }
    for (std::size_t j = 0; j < n; ++j) {
      eq.add(r, ix(j), eq_.dx(k, idx(j)));
      eq.add(r, iy(j), eq_.dy(k, idx(j)));
    }
  }
}

// Summations: the liquid's mole fractions, then the property method's vapour row.
void FlashDrum::summation_rows(UnitEquations& eq, const Vec& x) {
  // The liquid row is a plain sum with derivatives of 1. The vapour row takes its value and
  // derivatives from sum_, which may depend on temperature, pressure and both compositions, so
  // evaluate() must have filled it first.
  const std::size_t n = n_, sx = 2 * n + 1, sy = 2 * n + 2;
  eq.residual(sx, x.sum() - 1.0);
  for (std::size_t j = 0; j < n; ++j) eq.add(sx, ix(j), 1.0);
  eq.residual(sy, sum_.value);
  eq.add(sy, iT, sum_.dT);
  eq.add(sy, iP, sum_.dP);
  for (std::size_t j = 0; j < n; ++j) {
    eq.add(sy, ix(j), sum_.dx[idx(j)]);
    eq.add(sy, iy(j), sum_.dy[idx(j)]);
  }
}

namespace {

const Schema kRampSchema{"flash_drum heat_duty ramp", "A linear ramp of the heat duty.",
                         duty_ramp_fields("When the ramp starts.", -1e7)};

const Schema kDutySchema{"flash_drum heat_duty",
                         "The heat added to the drum.",
                         {number("initial_kW", "kW", -1e7, 1e7, "The duty at the start."),
                          object("ramp", kRampSchema, false, "An optional ramp.")}};

const Schema kGuessSchema{
    "flash_drum initial_guess",
    "The start of the initial steady-state solve (and of the local models' first fit).",
    {number("T_C", "C", -273.15, 1000.0, "Temperature.", true),
     number("P_bar", "bar", 0.0, 1000.0, "Pressure.", true),
     number_or("vapour_fraction", "", 0.05, 0.0, 1.0, "Vapour fraction of the holdup; below 1.", true),
     composition("liquid", true, "Liquid mole fractions by component id."),
     composition("vapour", true, "Vapour mole fractions by component id.")}};

const Schema kDrumSchema{
    "unit type flash_drum",
    "A drum of fixed volume with liquid and vapour holdup: its inlet enters, the heat duty is added, liquid leaves in proportion to the liquid holdup, vapour through a valve to the outlet pressure. "
    "Outlets: `id.liquid` and `id.vapour`.",
    {inlet_field(), volume_field(),
     number("liquid_outflow_per_s", "1/s", 0.0, 10.0, "Liquid outflow over liquid holdup.", true),
     vapour_valve_field(), outlet_pressure_field(),
     object("heat_duty", kDutySchema, true, "Heat duty."),
     object("initial_guess", kGuessSchema, true, "Initial estimate.")}};

}  // namespace

UnitType flash_drum_unit_type() {
  UnitType t;
  t.name = "flash_drum";
  t.schema = &kDrumSchema;
  t.inlet_keys = {"inlet"};
  t.outlet_ports = {"liquid", "vapour"};
  t.local_platform_calls = {"the phase monitors of each pFlash2_par fit"};
  t.rigorous_platform_calls = {"the K-value calls of SPYKXD", "the phase-property calls"};
  t.parse = [](const Reader& r, const std::vector<std::string>& ids) -> UnitBuilder {
    FlashDrumSpec s;
    s.vessel = read_drum_vessel(r);
    s.liquid_outflow_per_s = r.number("liquid_outflow_per_s");
    const Reader duty = r.object("heat_duty");
    s.duty_kW = duty.number("initial_kW");
    // Without a ramp entry duty_ramp stays empty, and duty_at_kW() passes on an empty span.
    if (duty.has("ramp")) {
      s.duty_ramp = read_duty_ramp(duty.object("ramp"), "the ramp");
    }
    const Reader guess = r.object("initial_guess");
    s.guess_T_C = guess.number("T_C");
    s.guess_P_bar = guess.number("P_bar");
    s.guess_vapour_fraction = guess.number("vapour_fraction");
    // A vapour fraction of 1 lies within the schema's range but would start the drum with no
    // liquid holdup, while its equations need both phases.
    if (s.guess_vapour_fraction >= 1.0) throw CaseError(guess.path("vapour_fraction"), number_text(s.guess_vapour_fraction) + " must be below 1");
    s.guess_x = guess.composition("liquid", ids);
    s.guess_y = guess.composition("vapour", ids);
    // Captures s by value, since the builder is called after parse has returned. The guesses
    // follow the order of ids, which must agree with that of c.components.
    return [s](const std::string& id, const Case& c, PropertyProvider& p) -> std::unique_ptr<UnitOperation> {
      return std::make_unique<FlashDrum>(id, s, c.components, p);
    };
  };
  return t;
}

}  // namespace lpsim
