// Bubble pressure by simultaneous substitution: at each step the terms t_i = f_i/(phi_V,i P)
// give the sum S and the next vapour y = t/S, and ln P moves by a secant step on ln S (the first
// step, P <- P S, is exact for Raoult's law). Settling y fully at a pressure above the bubble
// point would draw the vapour onto the liquid (the trivial solution), so y and P move together.
#include "equilsolve/bubble_point.h"

#include <algorithm>
#include <cmath>

namespace thermo {
namespace {

// One substitution at P: the sum of the terms and the largest change of y; false when the
// liquid fails or the sum is not a positive number.
bool substitute(double P, std::vector<double>& y, const LiquidFugacityFunction& liquid,
                const VapourLnPhiFunction& vapour, double& sum, double& change) {
  std::vector<double> lnf, lnphi;
  if (!liquid(P, lnf)) return false;
  vapour(P, y, lnphi);
  const size_t n = y.size();
  std::vector<double> t(n, 0.0);
  sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    t[i] = std::isfinite(lnf[i]) ? std::exp(lnf[i] - lnphi[i]) : 0.0;
    sum += t[i];
  }
  if (!(sum > 0.0) || !std::isfinite(sum)) return false;
  change = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double yi = t[i] / sum;
    change = std::max(change, std::fabs(yi - y[i]));
    y[i] = yi;
  }
  return true;
}

BubbleResult one_attempt(double P0, std::span<const double> y0, const LiquidFugacityFunction& liquid,
                         const VapourLnPhiFunction& vapour, const TrivialTest& trivial, const BubbleOptions& opt) {
  BubbleResult r;
  if (!(P0 > 0.0) || !std::isfinite(P0) || y0.empty()) return r;
  r.y.assign(y0.begin(), y0.end());
  double lnP = std::log(P0), prev_lnP = 0.0, prev_g = 0.0;
  bool have_prev = false;
  r.status = kBubbleNotConverged;
  for (int it = 0; it < opt.max_iterations; ++it) {
    r.iterations = it + 1;
    const double P = std::exp(lnP);
    double sum = 0.0, change = 0.0;
    if (P < opt.P_min_Pa || P > opt.P_max_Pa || !substitute(P, r.y, liquid, vapour, sum, change)) break;
    const double g = std::log(sum);
    r.P_Pa = P;
    if (std::fabs(g) < opt.tolerance && change < opt.tolerance) {
      r.status = kBubbleConverged;
      break;
    }
    if (it + 1 == opt.max_iterations && std::fabs(g) < 1e-4 && change < 1e-4) r.status = kBubbleLoose;
    // Secant on g(ln P); the Raoult step where the slope is unusable.
    double step = g;
    if (have_prev && lnP != prev_lnP) {
      const double slope = (g - prev_g) / (lnP - prev_lnP);
      if (slope < -0.05) step = -g / slope;
    }
    prev_lnP = lnP;
    prev_g = g;
    have_prev = true;
    lnP += std::clamp(step, -0.5, 0.5);
  }
  if ((r.status == kBubbleConverged || r.status == kBubbleLoose) && trivial && trivial(r.P_Pa, r.y))
    r.status = kBubbleTrivial;
  return r;
}

}  // namespace

// A start above the bubble point can end on the trivial solution; starts further below, where
// the vapour is plainly a phase of its own, climb to the bubble point instead.
BubbleResult bubble_pressure(double P0, std::span<const double> y0, const LiquidFugacityFunction& liquid,
                             const VapourLnPhiFunction& vapour, const TrivialTest& trivial,
                             const BubbleOptions& opt) {
  BubbleResult r;
  int used = 0;
  for (double factor : {1.0, 0.5, 0.2, 0.05}) {
    r = one_attempt(P0 * factor, y0, liquid, vapour, trivial, opt);
    used += r.iterations;
    if (r.status == kBubbleConverged || r.status == kBubbleLoose || r.status == kBubbleBadInput) break;
  }
  r.iterations = used;
  return r;
}

}  // namespace thermo
