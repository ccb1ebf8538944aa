// Bubble pressure by simultaneous substitution: at each step the terms t_i = f_i/(phi_V,i P)
// give the sum S and the next vapour y = t/S, and ln P moves by a secant step on ln S (the first
// step, P <- P S, is exact for Raoult's law). Settling y fully at a pressure above the bubble
// point would draw the vapour onto the liquid (the trivial solution), so y and P move together.
// Towards the mixture's critical point substitution slows down without bound (its rate tends to
// 1); where it has not converged, Newton's method on (ln y, ln P) takes over from its last
// iterate, with the Jacobian by differences of the vapour and liquid functions.
#include "equilsolve/bubble_point.h"

#include "equilsolve/dense_solve.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

// Residuals of the bubble point in u = (ln y_1 .. ln y_n, ln P): ln y_i + ln phi_V,i(y/sum y, P)
// - ln(f_i/P) for each component of the liquid, y_i itself (u_i fixed at -inf) for the others
// (their residual is 0 and their row the identity), and sum y - 1.
struct Residuals {
  std::vector<double> F, lnf;
  bool ok = false;
};

Residuals residuals(const std::vector<double>& u, const LiquidFugacityFunction& liquid, const VapourLnPhiFunction& vapour,
                    const std::vector<double>* lnf_at_P) {
  const size_t n = u.size() - 1;
  Residuals r;
  const double P = std::exp(u[n]);
  if (lnf_at_P != nullptr) {
    r.lnf = *lnf_at_P;
  } else if (!liquid(P, r.lnf)) {
    return r;
  }
  std::vector<double> y(n, 0.0), lnphi;
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) sum += (y[i] = std::isfinite(r.lnf[i]) ? std::exp(u[i]) : 0.0);
  if (!(sum > 0.0) || !std::isfinite(sum)) return r;
  std::vector<double> yn(n);
  for (size_t i = 0; i < n; ++i) yn[i] = y[i] / sum;
  vapour(P, yn, lnphi);
  r.F.assign(n + 1, 0.0);
  for (size_t i = 0; i < n; ++i)
    if (std::isfinite(r.lnf[i])) r.F[i] = u[i] + lnphi[i] - r.lnf[i];
  r.F[n] = sum - 1.0;
  r.ok = std::all_of(r.F.begin(), r.F.end(), [](double v) { return std::isfinite(v); });
  return r;
}

// The substitution iterates Newton starts from when substitution has not converged: early ones
// before the vapour can creep onto the liquid, later ones where the start was far off.
constexpr int kHandovers[] = {2, 5, 10, 20, 40};
constexpr double kNewtonStep = 1e-7;    // difference step in ln y and ln P
constexpr double kMaxLnPStep = 0.3, kMaxLnYStep = 1.0;

// Newton's method from (P, y); r is the substitution's result, replaced when Newton converges.
void newton(BubbleResult& r, const LiquidFugacityFunction& liquid, const VapourLnPhiFunction& vapour,
            const BubbleOptions& opt) {
  const size_t n = r.y.size(), m = n + 1;
  std::vector<double> u(m);
  for (size_t i = 0; i < n; ++i) u[i] = r.y[i] > 0.0 ? std::log(r.y[i]) : -INFINITY;
  u[n] = std::log(r.P_Pa);
  for (int it = 0; it < opt.newton_iterations; ++it) {
    const Residuals base = residuals(u, liquid, vapour, nullptr);
    if (!base.ok) return;
    double largest = 0.0;
    for (double f : base.F) largest = std::max(largest, std::fabs(f));
    std::vector<double> J(m * m, 0.0);
    for (size_t j = 0; j < m; ++j) {
      if (j < n && !std::isfinite(base.lnf[j])) {
        J[j * m + j] = 1.0;  // an absent component: its row and column are the identity
        continue;
      }
      std::vector<double> uj = u;
      uj[j] += kNewtonStep;
      const Residuals d = residuals(uj, liquid, vapour, j < n ? &base.lnf : nullptr);
      if (!d.ok) return;
      for (size_t i = 0; i < m; ++i) J[i * m + j] = (d.F[i] - base.F[i]) / kNewtonStep;
    }
    std::vector<double> step = base.F;
    for (double& v : step) v = -v;
    if (!solve_linear(std::move(J), step)) return;
    double scale = 1.0;
    for (size_t i = 0; i < m; ++i) {
      if (i < n && !std::isfinite(base.lnf[i])) continue;
      const double limit = i == n ? kMaxLnPStep : kMaxLnYStep;
      if (std::fabs(step[i]) * scale > limit) scale = limit / std::fabs(step[i]);
    }
    double moved = 0.0;
    for (size_t i = 0; i < m; ++i) {
      if (i < n && !std::isfinite(base.lnf[i])) continue;
      u[i] += scale * step[i];
      moved = std::max(moved, std::fabs(scale * step[i]));
    }
    const double P = std::exp(u[n]);
    if (P < opt.P_min_Pa || P > opt.P_max_Pa) return;
    if (largest < opt.tolerance && moved < opt.tolerance) {
      double sum = 0.0;
      for (size_t i = 0; i < n; ++i) sum += std::isfinite(base.lnf[i]) ? std::exp(u[i]) : 0.0;
      for (size_t i = 0; i < n; ++i) r.y[i] = std::isfinite(base.lnf[i]) ? std::exp(u[i]) / sum : 0.0;
      r.P_Pa = P;
      r.iterations += it + 1;
      r.status = kBubbleConverged;
      return;
    }
  }
}

BubbleResult one_attempt(double P0, std::span<const double> y0, const LiquidFugacityFunction& liquid,
                         const VapourLnPhiFunction& vapour, const TrivialTest& trivial, const BubbleOptions& opt) {
  BubbleResult r;
  if (!(P0 > 0.0) || !std::isfinite(P0) || y0.empty()) return r;
  r.y.assign(y0.begin(), y0.end());
  double lnP = std::log(P0), prev_lnP = 0.0, prev_g = 0.0;
  bool have_prev = false;
  r.status = kBubbleNotConverged;
  std::vector<BubbleResult> handovers;  // iterates Newton may start from, the earliest first
  for (int it = 0; it < opt.max_iterations; ++it) {
    r.iterations = it + 1;
    const double P = std::exp(lnP);
    double sum = 0.0, change = 0.0;
    if (P < opt.P_min_Pa || P > opt.P_max_Pa || !substitute(P, r.y, liquid, vapour, sum, change)) break;
    const double g = std::log(sum);
    r.P_Pa = P;
    if (std::find(std::begin(kHandovers), std::end(kHandovers), it) != std::end(kHandovers)) handovers.push_back(r);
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
  const auto is_trivial = [&](const BubbleResult& b) { return trivial && trivial(b.P_Pa, b.y); };
  if ((r.status == kBubbleConverged || r.status == kBubbleLoose) && is_trivial(r)) r.status = kBubbleTrivial;
  // A loose end is a bubble point only where Newton's method settles it: near y = x substitution
  // can stall on a point that is none.
  if (r.status == kBubbleLoose) handovers.insert(handovers.begin(), r);
  if (r.status == kBubbleLoose) r.status = kBubbleNotConverged;
  for (BubbleResult& start : handovers) {
    if (r.status == kBubbleConverged) break;
    start.status = kBubbleNotConverged;
    start.iterations = r.iterations;
    newton(start, liquid, vapour, opt);
    if (start.status == kBubbleConverged && !is_trivial(start)) return start;
    r.iterations = start.iterations;
  }
  return r;
}

}  // namespace

BubbleResult bubble_pressure_newton(double P0, std::span<const double> y0, const LiquidFugacityFunction& liquid,
                                    const VapourLnPhiFunction& vapour, const TrivialTest& trivial,
                                    const BubbleOptions& opt) {
  BubbleResult r;
  if (!(P0 > 0.0) || !std::isfinite(P0) || y0.empty()) return r;
  r.status = kBubbleNotConverged;
  r.P_Pa = P0;
  r.y.assign(y0.begin(), y0.end());
  newton(r, liquid, vapour, opt);
  if (r.status == kBubbleConverged && trivial && trivial(r.P_Pa, r.y)) r.status = kBubbleTrivial;
  return r;
}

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
