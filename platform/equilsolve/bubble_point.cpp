// Bubble pressure: at each P the vapour composition is settled by successive substitution, then
// ln P is moved by a secant step on ln(sum) (the first step P <- P sum is exact for Raoult).
#include "equilsolve/bubble_point.h"

#include <algorithm>
#include <cmath>

namespace thermo {
namespace {

// sum_i exp(ln f_i/P - ln phi_V,i) with y settled at this P; false when the liquid fails.
bool vapour_sum(double P, std::vector<double>& y, const LiquidFugacityFunction& liquid,
                const VapourLnPhiFunction& vapour, double tol, double& sum) {
  std::vector<double> lnf, lnphi;
  if (!liquid(P, lnf)) return false;
  const size_t n = y.size();
  for (int inner = 0; inner < 50; ++inner) {
    vapour(P, y, lnphi);
    std::vector<double> t(n, 0.0);
    sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
      t[i] = std::isfinite(lnf[i]) ? std::exp(lnf[i] - lnphi[i]) : 0.0;
      sum += t[i];
    }
    if (!(sum > 0.0) || !std::isfinite(sum)) return false;
    double change = 0.0;
    for (size_t i = 0; i < n; ++i) {
      const double yi = t[i] / sum;
      change = std::max(change, std::fabs(yi - y[i]));
      y[i] = yi;
    }
    if (change < tol) break;
  }
  return true;
}

}  // namespace

BubbleResult bubble_pressure(double P0, std::span<const double> y0, const LiquidFugacityFunction& liquid,
                             const VapourLnPhiFunction& vapour, const TrivialTest& trivial,
                             const BubbleOptions& opt) {
  BubbleResult r;
  if (!(P0 > 0.0) || !std::isfinite(P0) || y0.empty()) return r;
  r.y.assign(y0.begin(), y0.end());
  double lnP = std::log(P0), sum = 0.0;
  double prev_lnP = 0.0, prev_g = 0.0;
  bool have_prev = false;
  r.status = kBubbleNotConverged;
  for (int it = 0; it < opt.max_iterations; ++it) {
    r.iterations = it + 1;
    const double P = std::exp(lnP);
    if (P < opt.P_min_Pa || P > opt.P_max_Pa || !vapour_sum(P, r.y, liquid, vapour, opt.tolerance, sum)) break;
    const double g = std::log(sum);
    r.P_Pa = P;
    if (std::fabs(g) < opt.tolerance) {
      r.status = kBubbleConverged;
      break;
    }
    // Secant on g(ln P); fall back to the Raoult step when the slope is unusable.
    double step = g;  // P <- P sum
    if (have_prev && lnP != prev_lnP) {
      const double slope = (g - prev_g) / (lnP - prev_lnP);
      if (slope < -1e-3) step = -g / slope;
    }
    step = std::clamp(step, -1.0, 1.0);
    prev_lnP = lnP;
    prev_g = g;
    have_prev = true;
    lnP += step;
    if (it + 1 == opt.max_iterations && std::fabs(g) < 1e-4) r.status = kBubbleLoose;
  }
  if ((r.status == kBubbleConverged || r.status == kBubbleLoose) && trivial && trivial(r.P_Pa, r.y))
    r.status = kBubbleTrivial;
  return r;
}

}  // namespace thermo
