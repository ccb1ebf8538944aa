/*
 * Builds the rows from scalar module calls that each see a single component, so row k depends on
 * the compositions through component k alone.
 */
#include "properties/local/local_murphree.h"

namespace lpsim {

void size_murphree_rows(MurphreeRows& out, Eigen::Index n) {
  out.r.resize(n);
  out.dT.resize(n);
  out.dP.resize(n);
  out.ds.resize(n);
  // Zeroed, not just resized: the row loop writes only the diagonals, so a reused out would keep
  // stale off-diagonal entries.
  out.dy.setZero(n, n);
  out.dx.setZero(n, n);
  out.dyin.setZero(n, n);
}

void local_murphree_rows(LocalMurphreeBinding& mb, LocalContext& p, double dataset, double T, double P, const Vec& x,
                         const Vec& y, const Vec& yin, double E, double s, MurphreeRows& out) {
  const auto n = x.size();
  size_murphree_rows(out, n);
  PackedCall& c = mb.call;
  // These inputs are the same for every component and stay in the packed call across the loop.
  c.set(mb.T, T);
  c.set(mb.P, P);
  c.set(mb.E, E);
  c.set(mb.s, s);
  c.set(mb.dataset, dataset);
  for (Eigen::Index k = 0; k < n; ++k) {
    c.set(mb.y, y[k]);
    c.set(mb.x, x[k]);
    c.set(mb.yin, yin[k]);
    c.set_text(mb.id, p.ids[static_cast<std::size_t>(k)]);
    call_for_derivatives(mb, p.host_record, p.sink, p.tally().counters, nullptr);
    out.r[k] = c.get(mb.r);
    out.dy(k, k) = c.d(mb.r, mb.y);
    out.dx(k, k) = c.d(mb.r, mb.x);
    out.dyin(k, k) = c.d(mb.r, mb.yin);
    out.ds[k] = c.d(mb.r, mb.s);
    out.dT[k] = c.d(mb.r, mb.T);
    out.dP[k] = c.d(mb.r, mb.P);
  }
}

}  // namespace lpsim
