// Michelsen's tangent-plane test with successive substitution, W_i = exp(d_i - ln phi_i(w)),
// d_i = ln z_i + ln phi_i(z); a trial with sum W > 1 shows the feed unstable. The flash then
// iterates K_i = phi_A,i / phi_B,i with Rachford-Rice for the phase fraction.
#include "equilsolve/liquid_split.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace thermo {
namespace {

// Looks for a second liquid by starting a trial phase near each component present, and lets the
// trial with the largest sum W seed the two-phase flash. In the flash, K-values give the phase
// fraction, the fraction gives both compositions, and their coefficients give new K-values until
// these settle. Both stages call the same liquid model and add to one iteration count.
double sum_of(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

void normalise(std::vector<double>& v) {
  const double s = sum_of(v);
  for (double& x : v) x /= s;
}

}  // namespace

TangentPlaneTrial tangent_plane_trial(std::span<const double> z, const std::vector<double>& d, std::vector<double> w,
                                      const LnPhiFunction& ln_phi, const SplitOptions& opt, int& iterations) {
  const size_t n = z.size();
  TangentPlaneTrial t;
  std::vector<double> lp, lnW(n, 0.0);
  for (int it = 0; it < opt.max_iterations; ++it, ++iterations) {
    ln_phi(w, lp);
    double change = 0.0, sumW = 0.0;
    std::vector<double> W(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
      // Absent components keep W = 0, and their d is never used.
      if (z[i] <= 0.0) continue;
      const double l = d[i] - lp[i];
      change = std::max(change, std::fabs(l - lnW[i]));
      lnW[i] = l;
      W[i] = std::exp(l);
      sumW += W[i];
    }
    // The sum is stored before normalising, since its excess over 1 is the stability result and
    // would be lost afterwards.
    t.sumW = sumW;
    t.w = W;
    normalise(t.w);
    double distance = 0.0;
    for (size_t i = 0; i < n; ++i) distance += std::fabs(t.w[i] - z[i]);
    if (distance < 1e-7) {
      t.trivial = true;
      return t;
    }
    // The first pass compares with the zeros lnW started from, not with an earlier iterate, so it
    // cannot count as settled.
    if (it > 0 && change < opt.tolerance * 1e2) {
      t.converged = true;
      return t;
    }
    w = t.w;
  }
  return t;
}

std::vector<double> nearly_pure_start(std::span<const double> z, size_t k) {
  std::vector<double> w(z.size(), 0.0);
  // For z = 0.5 and 0.5 with k = 0, the start is 1 and 0.00005 before normalising.
  for (size_t i = 0; i < z.size(); ++i)
    if (z[i] > 0.0) w[i] = i == k ? 1.0 : 1e-4 * z[i];
  normalise(w);
  return w;
}

bool rachford_rice(std::span<const double> z, std::span<const double> K, double& beta) {
  double kmin = INFINITY, kmax = -INFINITY;
  for (size_t i = 0; i < z.size(); ++i)
    if (z[i] > 0.0) {
      kmin = std::min(kmin, K[i]);
      kmax = std::max(kmax, K[i]);
    }
  // A root between the asymptotes needs K-values on both sides of 1; otherwise all terms share one
  // sign.
  if (!(kmax > 1.0 && kmin < 1.0)) return false;
  // K = 4 and 0.25 give the bounds -1/3 and 4/3. The root may thus lie outside 0 to 1, which the
  // caller has to judge.
  double lo = 1.0 / (1.0 - kmax), hi = 1.0 / (1.0 - kmin);
  auto f = [&](double b) {
    double s = 0.0;
    for (size_t i = 0; i < z.size(); ++i)
      if (z[i] > 0.0) s += z[i] * (K[i] - 1.0) / (1.0 + b * (K[i] - 1.0));
    return s;
  };
  // f falls monotonically from +inf at lo to -inf at hi: Newton kept inside a shrinking bracket.
  double b = std::clamp(beta, lo + 1e-12 * (hi - lo), hi - 1e-12 * (hi - lo));
  for (int it = 0; it < 200; ++it) {
    const double fb = f(b);
    if (fb > 0.0) lo = b; else hi = b;
    double df = 0.0;
    for (size_t i = 0; i < z.size(); ++i)
      if (z[i] > 0.0) {
        const double q = (K[i] - 1.0) / (1.0 + b * (K[i] - 1.0));
        df -= z[i] * q * q;
      }
    double next = b - fb / df;
    // A Newton step that leaves the bracket, or is NaN, is replaced by the midpoint.
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (std::fabs(next - b) < 1e-15 * std::max(1.0, std::fabs(b))) {
      beta = next;
      return true;
    }
    b = next;
  }
  beta = b;
  return true;
}

SplitResult liquid_split(std::span<const double> z, const LnPhiFunction& ln_phi, const SplitOptions& opt,
                         const LiquidTest& is_liquid) {
  auto liquid = [&](std::span<const double> x) { return !is_liquid || is_liquid(x); };
  SplitResult r;
  const size_t n = z.size();
  size_t present = 0;
  for (double zi : z) {
    if (!std::isfinite(zi) || zi < 0.0) return r;
    if (zi > 0.0) ++present;
  }
  r.x1.assign(z.begin(), z.end());
  r.x2.assign(z.begin(), z.end());
  // A single component has no other composition to split into.
  if (present < 2) {
    r.code = kNoSplit;
    return r;
  }
  std::vector<double> lpz, d(n, 0.0);
  ln_phi(z, lpz);
  for (size_t i = 0; i < n; ++i)
    if (z[i] > 0.0) d[i] = std::log(z[i]) + lpz[i];

  // Stability: one nearly pure trial per component present.
  TangentPlaneTrial best;
  bool all_settled = true;
  for (size_t k = 0; k < n; ++k) {
    if (z[k] <= 0.0) continue;
    const TangentPlaneTrial t = tangent_plane_trial(z, d, nearly_pure_start(z, k), ln_phi, opt, r.iterations);
    all_settled = all_settled && (t.converged || t.trivial);
    // Trials that fell back onto the feed or are vapour-like say nothing about a second liquid, so
    // they cannot become the seed.
    if (!t.trivial && t.sumW > best.sumW && liquid(t.w)) best = t;
  }
  r.tm_min = best.sumW > 0.0 ? 1.0 - best.sumW : 0.0;
  // One unsettled trial might have hidden an instability, so stability is reported only when every
  // trial settled.
  if (best.w.empty() || best.sumW <= 1.0 + 1e-10) {
    r.code = all_settled ? kNoSplit : kSplitNotConverged;
    return r;
  }

  // Flash: phase B starts at the trial, phase A at the feed.
  std::vector<double> K(n, 1.0), xa(z.begin(), z.end()), xb = best.w, lpa, lpb;
  // K is phase B over phase A, so beta below is the fraction of B.
  for (size_t i = 0; i < n; ++i)
    if (z[i] > 0.0) K[i] = best.w[i] / z[i];
  double beta = 0.5;
  for (int it = 0; it < opt.max_iterations; ++it, ++r.iterations) {
    if (!rachford_rice(z, K, beta)) {
      r.code = kNoSplit;
      return r;
    }
    for (size_t i = 0; i < n; ++i) {
      // For z = 0.5 and 0.5, K = 4 and 0.25 and beta = 0.5, phase A is 0.2 and 0.8 and phase B is
      // 0.8 and 0.2.
      xa[i] = z[i] > 0.0 ? z[i] / (1.0 + beta * (K[i] - 1.0)) : 0.0;
      xb[i] = K[i] * xa[i];
    }
    normalise(xa);
    normalise(xb);
    ln_phi(xa, lpa);
    ln_phi(xb, lpb);
    double change = 0.0, spread = 0.0;
    for (size_t i = 0; i < n; ++i) {
      if (z[i] <= 0.0) continue;
      const double lnK = lpa[i] - lpb[i];
      change = std::max(change, std::fabs(lnK - std::log(K[i])));
      spread = std::max(spread, std::fabs(lnK));
      K[i] = std::exp(lnK);
    }
    if (spread < 1e-4) {  // the two liquids have become one
      r.code = kNoSplit;
      return r;
    }
    if (change < opt.tolerance) {
      // A fraction outside 0 to 1 is tolerated while iterating and refused only once the K-values
      // have settled.
      if (!(beta > 0.0 && beta < 1.0) || !liquid(xa) || !liquid(xb)) {
        r.code = kNoSplit;
        return r;
      }
      // Orders the liquids by size: beta = 0.3 makes phase A liquid 1 with beta1 = 0.7.
      const bool b_larger = beta > 0.5;
      r.beta1 = b_larger ? beta : 1.0 - beta;
      r.x1 = b_larger ? xb : xa;
      r.x2 = b_larger ? xa : xb;
      r.code = kSplit;
      return r;
    }
  }
  r.code = kSplitNotConverged;
  return r;
}

}  // namespace thermo
