#include "units/column/column.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "numerics/index.h"

namespace lpsim {

namespace {

constexpr double kFrancis = 1.84;       // m^0.5/s: Q = 1.84 L_w h^1.5
constexpr double kWeirSmoothing = 1e-4;  // m: the crest height is smoothed below this
constexpr double kTraySinglePhaseS = 1e-6;

std::string stage_label(std::size_t k, std::size_t trays) {
  if (k == trays) return "reboiler";
  char b[32];
  std::snprintf(b, sizeof b, "tray_%0*zu", trays >= 100 ? 3 : 2, k + 1);
  return b;
}

// A guessed composition between a and b; no component is absent, since a mole fraction that starts
// at zero can only be held there by the step limit and the platform refuses negative ones.
Vec lerp(const std::vector<double>& a, const std::vector<double>& b, double w) {
  constexpr double kLeast = 1e-4;
  Vec v(idx(a.size()));
  for (std::size_t i = 0; i < a.size(); ++i)
    v[idx(i)] = std::max((1.0 - w) * a[i] + w * b[i], kLeast);
  return v / v.sum();
}

}  // namespace

double ColumnSpec::duty_at_kW(double t_s) const { return ramped_duty_kW(reboiler_duty_kW, duty_changes, t_s); }

DistillationColumn::DistillationColumn(std::string id, ColumnSpec spec, std::vector<std::string> component_ids, PropertyProvider& provider)
    : UnitOperation(std::move(id)), spec_(std::move(spec)), ids_(std::move(component_ids)), n_(ids_.size()) {
  const std::size_t N = static_cast<std::size_t>(spec_.trays);
  connect_side_streams();
  for (std::size_t k = 0; k <= N; ++k) {
    const std::string label = this->id() + "." + stage_label(k, N);
    if (!holds_free_water(k)) {
      props_.push_back(provider.tray(label));
      continue;
    }
    std::unique_ptr<FreeWaterTrayProperties> p = provider.free_water_tray(label, water_);
    free_water_props_.push_back(p.get());
    props_.push_back(std::move(p));
  }
  for (std::size_t k = 0; k < N; ++k) phase_.push_back(provider.phase_fraction_relation(this->id() + "." + stage_label(k, N)));
  drum_liquid_ = provider.single_phase(false, this->id() + ".drum");
  condenser_vapour_ = provider.single_phase(true, this->id() + ".condenser");
  hL_.resize(N + 1);
  hV_.resize(N + 1);
  L_.resize(N + 1);
  vL_.resize(N + 1);
  rows_.resize(N + 1);
}

std::vector<Quantity> DistillationColumn::unknowns() const {
  std::vector<Quantity> q;
  for (const auto& c : ids_) q.push_back({"drum.x_" + c, Kind::mole_fraction, true, true});
  q.push_back({"drum.holdup_kmol", Kind::amount, false, true});
  const std::size_t N = static_cast<std::size_t>(spec_.trays);
  for (std::size_t k = 0; k <= N; ++k) {
    const std::string s = stage_label(k, N) + ".";
    q.push_back({s + "T_C", Kind::temperature, false, true});
    q.push_back({s + "P_bar", Kind::pressure, false, true});
    for (const auto& c : ids_) q.push_back({s + "x_" + c, Kind::mole_fraction, true, true});
    for (const auto& c : ids_) q.push_back({s + "y_" + c, Kind::mole_fraction, true});
    q.push_back({s + "liquid_holdup_kmol", Kind::amount, false, true});
    q.push_back({s + "vapour_kmol_per_s", Kind::flow, true});
    if (k < N) q.push_back({s + "K_correction", Kind::other, true});
    // Not kept non-negative by the step limit (the complementarity row does that at the solution),
    // but its solution never falls below zero.
    if (holds_free_water(k)) q.push_back({s + "free_water_holdup_kmol", Kind::other, false, true, true});
  }
  free_water_unknowns(q);
  return q;
}

std::vector<Quantity> DistillationColumn::reported() const {
  std::vector<Quantity> q;
  const std::size_t N = static_cast<std::size_t>(spec_.trays);
  for (std::size_t k = 0; k <= N; ++k) {
    q.push_back({stage_label(k, N) + ".vapour_fraction", Kind::phase_fraction});
    q.push_back({stage_label(k, N) + ".liquid_kmol_per_h", Kind::flow});
  }
  for (const auto& c : ids_) q.push_back({"distillate.x_" + c, Kind::other});
  for (const auto& c : ids_) q.push_back({"bottoms.x_" + c, Kind::other});
  for (const char* name : {"distillate_kmol_per_h", "reflux_kmol_per_h", "bottoms_kmol_per_h"})
    q.push_back({name, Kind::flow});
  q.push_back({"reboiler_duty_kW", Kind::duty});
  q.push_back({"condenser_duty_kW", Kind::duty});
  q.push_back({"single_phase_trays", Kind::other});
  side_stream_reported(q);
  return q;
}

void DistillationColumn::report(VecView u, double t_s, std::vector<double>& out) const {
  const std::size_t N = static_cast<std::size_t>(spec_.trays);
  int single = 0;
  for (std::size_t k = 0; k <= N; ++k) {
    const double V = u[idx(base(k) + iV())], L = L_[k].value;
    out.push_back(V / (L + V));
    out.push_back(L * 3600.0);
    if (k < N && u[idx(base(k) + is())] > kTraySinglePhaseS) ++single;
  }
  for (std::size_t i = 0; i < n_; ++i) out.push_back(u[idx(i)]);
  for (std::size_t i = 0; i < n_; ++i) out.push_back(u[idx(base(N) + ix(i))]);
  const double outflow = spec_.drum_outflow_per_s * u[idx(n_)];
  const double rf = spec_.reflux_ratio / (1.0 + spec_.reflux_ratio);
  out.push_back((1.0 - rf) * outflow * 3600.0);
  out.push_back(rf * outflow * 3600.0);
  out.push_back(L_[N].value * 3600.0);
  out.push_back(spec_.duty_at_kW(t_s));
  out.push_back(condenser_duty_kW_);
  out.push_back(single);
  side_stream_report(u, out);
}

StageState DistillationColumn::stage_state(VecView u, std::size_t k) const {
  const std::size_t b = base(k);
  StageState s;
  s.T_C = u[idx(b + iT)];
  s.P_bar = u[idx(b + iP)];
  s.x = mole_fractions(u, b + ix(0));
  s.y = mole_fractions(u, b + iy(0));
  if (holds_free_water(k)) s.liquid2_fraction = free_water_share(u, k);
  return s;
}

// Guessed flows: total condenser, liquid feed; the drum's outflow is the top vapour.
void DistillationColumn::guess(Vec& u, bool with_holdups) {
  const std::size_t N = static_cast<std::size_t>(spec_.trays);
  const double D = spec_.guess_distillate_kmol_per_h / 3600.0;
  const double R = spec_.reflux_ratio * D, V = R + D;
  const std::vector<double> liquid = guessed_liquid_flows(R);
  const auto at = [&](std::size_t k) -> double& { return u[idx(k)]; };
  const Vec xD = lerp(spec_.guess_distillate, spec_.guess_bottoms, 0.0);
  for (std::size_t i = 0; i < n_; ++i) at(i) = xD[idx(i)];
  at(n_) = V / spec_.drum_outflow_per_s;
  double P = spec_.condenser_pressure_bar, head_above = 0.0;
  for (std::size_t k = 0; k <= N; ++k) {
    const std::size_t b = base(k);
    const double w = static_cast<double>(k + 1) / static_cast<double>(N + 1);
    const Vec x = lerp(spec_.guess_distillate, spec_.guess_bottoms, w);
    const Vec y = lerp(spec_.guess_distillate, spec_.guess_bottoms, static_cast<double>(k) / static_cast<double>(N + 1));
    at(b + iT) = spec_.guess_top_T_C + (spec_.guess_bottom_T_C - spec_.guess_top_T_C) * static_cast<double>(k) /
                                           static_cast<double>(N);
    P += V / spec_.vapour_flow_coefficient + head_above;
    at(b + iP) = P;
    for (std::size_t i = 0; i < n_; ++i) {
      at(b + ix(i)) = x[idx(i)];
      at(b + iy(i)) = y[idx(i)];
    }
    at(b + iV()) = V;
    if (k < N) at(b + is()) = 0.0;
    if (with_holdups) at(b + iT) = bubble_temperature(k, at(b + iT), P, x);
    const double L = liquid[k];
    double ML = 0.0;
    if (with_holdups) {
      const StageState s = stage_state(u, k);
      props_[k]->liquid_molar_volume(s.T_C, s.P_bar, s.x, scratch_);
      const double vL = scratch_.value;
      if (k < N) {
        // The holdup over which the weir passes L.
        const double crest = std::pow(L * vL / (kFrancis * spec_.weir_length_m), 2.0 / 3.0);
        ML = (spec_.weir_height_m + crest) * spec_.tray_area_m2 / vL;
      } else {
        ML = (L - V) / spec_.reboiler_outflow_per_s;
      }
    }
    at(b + iML()) = ML;
    head_above = spec_.liquid_head_bar_per_kmol * ML;
    guessed_liquid_fraction_.resize(N + 1);
    guessed_liquid_fraction_[k] = k < N ? L / (L + V) : (L - V) / L;
  }
  guess_free_water(u);
}

// The stage's bubble point of x at P from T, by the properties' equilibrium (the Murphree relation
// with E = 1): a guessed temperature above it leaves a tray superheated, with no positive K-value
// correction that sums its vapour to one, and the guess of a tall column's linear profile is tens of
// kelvin off on many trays.
double DistillationColumn::bubble_temperature(std::size_t k, double T, double P, const Vec& x) {
  constexpr int kIterations = 10;
  constexpr double kLargestChange = 20.0, kClose = 1e-6;
  for (int it = 0; it < kIterations; ++it) {
    props_[k]->murphree(T, P, x, x, x, 1.0, 0.0, scratch_rows_);
    const MurphreeRows& m = scratch_rows_;
    // K_i x_i from r_i, whatever its sign and scale: r is linear in y.
    double sum = 0.0, dsum = 0.0;
    for (Eigen::Index i = 0; i < x.size(); ++i) {
      sum += x[i] - m.r[i] / m.dy(i, i);
      dsum -= m.dT[i] / m.dy(i, i);
    }
    if (!(sum > 0.0) || !(dsum > 0.0)) break;
    const double change = std::clamp(-std::log(sum) * sum / dsum, -kLargestChange, kLargestChange);
    T += change;
    if (std::fabs(change) < kClose) break;
  }
  return T;
}

void DistillationColumn::start() {
  fs_ = inlet(0).flow.value > 0.0 ? inlet(0).flow.value : 1.0;
  // Vaporisation enthalpies of light hydrocarbons are about 0.01 to 0.03 GJ/kmol.
  es_ = 0.01 * fs_;
  Vec u = Vec::Zero(idx(base(stages())));
  guess(u, false);
  for (std::size_t k = 0; k < stages(); ++k) {
    StageState s = stage_state(u, k);
    s.liquid_fraction = guessed_liquid_fraction_[k];
    props_[k]->start(s);
  }
  const Vec xD = mole_fractions(u, 0);
  drum_liquid_->start(spec_.reflux_T_C, spec_.condenser_pressure_bar, xD);
  const StageState top = stage_state(u, 0);
  condenser_vapour_->start(top.T_C, top.P_bar, top.y);
}

void DistillationColumn::initial_guess(VecRef u) {
  Vec v = Vec::Zero(u.size());
  guess(v, true);
  u = v;
}

void DistillationColumn::begin_solve() {
  for (auto& p : props_) p->begin_solve();
}

StageState DistillationColumn::fitted_state(VecView u, std::size_t k) const {
  StageState s = stage_state(u, k);
  const double V = u[idx(base(k) + iV())], L = L_[k].value;
  s.liquid_fraction = L / (L + V);
  return s;
}

// The trays' models refitted at the predicted end of a step, so that its solve uses models fitted
// near its solution and the check after it rarely asks for a re-solve.
bool DistillationColumn::prepare_step(VecView predicted) {
  bool paid = false;
  for (std::size_t k = 0; k < stages(); ++k) paid = props_[k]->prefit(fitted_state(predicted, k)) || paid;
  return paid;
}

bool DistillationColumn::after_converged(VecView u) {
  bool again = false;
  for (std::size_t k = 0; k < stages(); ++k) again = props_[k]->refresh(fitted_state(u, k)) || again;
  const Vec xD = mole_fractions(u, 0);
  again = drum_liquid_->refresh(spec_.reflux_T_C, spec_.condenser_pressure_bar, xD) || again;
  // The condenser's vapour only gives its duty, which no equation uses: refitted, never a re-solve.
  const StageState top = stage_state(u, 0);
  condenser_vapour_->refresh(top.T_C, top.P_bar, top.y);
  condenser_vapour_->enthalpy(top.T_C, top.P_bar, top.y, scratch_);
  drum_liquid_->enthalpy(spec_.reflux_T_C, spec_.condenser_pressure_bar, xD, hD_scalar_);
  const double V0 = u[idx(base(0) + iV())];
  condenser_duty_kW_ = V0 * (scratch_.value - hD_scalar_.value) * 1e6;
  return again;
}

void DistillationColumn::from_scalar(const Scalar& s, std::size_t b, std::size_t z_first, Value& t) const {
  t.set(s.value);
  t.d.emplace_back(b + iT, s.dT);
  t.d.emplace_back(b + iP, s.dP);
  for (std::size_t j = 0; j < n_; ++j) t.d.emplace_back(b + z_first + j, s.dz[idx(j)]);
}

// Every evaluation passes here for every stage: its work values keep their storage.
void DistillationColumn::stage_properties(VecView u, std::size_t k) {
  const std::size_t b = base(k);
  const auto n = idx(n_);
  const double T = u[idx(b + iT)], P = u[idx(b + iP)];
  x_ = u.segment(idx(b + ix(0)), n);
  y_ = u.segment(idx(b + iy(0)), n);
  x_phase_ = x_.cwiseMax(0.0);
  y_phase_ = y_.cwiseMax(0.0);
  TrayProperties& p = *props_[k];
  p.liquid_enthalpy(T, P, x_phase_, scratch_);
  from_scalar(scratch_, b, ix(0), hL_[k]);
  p.vapour_enthalpy(T, P, y_phase_, scratch_);
  from_scalar(scratch_, b, iy(0), hV_[k]);
  p.liquid_molar_volume(T, P, x_phase_, vL_[k]);
  const double ML = u[idx(b + iML())];
  Value& L = L_[k];
  if (is_tray(k)) {
    // Francis weir over a crest height smoothed near zero, so that a tray that drains keeps a
    // regular Jacobian.
    const Scalar& v = vL_[k];
    const double A = spec_.tray_area_m2, c = kFrancis * spec_.weir_length_m;
    const double h = ML * v.value / A - spec_.weir_height_m;
    const double root = std::hypot(h, kWeirSmoothing);
    const double crest = 0.5 * (h + root), dcrest = 0.5 * (1.0 + h / root);
    const double Q = c * std::pow(crest, 1.5);
    L.set(Q / v.value);
    const double dL_dcrest = 1.5 * c * std::sqrt(crest) / v.value;
    const double dL_dv = dL_dcrest * dcrest * ML / A - Q / (v.value * v.value);
    L.d.emplace_back(b + iML(), dL_dcrest * dcrest * v.value / A);
    L.d.emplace_back(b + iT, dL_dv * v.dT);
    L.d.emplace_back(b + iP, dL_dv * v.dP);
    for (std::size_t j = 0; j < n_; ++j) L.d.emplace_back(b + ix(j), dL_dv * v.dz[idx(j)]);
    yin_ = u.segment(idx(base(k + 1) + iy(0)), n);
    p.murphree(T, P, x_, y_, yin_, spec_.murphree_efficiency, u[idx(b + is())], rows_[k]);
    if (holds_free_water(k)) free_water_properties(u, k);
  } else {
    L.set(spec_.reboiler_outflow_per_s * ML);
    L.d.emplace_back(b + iML(), spec_.reboiler_outflow_per_s);
    p.murphree(T, P, x_, y_, y_, 1.0, 0.0, rows_[k]);
  }
}

void DistillationColumn::drum_equations(VecView u, UnitEquations& eq, VecRef held) {
  const auto at = [&](std::size_t k) { return u[idx(k)]; };
  const double MD = at(n_), kD = spec_.drum_outflow_per_s;
  const std::size_t b0 = base(0);
  const double V0 = at(b0 + iV());
  const double a = eq.rate();
  double sum = -1.0;
  for (std::size_t i = 0; i < n_; ++i) {
    const double x = at(i), y0 = at(b0 + iy(i));
    held[idx(i)] = MD * x;
    if (eq.reads_holdup_derivatives()) dN_.assign({{i, MD}, {n_, x}});
    eq.residual(i, (eq.accumulation(i, MD * x, dN_) + kD * MD * x - V0 * y0) / fs_);
    eq.add(i, i, (a + kD) * MD / fs_);
    eq.add(i, n_, (a + kD) * x / fs_);
    eq.add(i, b0 + iV(), -y0 / fs_);
    eq.add(i, b0 + iy(i), -V0 / fs_);
    sum += x;
    eq.add(n_, i, 1.0);
  }
  eq.residual(n_, sum);
}

// What a stage's rows read of its neighbours: the liquid from above (the reflux onto tray 1), the
// vapour from below (none under the reboiler), the feed on the feed tray.
struct DistillationColumn::Neighbours {
  std::size_t b = 0, hb = 0;  // the stage's first unknown and first holdup
  Value reflux;               // onto tray 1
  const Value* Lin = nullptr;
  const Value* hLin = nullptr;
  std::size_t xin_first = 0;  // the entering liquid's mole fractions
  bool below = false;
  std::size_t bb = 0;  // the first unknown of the stage below
  double Vb = 0.0;     // the vapour rising from it
  bool tray = false, fed = false;
  // What of the liquid from above and of the vapour from below reaches the stage (the rest is
  // drawn off).
  double liquid_pass = 1.0, vapour_pass = 1.0;
};

DistillationColumn::Neighbours DistillationColumn::neighbours(VecView u, std::size_t k) const {
  Neighbours s;
  const std::size_t N = static_cast<std::size_t>(spec_.trays);
  s.b = base(k);
  s.hb = n_ + k * (n_ + 1);
  s.tray = is_tray(k);
  s.fed = s.tray && k + 1 == static_cast<std::size_t>(spec_.feed_tray);
  const double rf = spec_.reflux_ratio / (1.0 + spec_.reflux_ratio);
  if (k == 0) {
    s.reflux.set(rf * spec_.drum_outflow_per_s * u[idx(n_)]);
    s.reflux.d.emplace_back(n_, rf * spec_.drum_outflow_per_s);
  }
  s.xin_first = k == 0 ? 0 : base(k - 1) + ix(0);
  s.below = k < N;
  s.bb = s.below ? base(k + 1) : 0;
  s.Vb = s.below ? u[idx(s.bb + iV())] : 0.0;
  if (k > 0) s.liquid_pass = 1.0 - spec_.side.drawn(k - 1, false);
  if (k + 1 < N) s.vapour_pass = 1.0 - spec_.side.drawn(k + 1, true);
  return s;
}

void DistillationColumn::stage_equations(VecView u, std::size_t k, UnitEquations& eq, VecRef held) {
  Neighbours s = neighbours(u, k);
  s.Lin = k == 0 ? &s.reflux : &L_[k - 1];
  s.hLin = k == 0 ? &hD_ : &hL_[k - 1];
  component_balances(u, k, s, eq, held);
  energy_balance(u, k, s, eq, held);
  murphree_rows(k, s, eq);
  summation_rows(u, s.b, eq);
  vapour_flow_row(u, k, eq);
  if (s.tray) phase_fraction_row(u, k, eq);
  if (holds_free_water(k)) free_water_rows(u, k, eq);
}

void DistillationColumn::add_terms(UnitEquations& eq, std::size_t row, const Value& t, double factor) const {
  for (const auto& [c, v] : t.d) eq.add(row, c, factor * v);
}

// Component balances: accumulation of the liquid's holdup = in (liquid from above, vapour from
// below, the feed) - out.
void DistillationColumn::component_balances(VecView u, std::size_t k, const Neighbours& s, UnitEquations& eq,
                                            VecRef held) {
  const auto at = [&](std::size_t c) { return u[idx(c)]; };
  const std::size_t b = s.b, hb = s.hb, bb = s.bb, xin_first = s.xin_first;
  const double ML = at(b + iML()), V = at(b + iV()), Vb = s.Vb, a = eq.rate();
  const Value& L = L_[k];
  const Value& Lin = *s.Lin;
  const bool below = s.below;
  const double lp = s.liquid_pass, vp = s.vapour_pass;
  const auto terms = [&](std::size_t row, const Value& t, double factor) { add_terms(eq, row, t, factor); };
  for (std::size_t i = 0; i < n_; ++i) {
    const std::size_t row = b + i;
    const double x = at(b + ix(i)), y = at(b + iy(i)), xin = at(xin_first + i);
    // Free water holds the water of a tray whose liquid stands with it.
    const bool free_water = holds_free_water(k) && i == water_;
    double N = ML * x;
    if (free_water) {
      N = free_water_holdup(u, k, dN_);
      eq.add(row, iMW(k), a / fs_);
      eq.add(row, b + ix(i), L.value / fs_);
    } else {
      if (eq.reads_holdup_derivatives()) dN_.assign({{b + iML(), x}, {b + ix(i), ML}});
      eq.add(row, b + iML(), a * x / fs_);
      eq.add(row, b + ix(i), (a * ML + L.value) / fs_);
    }
    held[idx(hb + i)] = N;
    double r = eq.accumulation(hb + i, N, dN_) + L.value * x + V * y - lp * Lin.value * xin;
    if (free_water) r += free_water_outflow(u, k, row, eq, 1.0 / fs_);
    terms(row, L, x / fs_);
    eq.add(row, b + iy(i), V / fs_);
    eq.add(row, b + iV(), y / fs_);
    terms(row, Lin, -lp * xin / fs_);
    eq.add(row, xin_first + i, -lp * Lin.value / fs_);
    if (below) {
      const double yb = at(bb + iy(i));
      r -= vp * Vb * yb;
      eq.add(row, bb + iV(), -vp * yb / fs_);
      eq.add(row, bb + iy(i), -vp * Vb / fs_);
    }
    for (const std::size_t f : feeds_on_[k]) {
      const Stream& feed = inlet(f);
      r -= feed.flow.value * feed.z[i].value;
      eq.add(row, feed.flow.d, -feed.z[i].value / fs_);
      eq.add(row, feed.z[i].d, -feed.flow.value / fs_);
    }
    eq.residual(row, r / fs_);
  }
}

// Energy balance (the liquid's enthalpy holdup; the reboiler's duty).
void DistillationColumn::energy_balance(VecView u, std::size_t k, const Neighbours& s, UnitEquations& eq,
                                        VecRef held) {
  const auto at = [&](std::size_t c) { return u[idx(c)]; };
  const std::size_t b = s.b, hb = s.hb, bb = s.bb;
  const double ML = at(b + iML()), V = at(b + iV()), Vb = s.Vb, a = eq.rate();
  const Value& L = L_[k];
  const Value& hL = hL_[k];
  const Value& hV = hV_[k];
  const Value& Lin = *s.Lin;
  const Value& hLin = *s.hLin;
  const bool below = s.below, tray = s.tray;
  const double lp = s.liquid_pass, vp = s.vapour_pass;
  const auto terms = [&](std::size_t row, const Value& t, double factor) { add_terms(eq, row, t, factor); };
  const std::size_t row = b + n_;
  dU_.set(ML * hL.value);
  if (eq.reads_holdup_derivatives()) {
    dU_.d.emplace_back(b + iML(), hL.value);
    dU_.add_derivatives(hL, ML);
  }
  // The free water's enthalpy: held and drawn off.
  const double out_W = holds_free_water(k) ? free_water_enthalpy_terms(u, k, row, eq, dU_) : 0.0;
  const double U = dU_.value;
  held[idx(hb + n_)] = U;
  double r = eq.accumulation(hb + n_, U, dU_.d) + L.value * hL.value + V * hV.value - lp * Lin.value * hLin.value + out_W;
  eq.add(row, b + iML(), a * hL.value / es_);
  terms(row, hL, (a * ML + L.value) / es_);
  terms(row, L, hL.value / es_);
  eq.add(row, b + iV(), hV.value / es_);
  terms(row, hV, V / es_);
  terms(row, Lin, -lp * hLin.value / es_);
  terms(row, hLin, -lp * Lin.value / es_);
  if (below) {
    r -= vp * Vb * hV_[k + 1].value;
    eq.add(row, bb + iV(), -vp * hV_[k + 1].value / es_);
    terms(row, hV_[k + 1], -vp * Vb / es_);
  }
  for (const std::size_t f : feeds_on_[k]) {
    const Stream& feed = inlet(f);
    r -= feed.flow.value * feed.h.value;
    eq.add(row, feed.flow.d, -feed.h.value / es_);
    eq.add(row, feed.h.d, -feed.flow.value / es_);
  }
  if (!tray) r -= duty_GJ_per_s_;
  eq.residual(row, r / es_);
}

// Murphree (reboiler: equilibrium) rows.
void DistillationColumn::murphree_rows(std::size_t k, const Neighbours& s, UnitEquations& eq) {
  const std::size_t b = s.b, bb = s.bb;
  const bool tray = s.tray;
  const MurphreeRows& m = rows_[k];
  for (std::size_t i = 0; i < n_; ++i) {
    // On a tray with free water, water's row keeps it out of the liquid (free_water_rows).
    if (tray && holds_free_water(k) && i == water_) continue;
    const std::size_t row = b + n_ + 1 + i;
    const auto q = idx(i);
    eq.residual(row, m.r[q]);
    eq.add(row, b + iT, m.dT[q]);
    eq.add(row, b + iP, m.dP[q]);
    for (std::size_t j = 0; j < n_; ++j) {
      const auto c = idx(j);
      eq.add(row, b + ix(j), m.dx(q, c));
      eq.add(row, b + iy(j), m.dy(q, c));
      if (tray) eq.add(row, bb + iy(j), m.dyin(q, c));
    }
    if (tray) eq.add(row, b + is(), m.ds[q]);
  }
}

void DistillationColumn::summation_rows(VecView u, std::size_t b, UnitEquations& eq) {
  const auto at = [&](std::size_t c) { return u[idx(c)]; };
  double sx = -1.0, sy = -1.0;
  for (std::size_t j = 0; j < n_; ++j) {
    sx += at(b + ix(j));
    sy += at(b + iy(j));
    eq.add(b + 2 * n_ + 1, b + ix(j), 1.0);
    eq.add(b + 2 * n_ + 2, b + iy(j), 1.0);
  }
  eq.residual(b + 2 * n_ + 1, sx);
  eq.residual(b + 2 * n_ + 2, sy);
}

// Vapour flow by the pressure difference to the stage above less the liquid head on it.
void DistillationColumn::vapour_flow_row(VecView u, std::size_t k, UnitEquations& eq) {
  const auto at = [&](std::size_t c) { return u[idx(c)]; };
  const std::size_t b = base(k);
  const double V = at(b + iV());
  const std::size_t row = b + 2 * n_ + 3;
  const double cV = spec_.vapour_flow_coefficient, kh = spec_.liquid_head_bar_per_kmol;
  double P_above = spec_.condenser_pressure_bar, head = 0.0;
  if (k > 0) {
    P_above = at(base(k - 1) + iP);
    head = kh * at(base(k - 1) + iML());
    eq.add(row, base(k - 1) + iP, cV / fs_);
    eq.add(row, base(k - 1) + iML(), cV * kh / fs_);
  }
  eq.residual(row, (V - cV * (at(b + iP) - P_above - head)) / fs_);
  eq.add(row, b + iV(), 1.0 / fs_);
  eq.add(row, b + iP, -cV / fs_);
}

// Trays: the phase-fraction product (V / F) s = 0, through SPPHASEF's 1 - a b. Where the relations
// switch at roots, the factor that the tray's phase state keeps away from zero enters as one, so
// that the row holds the other at zero: s = 0 while the tray has vapour, V = 0 while it has none.
void DistillationColumn::phase_fraction_row(VecView u, std::size_t k, UnitEquations& eq) {
  const auto at = [&](std::size_t c) { return u[idx(c)]; };
  const std::size_t b = base(k);
  const std::size_t row = b + 2 * n_ + 4;
  double fraction = at(b + iV()) / fs_, s = at(b + is());
  if (switched_) (vapourless_[k] ? s : fraction) = 1.0;
  double r = 0.0, dr_da = 0.0, dr_db = 0.0;
  phase_[k]->evaluate(fraction, s, r, dr_da, dr_db);
  if (switched_) (vapourless_[k] ? dr_db : dr_da) = 0.0;  // the factor held at one is no unknown
  eq.residual(row, 1.0 - r);
  eq.add(row, b + iV(), -dr_da / fs_);
  eq.add(row, b + is(), -dr_db);
}

void DistillationColumn::evaluate(VecView u, UnitEquations& eq, VecRef held) {
  const Vec xD = mole_fractions(u, 0);
  drum_liquid_->enthalpy(spec_.reflux_T_C, spec_.condenser_pressure_bar, xD, hD_scalar_);
  hD_.set(hD_scalar_.value);
  for (std::size_t j = 0; j < n_; ++j) hD_.d.emplace_back(j, hD_scalar_.dz[idx(j)]);
  for (std::size_t k = 0; k < stages(); ++k) stage_properties(u, k);
  drum_equations(u, eq, held);
  for (std::size_t k = 0; k < stages(); ++k) stage_equations(u, k, eq, held);
  write_outlets(u, eq);
}

std::unique_ptr<UnitOperation> make_distillation_column(const std::string& id, const ColumnSpec& spec,
                                                        const std::vector<std::string>& components,
                                                        PropertyProvider& provider) {
  return std::make_unique<DistillationColumn>(id, spec, components, provider);
}

}  // namespace lpsim
