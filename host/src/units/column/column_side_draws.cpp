// The column's side streams: which inlets enter which stage, the liquid flows the guess starts
// from; and its outlets: distillate, bottoms, the draws.
#include <algorithm>

#include "units/column/column.h"

namespace lpsim {

// Builds the lookups by stage, where stage k is tray k + 1 and the last, N, is the reboiler. Inlet
// 0 is the main feed and inlet 1 + f side feed f, so several inlets may share a tray.
void DistillationColumn::connect_side_streams() {
  const std::size_t N = static_cast<std::size_t>(spec_.trays);
  feeds_on_.assign(N + 1, {});
  feeds_on_[static_cast<std::size_t>(spec_.feed_tray - 1)].push_back(0);
  for (std::size_t f = 0; f < spec_.side.feed_trays.size(); ++f)
    feeds_on_[static_cast<std::size_t>(spec_.side.feed_trays[f] - 1)].push_back(1 + f);
  const auto w = std::find(ids_.begin(), ids_.end(), "WATER");
  water_ = w == ids_.end() ? kNone : static_cast<std::size_t>(w - ids_.begin());
  // free_water_ gives a stage its place among the free-water trays, which also indexes hW_ and
  // free_water_rows_; free_water_before_ counts those trays above a stage. With 4 trays and free
  // water on 2 and 3, they are none, 0, 1, none, none and 0, 0, 1, 2, 2, 2.
  free_water_.assign(N + 1, kNone);
  std::size_t j = 0;
  for (const int t : spec_.free_water.trays) free_water_[static_cast<std::size_t>(t - 1)] = j++;
  free_water_before_.assign(N + 2, 0);
  for (std::size_t k = 0; k <= N; ++k) free_water_before_[k + 1] = free_water_before_[k] + (holds_free_water(k) ? 1 : 0);
  // read_free_water refuses this for a case file; the check here covers a spec made in code, since
  // water_ serves as an index on free-water trays.
  if (j > 0 && water_ == kNone) throw PropertyError("trays with free water need WATER among the components of " + id());
  free_water_rows_.resize(j);
  hW_.resize(j);
}

// Total reflux onto tray 1, every feed's flow as liquid onto its tray, each liquid draw's share
// taken off; the last entry is what enters the reboiler.
std::vector<double> DistillationColumn::guessed_liquid_flows(double reflux) const {
  std::vector<double> L(stages());
  double flow = reflux;
  for (std::size_t k = 0; k < stages(); ++k) {
    for (const std::size_t f : feeds_on_[k]) flow += inlet(f).flow.value;
    // Recorded before the draw comes off, as the draws are fractions of the flow leaving the tray.
    // With reflux 0.02, a feed of 0.03 on tray 2 and half of that tray's liquid drawn, the entries
    // are 0.02, 0.05, 0.025.
    L[k] = flow;
    flow *= 1.0 - spec_.side.drawn(k, false);
  }
  return L;
}

// The order fixes the outlet numbers write_outlets uses: 0, 1, then 2 + j for draw j, and the free
// water last.
std::vector<std::string> DistillationColumn::outlet_ports() const {
  std::vector<std::string> ports = {"distillate", "bottoms"};
  for (const ColumnDraw& d : spec_.side.draws) ports.push_back(d.name);
  if (!free_water_props_.empty()) ports.emplace_back("water");
  return ports;
}

void DistillationColumn::write_outlets(VecView u, UnitEquations& eq) {
  // The distillate: the drum's outflow less the reflux, at the condenser's pressure.
  const double product = 1.0 - spec_.reflux_ratio / (1.0 + spec_.reflux_ratio), kD = spec_.drum_outflow_per_s;
  scratch_value_.set(kD * u[idx(n_)], {{n_, kD}});
  write_draw(outlet(0), eq, product, scratch_value_, 0, u, n_, hD_, n_);
  // Must follow write_draw, which takes its pressure from an unknown; it was given n_, the drum's
  // holdup, only as a placeholder, and the fixed condenser pressure replaces it.
  outlet(0).P.set(spec_.condenser_pressure_bar);
  const std::size_t N = stages() - 1;
  write_draw(outlet(1), eq, 1.0, L_[N], base(N) + ix(0), u, n_, hL_[N], base(N) + iP);
  for (std::size_t j = 0; j < spec_.side.draws.size(); ++j) {
    const ColumnDraw& d = spec_.side.draws[j];
    const std::size_t k = static_cast<std::size_t>(d.tray - 1), b = base(k);
    Stream& s = outlet(2 + j);
    if (!d.vapour) {
      write_draw(s, eq, d.fraction, L_[k], b + ix(0), u, n_, hL_[k], b + iP);
      continue;
    }
    // The vapour flow is itself an unknown, so its derivative is 1; L_[k] already carries its own
    // derivatives.
    scratch_value_.set(u[idx(b + iV())], {{b + iV(), 1.0}});
    write_draw(s, eq, d.fraction, scratch_value_, b + iy(0), u, n_, hV_[k], b + iP);
  }
  write_free_water_outlet(u, eq);
}

// Names must stay in step with the values of side_stream_report: same order, same early return
// without free water.
void DistillationColumn::side_stream_reported(std::vector<Quantity>& q) const {
  for (const ColumnDraw& d : spec_.side.draws) q.push_back({d.name + "_kmol_per_h", Kind::flow});
  if (free_water_props_.empty()) return;
  q.push_back({"free_water_kmol_per_h", Kind::flow});
  q.push_back({"free_water_trays", Kind::other});
}

void DistillationColumn::side_stream_report(VecView u, std::vector<double>& out) const {
  for (const ColumnDraw& d : spec_.side.draws) {
    const std::size_t k = static_cast<std::size_t>(d.tray - 1);
    const double F = d.vapour ? u[idx(base(k) + iV())] : L_[k].value;
    // Flows are per second inside the unit and reported per hour: 0.3 of 0.05 kmol/s is 54 kmol/h.
    out.push_back(d.fraction * F * 3600.0);
  }
  if (free_water_props_.empty()) return;
  // A tray counts as holding free water above a trace.
  constexpr double kPresent_kmol = 1e-6;
  double W = 0.0;
  int trays = 0;
  for (std::size_t k = 0; k < stages(); ++k) {
    if (!holds_free_water(k)) continue;
    const double MW = u[idx(iMW(k))];
    W += spec_.free_water.outflow_per_s * MW;
    // The smoothed complementarity row leaves a dry tray a holdup near zero rather than at zero,
    // hence the threshold. The total W still includes such traces.
    if (MW > kPresent_kmol) ++trays;
  }
  out.push_back(W * 3600.0);
  out.push_back(trays);
}

}  // namespace lpsim
