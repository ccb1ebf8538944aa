/*
 * Solves a steady separation of an entering liquid into a water-saturated liquid and pure water as
 * n + 3 scaled equations in n + 3 unknowns. Each evaluation takes the pressure from the inlet,
 * asks the property object for water's K-value, enthalpies and volumes, then fills the rows and
 * the two outlets from those cached results. The check after convergence and the report read what
 * the last evaluation left behind, so neither may run before one. Case parsing at the end supplies
 * the guesses, which also set the flow scale.
 */
#include "units/coalescer.h"

#include <algorithm>
#include <cmath>

#include "case/case_file.h"
#include "numerics/index.h"
#include "units/holdup_unit_parts.h"
#include "units/machine_parts.h"

namespace lpsim {

namespace {

// Smooths the Fischer-Burmeister row where both of its arguments vanish.
constexpr double kSmoothing = 1e-12;

// Gives water's position in component order, or throws a CaseError when the list lacks the exact
// id WATER.
std::size_t water_index(const std::vector<std::string>& ids) {
  const auto it = std::find(ids.begin(), ids.end(), "WATER");
  if (it == ids.end()) throw CaseError("components", "a coalescer needs WATER among the components");
  return static_cast<std::size_t>(it - ids.begin());
}

}  // namespace

// The initialisers read members set before them (w_ needs ids_, flow_scale_ needs spec_), so the
// declaration order in the class must stay. The floor of 1e-3 kmol/h keeps the scale above zero
// when both guessed flows are zero; guesses of 90 and 10 kmol/h give 100 / 3600 = 0.0278 kmol/s.
Coalescer::Coalescer(std::string id, CoalescerSpec spec, std::vector<std::string> component_ids,
                     PropertyProvider& provider)
    : UnitOperation(std::move(id)), spec_(std::move(spec)), ids_(std::move(component_ids)), n_(ids_.size()),
      w_(water_index(ids_)), props_(provider.liquid_water_stage(this->id())),
      flow_scale_(std::max(spec_.guess_liquid_kmol_per_h + spec_.guess_free_water_kmol_per_h, 1e-3) / 3600.0) {}

// The order here must match iT, iL, iW and ix(), by which every other method finds its unknowns.
std::vector<Quantity> Coalescer::unknowns() const {
  std::vector<Quantity> q = {{"T_C", Kind::temperature},
                             {"liquid_kmol_per_s", Kind::flow, true},
                             // Newton may pass through small negative values where free water vanishes; the
                             // complementarity row keeps it non-negative at the solution.
                             {"free_water_kmol_per_s", Kind::flow}};
  add_per_component(q, "x_", ids_, Kind::mole_fraction, true);
  return q;
}

void Coalescer::initial_guess(VecRef u) {
  u[iT] = spec_.guess_T_C;
  u[iL] = spec_.guess_liquid_kmol_per_h / 3600.0;
  u[iW] = spec_.guess_free_water_kmol_per_h / 3600.0;
  put_composition(u, ix(0), spec_.guess_x);
}

void Coalescer::evaluate(VecView u, UnitEquations& eq, VecRef) {
  const double T = u[iT], L = u[iL], W = u[iW];
  // Properties and balances see mole fractions clipped at zero, while the summation row reads the
  // raw unknowns.
  const Vec x = segment(u, ix(0), n_).cwiseMax(0.0);
  P_ = inlet(0).P.value;
  const double total = std::max(L, 0.0) + std::max(W, 0.0);
  // The property models start at the first evaluation, since they need the inlet's pressure. With
  // no flow at all the split is taken as all liquid, which avoids dividing by zero.
  if (!started_) {
    props_->start(T, P_, x, total > 0.0 ? std::max(L, 0.0) / total : 1.0, total > 0.0 ? std::max(W, 0.0) / total : 0.0);
    started_ = true;
  }
  props_->water_distribution(T, P_, x, K_);
  props_->liquid_enthalpy(T, P_, x, hL_);
  props_->free_water_enthalpy(T, P_, hW_);
  props_->liquid_molar_volume(T, P_, x, vL_);
  props_->free_water_molar_volume(T, P_, vW_);
  balance_rows(eq, u, x);
  saturation_row(eq, x, W);
  write_outlets(eq, x, L, W);
}

bool Coalescer::after_converged(VecView u) {
  const double L = std::max(u[iL], 0.0), W = std::max(u[iW], 0.0), total = L + W;
  const Vec x = segment(u, ix(0), n_).cwiseMax(0.0);
  // P_ is the pressure of the last evaluation. With L = 0.9 and W = 0.1 the phase fractions passed
  // are 0.9 and 0.1.
  return props_->refresh(u[iT], P_, x, total > 0.0 ? L / total : 1.0, total > 0.0 ? W / total : 0.0);
}

// Rows 0..n-1: each component's balance; n: the energy balance; n + 2: the liquid's summation.
void Coalescer::balance_rows(UnitEquations& eq, VecView u, const Vec& x) {
  const Stream& in = inlet(0);
  const std::size_t n = n_, w = w_;
  const double L = u[iL], W = u[iW], F = in.flow.value;
  const double kf = 1.0 / flow_scale_;
  for (std::size_t i = 0; i < n; ++i) {
    const double zi = in.z[i].value, xi = x[idx(i)];
    // Free water is pure, so W leaves through water's balance alone.
    eq.residual(i, (F * zi - L * xi - (i == w ? W : 0.0)) * kf);
    eq.add(i, in.flow.d, zi * kf);
    eq.add(i, in.z[i].d, F * kf);
    eq.add(i, iL, -xi * kf);
    eq.add(i, ix(i), -L * kf);
    if (i == w) eq.add(i, iW, -kf);
  }
  const double ke = kf / kMachineEnthalpyScale;
  const std::size_t e = n;
  eq.residual(e, (F * in.h.value - L * hL_.value - W * hW_.value) * ke);
  eq.add(e, in.flow.d, in.h.value * ke);
  eq.add(e, in.h.d, F * ke);
  eq.add(e, iL, -hL_.value * ke);
  eq.add(e, iW, -hW_.value * ke);
  eq.add(e, iT, -(L * hL_.dT + W * hW_.dT) * ke);
  // The unit has no pressure unknown: its pressure is the inlet's, so the pressure derivatives go
  // to the inlet's columns.
  eq.add(e, in.P.d, -(L * hL_.dP + W * hW_.dP) * ke);
  for (std::size_t j = 0; j < n; ++j) eq.add(e, ix(j), -L * hL_.dz[idx(j)] * ke);
  const std::size_t s = n + 2;
  eq.residual(s, segment(u, ix(0), n).sum() - 1.0);
  for (std::size_t j = 0; j < n; ++j) eq.add(s, ix(j), 1.0);
}

// Row n + 1: free water's flow and the liquid's undersaturation 1 - x_water K are complementary.
void Coalescer::saturation_row(UnitEquations& eq, const Vec& x, double W) {
  const std::size_t r = n_ + 1, w = w_;
  const Stream& in = inlet(0);
  // Scaling W makes both arguments dimensionless. The row is zero only where p and q are positive
  // with 2pq = kSmoothing squared, so one of them practically vanishes. Dry, p = 0 and q = 0.2
  // give 0.2 - 0.2 = 0; p = 0.1 with q = 0.2 leaves about 0.076.
  const double p = W / flow_scale_, q = 1.0 - x[idx(w)] * K_.value;
  const double s = std::sqrt(p * p + q * q + kSmoothing * kSmoothing);
  // Dry (p = 0, q = 0.2) gives dp = 1 and dq = 0, so the row fixes W; with free water (p = 0.1, q
  // = 0) it fixes saturation instead. The smoothing keeps s above zero, so the divisions hold at p
  // = q = 0.
  const double dp = 1.0 - p / s, dq = 1.0 - q / s;
  const double xw = x[idx(w)];
  eq.residual(r, p + q - s);
  eq.add(r, iW, dp / flow_scale_);
  eq.add(r, iT, -dq * xw * K_.dT);
  eq.add(r, in.P.d, -dq * xw * K_.dP);
  for (std::size_t j = 0; j < n_; ++j)
    eq.add(r, ix(j), -dq * (xw * K_.dz[idx(j)] + (j == w ? K_.value : 0.0)));
}

void Coalescer::write_outlets(UnitEquations& eq, const Vec& x, double L, double W) {
  const Stream& in = inlet(0);
  Stream& liquid = outlet(0);
  // eq.column turns a position among this unit's unknowns into the column that the outlet's
  // derivatives carry to units downstream.
  liquid.flow.set(L, {{eq.column(iL), 1.0}});
  liquid.P = in.P;
  liquid.z.resize(n_);
  for (std::size_t j = 0; j < n_; ++j) liquid.z[j].set(x[idx(j)], {{eq.column(ix(j)), 1.0}});
  liquid.h.set(hL_.value, {{eq.column(iT), hL_.dT}});
  liquid.h.add_derivatives(in.P, hL_.dP);
  for (std::size_t j = 0; j < n_; ++j) liquid.h.d.emplace_back(eq.column(ix(j)), hL_.dz[idx(j)]);
  Stream& boot = outlet(1);
  boot.flow.set(W, {{eq.column(iW), 1.0}});
  boot.P = in.P;
  boot.z.resize(n_);
  // Constants without derivatives: the boot's composition depends on no unknown.
  for (std::size_t j = 0; j < n_; ++j) boot.z[j].set(j == w_ ? 1.0 : 0.0);
  boot.h.set(hW_.value, {{eq.column(iT), hW_.dT}});
  boot.h.add_derivatives(in.P, hW_.dP);
}

// report() pushes its values in this same order.
std::vector<Quantity> Coalescer::reported() const {
  return {{"dissolved_water_ppm_mol", Kind::other},
          {"liquid_m3_per_h", Kind::flow},
          {"free_water_m3_per_h", Kind::flow},
          {"free_water_present", Kind::other}};
}

void Coalescer::report(VecView u, double, std::vector<double>& out) const {
  const double L = u[iL], W = std::max(u[iW], 0.0);
  // A water mole fraction of 0.0005 is reported as 500 ppm.
  out.push_back(u[idx(ix(w_))] * 1e6);
  out.push_back(L * vL_.value * 3600.0);
  out.push_back(W * vW_.value * 3600.0);
  // The smoothed row leaves W near zero rather than exactly zero in a dry liquid, so presence is
  // judged by a threshold of 1e-9 kmol/s, or 3.6e-6 kmol/h.
  out.push_back(W > 1e-9 ? 1.0 : 0.0);
}

namespace {

const Schema kGuessSchema{"coalescer initial_guess",
                          "The start of the initial steady-state solve (and of the local models' first fit).",
                          {number("T_C", "C", -273.15, 1000.0, "Temperature.", true),
                           composition("liquid", true, "The liquid's mole fractions by component id, water included."),
                           number("liquid_kmol_per_h", "kmol/h", 0.0, 1e9, "The liquid's outflow.", true),
                           number_or("free_water_kmol_per_h", "kmol/h", 0.0, 0.0, 1e9, "The free water's outflow.")}};

const Schema kCoalescerSchema{
    "unit type coalescer",
    "A coalescer: a hydrocarbon liquid with free water enters; the free water leaves through the boot, the liquid "
    "leaves saturated with the water it dissolves, both at the inlet's pressure, adiabatic and without holdup. Free "
    "water stands or not as the equations decide. Local mode fits water's distribution, the liquid's and the free "
    "water's enthalpy and volume with pLWE_par. Needs WATER among the components. Outlets: `id.liquid` and "
    "`id.free_water`.",
    {inlet_field(), object("initial_guess", kGuessSchema, true, "Initial estimate.")}};

}  // namespace

UnitType coalescer_unit_type() {
  UnitType t;
  t.name = "coalescer";
  t.schema = &kCoalescerSchema;
  t.inlet_keys = {"inlet"};
  // The order must match outlet(0) and outlet(1) in write_outlets.
  t.outlet_ports = {"liquid", "free_water"};
  t.local_platform_calls = {"the phase monitors of each pLWE_par fit"};
  t.rigorous_platform_calls = {"the K-value and free-water K-value calls", "the phase-property calls"};
  t.parse = [](const Reader& r, const std::vector<std::string>& ids) -> UnitBuilder {
    // Called only for its exception, so that a case without WATER fails while it is parsed, before
    // any unit is built.
    water_index(ids);
    CoalescerSpec s;
    const Reader guess = r.object("initial_guess");
    s.guess_T_C = guess.number("T_C");
    s.guess_x = guess.composition("liquid", ids);
    s.guess_liquid_kmol_per_h = guess.number("liquid_kmol_per_h");
    s.guess_free_water_kmol_per_h = guess.number("free_water_kmol_per_h");
    // The builder runs after parsing has returned, so it holds its own copy of the spec.
    return [s](const std::string& id, const Case& c, PropertyProvider& p) -> std::unique_ptr<UnitOperation> {
      return std::make_unique<Coalescer>(id, s, c.components, p);
    };
  };
  return t;
}

}  // namespace lpsim
