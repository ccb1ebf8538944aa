/*
 * Splits one liquid feed into two liquid outlets at the inlet's pressure by solving for the
 * temperature, the two flows and both compositions. Evaluation first gets K-values, enthalpies and
 * volumes at the present unknowns, then writes the balance and equilibrium rows from them, and
 * last the two outlets. The results stay in members: the report needs the volumes, and
 * after_converged needs the pressure, so both rely on an earlier evaluation.
 */
#include "units/settler.h"

#include <algorithm>

#include "case/case_file.h"
#include "numerics/index.h"
#include "units/holdup_unit_parts.h"
#include "units/machine_parts.h"

namespace lpsim {

// The guessed outflows set the size by which the balance rows are divided: 100 and 44 kmol/h give
// 144 / 3600 = 0.04 kmol/s. The floor of 1e-3 kmol/h keeps the scale above zero when both guesses
// are 0.
Settler::Settler(std::string id, SettlerSpec spec, std::vector<std::string> component_ids, PropertyProvider& provider)
    : UnitOperation(std::move(id)), spec_(std::move(spec)), ids_(std::move(component_ids)), n_(ids_.size()),
      props_(provider.settler(this->id(), spec_.key_components)),
      flow_scale_(std::max(spec_.guess_liquid1_kmol_per_h + spec_.guess_liquid2_kmol_per_h, 1e-3) / 3600.0) {
  for (const std::string& k : spec_.key_components)
    keys_.push_back(static_cast<std::size_t>(std::find(ids_.begin(), ids_.end(), k) - ids_.begin()));
}

// There are 2n + 3 unknowns, matched by n component balances, one energy balance, n equilibrium
// rows and two summations. With 3 components that is 9 of each. The order here must agree with iT,
// iL1, iL2, ix1 and ix2.
std::vector<Quantity> Settler::unknowns() const {
  std::vector<Quantity> q = {{"T_C", Kind::temperature},
                             {"liquid1_kmol_per_s", Kind::flow, true},
                             {"liquid2_kmol_per_s", Kind::flow, true}};
  add_per_component(q, "x1_", ids_, Kind::mole_fraction, true);
  add_per_component(q, "x2_", ids_, Kind::mole_fraction, true);
  return q;
}

void Settler::initial_guess(VecRef u) {
  u[iT] = spec_.guess_T_C;
  u[iL1] = spec_.guess_liquid1_kmol_per_h / 3600.0;
  u[iL2] = spec_.guess_liquid2_kmol_per_h / 3600.0;
  put_composition(u, ix1(0), spec_.guess_x1);
  put_composition(u, ix2(0), spec_.guess_x2);
}

void Settler::evaluate(VecView u, UnitEquations& eq, VecRef) {
  // Flows and mole fractions are floored at 0 for the property calls and the phase shares, as an
  // iterate may lie slightly below.
  const double T = u[iT], L1 = std::max(u[iL1], 0.0), L2 = std::max(u[iL2], 0.0);
  const Vec x1 = segment(u, ix1(0), n_).cwiseMax(0.0), x2 = segment(u, ix2(0), n_).cwiseMax(0.0);
  P_ = inlet(0).P.value;
  if (!started_) {
    // The first evaluation starts the properties at its own state, with each liquid's share of the
    // total flow, because the inlet's pressure is read only here.
    props_->start(T, P_, x1, x2, L1 / (L1 + L2), L2 / (L1 + L2));
    started_ = true;
  }
  props_->distribution(T, P_, x1, x2, K_);
  props_->liquid_enthalpy(1, T, P_, x1, h1_);
  props_->liquid_enthalpy(2, T, P_, x2, h2_);
  props_->liquid_molar_volume(1, T, P_, x1, v1_);
  props_->liquid_molar_volume(2, T, P_, x2, v2_);
  // Comes after the enthalpy calls, since the energy row reads h1_ and h2_ and their derivatives.
  balance_rows(eq, u);
  // The rows take the unknowns as they are; the properties a trace below 0 as 0.
  equilibrium_rows(eq, segment(u, ix1(0), n_), segment(u, ix2(0), n_));
  write_outlet(eq, 0, u[iL1], iL1, x1, ix1(0), h1_);
  write_outlet(eq, 1, u[iL2], iL2, x2, ix2(0), h2_);
}

// Hands the converged state to the properties and returns their answer. P_ is the pressure of the
// last evaluation.
bool Settler::after_converged(VecView u) {
  const double L1 = std::max(u[iL1], 0.0), L2 = std::max(u[iL2], 0.0);
  const Vec x1 = segment(u, ix1(0), n_).cwiseMax(0.0), x2 = segment(u, ix2(0), n_).cwiseMax(0.0);
  return props_->refresh(u[iT], P_, x1, x2, L1 / (L1 + L2), L2 / (L1 + L2));
}

// Rows 0..n-1: each component's balance; n: the energy balance; 2n + 1, 2n + 2: the summations.
void Settler::balance_rows(UnitEquations& eq, VecView u) {
  const Stream& in = inlet(0);
  const std::size_t n = n_;
  const double L1 = u[iL1], L2 = u[iL2], F = in.flow.value;
  // Dividing by the flow scale, and for energy by the enthalpy scale as well, brings these rows
  // near the size of the mole-fraction rows.
  const double kf = 1.0 / flow_scale_, ke = kf / kMachineEnthalpyScale;
  for (std::size_t i = 0; i < n; ++i) {
    const double zi = in.z[i].value, a = u[idx(ix1(i))], b = u[idx(ix2(i))];
    // L1, L2, a and b are the unknowns without a floor, so the residual keeps changing with them
    // below 0 and agrees with the derivatives that follow.
    eq.residual(i, (F * zi - L1 * a - L2 * b) * kf);
    eq.add(i, in.flow.d, zi * kf);
    eq.add(i, in.z[i].d, F * kf);
    eq.add(i, iL1, -a * kf);
    eq.add(i, iL2, -b * kf);
    eq.add(i, ix1(i), -L1 * kf);
    eq.add(i, ix2(i), -L2 * kf);
  }
  const std::size_t e = n;
  eq.residual(e, (F * in.h.value - L1 * h1_.value - L2 * h2_.value) * ke);
  eq.add(e, in.flow.d, in.h.value * ke);
  eq.add(e, in.h.d, F * ke);
  eq.add(e, iL1, -h1_.value * ke);
  eq.add(e, iL2, -h2_.value * ke);
  eq.add(e, iT, -(L1 * h1_.dT + L2 * h2_.dT) * ke);
  // Both liquids leave at the inlet's pressure, so their enthalpies make this row depend on the
  // inlet's P.
  eq.add(e, in.P.d, -(L1 * h1_.dP + L2 * h2_.dP) * ke);
  for (std::size_t j = 0; j < n; ++j) {
    eq.add(e, ix1(j), -L1 * h1_.dz[idx(j)] * ke);
    eq.add(e, ix2(j), -L2 * h2_.dz[idx(j)] * ke);
  }
  // The summations take the last two rows, after the equilibrium rows, and are unscaled because
  // they are already of order 1.
  for (const std::size_t s : {2 * n + 1, 2 * n + 2}) {
    const std::size_t first = s == 2 * n + 1 ? ix1(0) : ix2(0);
    eq.residual(s, segment(u, first, n).sum() - 1.0);
    for (std::size_t j = 0; j < n; ++j) eq.add(s, first + j, 1.0);
  }
}

// Rows n + 1 .. 2n: x2 = K x1, for K >= 1 divided by K, so that each row is of a mole fraction's size.
void Settler::equilibrium_rows(UnitEquations& eq, const Vec& x1, const Vec& x2) {
  const Stream& in = inlet(0);
  for (std::size_t i = 0; i < n_; ++i) {
    const std::size_t r = n_ + 1 + i;
    const auto k = idx(i);
    const double K = K_.K[k];
    // r = x2 - K x1 (K < 1) or x2 / K - x1: d r / d K, and the factors of x1 and x2.
    const bool small = K < 1.0;
    // With K = 0.5 the factors are f2 = 1 and f1 = -0.5; with K = 1000 they are 0.001 and -1. Both
    // forms have the same root and meet at K = 1, where each is x2 - x1.
    const double f2 = small ? 1.0 : 1.0 / K, f1 = small ? -K : -1.0;
    const double dK = small ? -x1[k] : -x2[k] / (K * K);
    eq.residual(r, f2 * x2[k] + f1 * x1[k]);
    eq.add(r, ix2(i), f2);
    eq.add(r, ix1(i), f1);
    eq.add(r, iT, dK * K_.dT[k]);
    eq.add(r, in.P.d, dK * K_.dP[k]);
    for (std::size_t j = 0; j < n_; ++j) {
      // K depends on both compositions, so for j = i these terms go to entries that f1 and f2 have
      // already written; the derivatives must add up, not replace one another.
      eq.add(r, ix1(j), dK * K_.dx1(k, idx(j)));
      eq.add(r, ix2(j), dK * K_.dx2(k, idx(j)));
    }
  }
}

// Writes liquid k from its own unknowns: the flow, and n mole fractions from first on. The flow
// comes unfloored while x is floored at 0. The enthalpy collects derivatives from three sources:
// T, the inlet's pressure through the chain rule, and this liquid's composition. Its set call
// comes first because the other terms are appended to it.
void Settler::write_outlet(UnitEquations& eq, std::size_t k, double L, std::size_t iL, const Vec& x,
                           std::size_t first, const Scalar& h) {
  const Stream& in = inlet(0);
  Stream& s = outlet(k);
  s.flow.set(L, {{eq.column(iL), 1.0}});
  s.P = in.P;
  s.z.resize(n_);
  for (std::size_t j = 0; j < n_; ++j) s.z[j].set(x[idx(j)], {{eq.column(first + j), 1.0}});
  s.h.set(h.value, {{eq.column(iT), h.dT}});
  s.h.add_derivatives(in.P, h.dP);
  for (std::size_t j = 0; j < n_; ++j) s.h.d.emplace_back(eq.column(first + j), h.dz[idx(j)]);
}

std::vector<Quantity> Settler::reported() const {
  return {{"liquid1_m3_per_h", Kind::flow}, {"liquid2_m3_per_h", Kind::flow}, {"key_rich_liquid", Kind::other}};
}

void Settler::report(VecView u, double, std::vector<double>& out) const {
  double k1 = 0.0, k2 = 0.0;
  // Sums the key components' mole fractions in each liquid. Sums of 0.02 and 0.9 report 2, the
  // expected order; a 1 tells that the liquids have changed places or that the sums are equal.
  for (const std::size_t k : keys_) {
    k1 += u[idx(ix1(k))];
    k2 += u[idx(ix2(k))];
  }
  // Molar flow times molar volume gives m3/s, and 3600 makes it m3/h; the volumes are those of the
  // last evaluation.
  out.push_back(u[iL1] * v1_.value * 3600.0);
  out.push_back(u[iL2] * v2_.value * 3600.0);
  out.push_back(k2 > k1 ? 2.0 : 1.0);
}

namespace {

const Schema kGuessSchema{"settler initial_guess",
                          "The start of the initial steady-state solve (and of the local models' first fit).",
                          {number("T_C", "C", -273.15, 1000.0, "Temperature.", true),
                           composition("liquid1", true, "Liquid-1 mole fractions by component id."),
                           composition("liquid2", true, "Liquid-2 mole fractions (the key-rich liquid)."),
                           number("liquid1_kmol_per_h", "kmol/h", 0.0, 1e9, "Liquid 1's outflow.", true),
                           number("liquid2_kmol_per_h", "kmol/h", 0.0, 1e9, "Liquid 2's outflow.", true)}};

const Schema kSettlerSchema{
    "unit type settler",
    "A settler: a liquid that splits in two enters and the two liquids leave apart, without a vapour, adiabatic, at "
    "the inlet's pressure and without holdup. Liquid 2 is the one richer in the key components, whatever the "
    "densities. Local mode fits both liquids with llekc_par. Needs `PENG-ROB`. Outlets: `id.liquid1` and "
    "`id.liquid2`.",
    {inlet_field(), list("key_components", nullptr, "Component ids that gather in liquid 2, at least one."),
     object("initial_guess", kGuessSchema, true, "Initial estimate.")}};

}  // namespace

UnitType settler_unit_type() {
  UnitType t;
  t.name = "settler";
  t.schema = &kSettlerSchema;
  t.inlet_keys = {"inlet"};
  t.outlet_ports = {"liquid1", "liquid2"};
  t.local_platform_calls = {"the liquid monitor and liquid-split solver of each llekc_par fit"};
  t.rigorous_platform_calls = {"the K-value calls (one per liquid)", "the phase-property calls"};
  t.check_case = [](const Case& c, const std::string& id) { require_splitting_liquids(c, id, "a settler"); };
  t.parse = [](const Reader& r, const std::vector<std::string>& ids) -> UnitBuilder {
    SettlerSpec s;
    s.key_components = read_key_components(r, ids);
    // An empty list is refused here because read_key_components returns one, without an error,
    // when the entry has none.
    if (s.key_components.empty()) throw CaseError(r.path("key_components"), "needs at least one component");
    const Reader guess = r.object("initial_guess");
    s.guess_T_C = guess.number("T_C");
    s.guess_x1 = guess.composition("liquid1", ids);
    s.guess_x2 = guess.composition("liquid2", ids);
    s.guess_liquid1_kmol_per_h = guess.number("liquid1_kmol_per_h");
    s.guess_liquid2_kmol_per_h = guess.number("liquid2_kmol_per_h");
    // The builder holds its own copy of the spec, so it does not depend on the reader or on s once
    // parsing ends.
    return [s](const std::string& id, const Case& c, PropertyProvider& p) -> std::unique_ptr<UnitOperation> {
      return std::make_unique<Settler>(id, s, c.components, p);
    };
  };
  return t;
}

}  // namespace lpsim
