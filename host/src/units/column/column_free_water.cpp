// Free water on the column's trays. On a tray that may hold it, water stays out of the
// hydrocarbon liquid (its liquid mole fraction is held at zero); the tray's water is its
// free-water holdup MW, the last unknown of its tray, drawn off at W = k_W MW into the outlet
// "water". Whether free water stands is decided by the equations, as in the free-water drum: MW
// and the vapour's undersaturation in water, q = -r of the relation y_w = (1 - E) yin_w + E K_w
// (free_water_tray.h), are complementary (both non-negative, one of them zero), stated as one
// smooth Fischer-Burmeister row, so free water appears and vanishes as the state moves.
#include <algorithm>
#include <cmath>

#include "units/column/column.h"

namespace lpsim {

namespace {

// The free-water holdup that counts as much as the vapour's full undersaturation in the
// complementarity row [kmol].
constexpr double kFreeWaterScale_kmol = 1.0;
// Smooths the Fischer-Burmeister row where both of its arguments vanish.
constexpr double kSmoothing = 1e-12;

}  // namespace

void DistillationColumn::free_water_unknowns(std::vector<Quantity>& q) const {
  for (std::size_t k = 0; k < stages(); ++k) {
    if (!holds_free_water(k)) continue;
    // No holdup depends on the liquid's water, held at zero.
    q[base(k) + ix(water_)].differential = false;
  }
}

void DistillationColumn::guess_free_water(Vec& u) const {
  for (std::size_t k = 0; k < stages(); ++k) {
    if (!holds_free_water(k)) continue;
    auto x = u.segment(idx(base(k) + ix(0)), idx(n_));
    x[idx(water_)] = 0.0;
    x /= x.sum();
    u[idx(iMW(k))] = 0.0;
  }
}

double DistillationColumn::free_water_share(VecView u, std::size_t k) const {
  const double W = spec_.free_water.outflow_per_s * std::max(u[idx(iMW(k))], 0.0);
  const double total = L_[k].value + u[idx(base(k) + iV())] + W;
  return total > 0.0 ? W / total : 0.0;
}

void DistillationColumn::free_water_properties(VecView u, std::size_t k) {
  const std::size_t j = free_water_[k], b = base(k);
  const double T = u[idx(b + iT)], P = u[idx(b + iP)];
  const Vec y = u.segment(idx(b + iy(0)), idx(n_));
  const Vec yin = u.segment(idx(base(k + 1) + iy(0)), idx(n_));
  FreeWaterTrayProperties& p = *free_water_props_[j];
  p.free_water_murphree(T, P, y, yin, spec_.murphree_efficiency, free_water_rows_[j]);
  p.free_water_enthalpy(T, P, hW_[j]);
}

double DistillationColumn::free_water_holdup(VecView u, std::size_t k, Derivatives& dN) const {
  dN.assign({{iMW(k), 1.0}});
  return u[idx(iMW(k))];
}

double DistillationColumn::free_water_outflow(VecView u, std::size_t k, std::size_t row, UnitEquations& eq,
                                              double scale) const {
  const double kW = spec_.free_water.outflow_per_s;
  eq.add(row, iMW(k), kW * scale);
  return kW * u[idx(iMW(k))];
}

// Adds the free water's enthalpy to the tray's holdup U; returns the enthalpy drawn off with it.
double DistillationColumn::free_water_enthalpy_terms(VecView u, std::size_t k, std::size_t row, UnitEquations& eq,
                                                     Value& U) const {
  const std::size_t b = base(k), m = iMW(k);
  const Scalar& h = hW_[free_water_[k]];
  const double MW = u[idx(m)], kW = spec_.free_water.outflow_per_s, W = kW * MW, a = eq.rate();
  U.value += MW * h.value;
  if (eq.reads_holdup_derivatives()) {
    U.d.emplace_back(m, h.value);
    U.d.emplace_back(b + iT, MW * h.dT);
    U.d.emplace_back(b + iP, MW * h.dP);
  }
  eq.add(row, m, (a + kW) * h.value / es_);
  eq.add(row, b + iT, (a * MW + W) * h.dT / es_);
  eq.add(row, b + iP, (a * MW + W) * h.dP / es_);
  return W * h.value;
}

// Water out of the hydrocarbon liquid (in place of its Murphree row), and the complementarity
// of the free water with the vapour's undersaturation (the free-water holdup's row).
void DistillationColumn::free_water_rows(VecView u, std::size_t k, UnitEquations& eq) {
  const std::size_t b = base(k), w = water_, m = iMW(k);
  const std::size_t row_w = b + n_ + 1 + w;
  eq.residual(row_w, u[idx(b + ix(w))]);
  eq.add(row_w, b + ix(w), 1.0);
  const FreeWaterRow& f = free_water_rows_[free_water_[k]];
  const double p = u[idx(m)] / kFreeWaterScale_kmol, q = -f.r;
  const double s = std::sqrt(p * p + q * q + kSmoothing * kSmoothing);
  const double dp = 1.0 - p / s, dq = 1.0 - q / s;
  eq.residual(m, p + q - s);
  eq.add(m, m, dp / kFreeWaterScale_kmol);
  eq.add(m, b + iT, -dq * f.dT);
  eq.add(m, b + iP, -dq * f.dP);
  for (std::size_t j = 0; j < n_; ++j) eq.add(m, b + iy(j), -dq * f.dy[idx(j)]);
  eq.add(m, base(k + 1) + iy(w), -dq * f.dyin);
}

// The free water of all trays, mixed: pure water at the mixed enthalpy, at the pressure of the
// highest tray that may hold it.
void DistillationColumn::write_free_water_outlet(VecView u, UnitEquations& eq) {
  if (free_water_props_.empty()) return;
  Stream& s = outlet(2 + spec_.side.draws.size());
  const double kW = spec_.free_water.outflow_per_s;
  const std::size_t top = static_cast<std::size_t>(spec_.free_water.trays.front() - 1);
  double W = 0.0, H = 0.0;
  s.flow.set(0.0);
  for (std::size_t k = 0; k < stages(); ++k) {
    if (!holds_free_water(k)) continue;
    const double MW = u[idx(iMW(k))];
    W += kW * MW;
    H += kW * MW * hW_[free_water_[k]].value;
    s.flow.d.emplace_back(eq.column(iMW(k)), kW);
  }
  s.flow.value = W;
  s.z.resize(n_);
  for (std::size_t j = 0; j < n_; ++j) s.z[j].set(j == water_ ? 1.0 : 0.0);
  s.P.set(u[idx(base(top) + iP)], {{eq.column(base(top) + iP), 1.0}});
  // Without free water anywhere the enthalpy is the top tray's free water's.
  constexpr double kNoFlow = 1e-12;
  if (!(W > kNoFlow)) {
    const Scalar& h = hW_[free_water_[top]];
    s.h.set(h.value, {{eq.column(base(top) + iT), h.dT}, {eq.column(base(top) + iP), h.dP}});
    return;
  }
  const double h = H / W;
  s.h.set(h);
  for (std::size_t k = 0; k < stages(); ++k) {
    if (!holds_free_water(k)) continue;
    const double Wk = kW * u[idx(iMW(k))];
    const Scalar& hk = hW_[free_water_[k]];
    s.h.d.emplace_back(eq.column(iMW(k)), kW * (hk.value - h) / W);
    s.h.d.emplace_back(eq.column(base(k) + iT), Wk * hk.dT / W);
    s.h.d.emplace_back(eq.column(base(k) + iP), Wk * hk.dP / W);
  }
}

}  // namespace lpsim
