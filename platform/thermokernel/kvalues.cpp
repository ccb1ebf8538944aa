// K-values with exact derivatives from Dual seeds for a single liquid; for a split liquid the
// liquid side is differentiated by central differences of the converged split (the vapour side
// stays exact).
#include "thermokernel/kvalues.h"

#include <algorithm>
#include <cmath>

#include "equilsolve/liquid_fugacity.h"
#include "thermomodels/dual.h"
#include "thermomodels/phase_models.h"

namespace thermo {
namespace {

enum Seed { kSeedT = -2, kSeedP = -1 };  // 0..n-1: a mole fraction

// ln phi of one phase with the scaling x/sum(x) inside, seeded along one direction.
std::vector<Dual> seeded_ln_phi(const KValueRequest& rq, Phase phase, std::span<const double> given, int seed) {
  const int n = rq.set->n;
  std::vector<Dual> x(n);
  Dual sum = 0.0;
  for (int i = 0; i < n; ++i) {
    x[i] = given[i] > 0.0 ? Dual(given[i], i == seed ? 1.0 : 0.0) : Dual(0.0);
    sum += x[i];
  }
  for (Dual& v : x) v /= sum;
  const Dual T(rq.T_K, seed == kSeedT ? 1.0 : 0.0), P(rq.P_Pa, seed == kSeedP ? 1.0 : 0.0);
  return ln_fugacity_coefficients<Dual>(*rq.set, rq.method, phase, T, P, x);
}

// A host's equation solver may pass slightly negative fractions on its way: they count as 0
// (with a zero derivative); the rest must be finite with a positive sum.
bool positive_sum(std::span<const double> v, int n) {
  if (static_cast<int>(v.size()) < n) return false;
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
    s += std::max(v[i], 0.0);
  }
  return s > 0.0;
}

std::vector<double> scaled(std::span<const double> v, int n) {
  std::vector<double> out(n);
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += out[i] = std::max(v[i], 0.0);
  for (double& e : out) e /= s;
  return out;
}

// ln phi_eff of the (possibly split) liquid at T, P and the given composition.
bool split_liquid(const KValueRequest& rq, double T, double P, std::span<const double> x_given,
                  std::vector<double>& ln_phi, bool& split) {
  SplitOptions tight;
  tight.tolerance = 1e-13;
  const LiquidFugacity f = liquid_fugacity(*rq.set, rq.method, T, P, scaled(x_given, rq.set->n), true, tight);
  split = f.split_code == kSplit;
  ln_phi = f.ln_phi_eff;
  return f.split_code == kSplit || f.split_code == kNoSplit;
}

}  // namespace

bool kvalues(const KValueRequest& rq, bool with_derivatives, KValueResult& out) {
  const int n = rq.set->n;
  if (!positive_sum(rq.x, n) || !positive_sum(rq.y, n)) return false;
  // Values (and the T derivative of both sides) from one seeded pass each.
  std::vector<Dual> lv = seeded_ln_phi(rq, Phase::vapour, rq.y, kSeedT);
  std::vector<double> ll(n), ll_T(n);
  bool split = false;
  if (rq.three_phase) {
    if (!split_liquid(rq, rq.T_K, rq.P_Pa, rq.x, ll, split)) return false;
  }
  if (!split) {
    const std::vector<Dual> l = seeded_ln_phi(rq, Phase::liquid, rq.x, kSeedT);
    for (int i = 0; i < n; ++i) {
      ll[i] = l[i].v;
      ll_T[i] = l[i].d;
    }
  }
  out.split = split;
  out.K.resize(n);
  for (int i = 0; i < n; ++i) {
    out.K[i] = std::exp(ll[i] - lv[i].v);
    if (!std::isfinite(out.K[i])) return false;
  }
  if (!with_derivatives) return true;

  const int cols = 2 * n + 2;
  out.D.assign(static_cast<size_t>(n) * cols, 0.0);
  auto column = [&](int c) { return out.D.data() + static_cast<size_t>(c) * n; };
  // Liquid-side derivative of ln phi_L along each direction: Dual seeds, or differences of the split.
  auto liquid_column = [&](int seed, std::vector<double>& d) {
    d.assign(n, 0.0);
    if (!split) {
      if (seed == kSeedT) {
        d = ll_T;
        return true;
      }
      const std::vector<Dual> l = seeded_ln_phi(rq, Phase::liquid, rq.x, seed);
      for (int i = 0; i < n; ++i) d[i] = l[i].d;
      return true;
    }
    const double h = seed == kSeedT ? 1e-3 : seed == kSeedP ? 1e-5 * rq.P_Pa : 1e-6;
    std::vector<double> up, dn, xu(rq.x.begin(), rq.x.begin() + n), xd = xu;
    double Tu = rq.T_K, Td = rq.T_K, Pu = rq.P_Pa, Pd = rq.P_Pa;
    if (seed == kSeedT) { Tu += h; Td -= h; }
    if (seed == kSeedP) { Pu += h; Pd -= h; }
    if (seed >= 0) { xu[seed] += h; xd[seed] = std::max(xd[seed] - h, 0.0); }
    const double width = seed >= 0 ? xu[seed] - xd[seed] : 2 * h;
    bool s1 = false, s2 = false;
    if (!split_liquid(rq, Tu, Pu, xu, up, s1) || !split_liquid(rq, Td, Pd, xd, dn, s2)) return false;
    for (int i = 0; i < n; ++i) d[i] = (up[i] - dn[i]) / width;
    return true;
  };
  for (int c = 0; c < cols; ++c) {
    std::vector<double> dl(n, 0.0), dv(n, 0.0);
    if (c == 0) {
      if (!liquid_column(kSeedT, dl)) return false;
      for (int i = 0; i < n; ++i) dv[i] = lv[i].d;
    } else if (c == 1) {
      if (!liquid_column(kSeedP, dl)) return false;
      const std::vector<Dual> v = seeded_ln_phi(rq, Phase::vapour, rq.y, kSeedP);
      for (int i = 0; i < n; ++i) dv[i] = v[i].d;
    } else if (c < n + 2) {
      if (!liquid_column(c - 2, dl)) return false;
    } else {
      const std::vector<Dual> v = seeded_ln_phi(rq, Phase::vapour, rq.y, c - n - 2);
      for (int i = 0; i < n; ++i) dv[i] = v[i].d;
    }
    double* col = column(c);
    for (int i = 0; i < n; ++i) col[i] = out.K[i] * (dl[i] - dv[i]);
  }
  return true;
}

}  // namespace thermo
