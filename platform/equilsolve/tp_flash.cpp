// The flash is one vapour-liquid solver, given a liquid model and a vapour model; the phase sets
// differ only in the models they hand it:
//  - vapour-liquid: the property method's liquid and vapour;
//  - vapour-liquid-liquid: the liquid is the possibly split liquid of the platform's liquid
//    split (the fugacity its two liquids share), so that the vapour meets both liquids;
//  - free water present: the feed without its water against a vapour saturated with water at
//    the free water's fugacity (the other components' fugacities at fixed water fugacity are
//    those of the water-free vapour with ln phi_i + ln(1 - y_w)); the water is what the vapour
//    does not take;
//  - free water absent: water cannot enter the liquid (its liquid fugacity coefficient is
//    e^200), so it is all in the vapour.
// Free water is present when the water-saturated solution leaves water over (a non-negative
// free-water fraction); otherwise the vapour is not saturated and there is none.
#include "equilsolve/tp_flash.h"

#include "equilsolve/dense_solve.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <span>
#include <utility>

#include "equilsolve/liquid_fugacity.h"
#include "equilsolve/liquid_split.h"
#include "thermomodels/dual.h"
#include "thermomodels/free_water_method.h"
#include "thermomodels/ideal_solution.h"
#include "thermomodels/if97.h"
#include "thermomodels/peng_robinson.h"
#include "thermomodels/phase_models.h"
#include "thermoplatform/platform.h"

namespace thermo {
namespace {

// A phase model that has no value at a composition: the flash gives up (not converged).
struct ModelFailure {};

struct TwoPhaseModels {
  LnPhiFunction liquid, vapour;
  // A feed that both models give alike (a single root of the cubic) is a liquid when this says so.
  std::function<bool(std::span<const double>)> liquid_like;
  bool pure_liquid_trials = false;  // a vapour may condense a liquid of nearly one component
  // Where the vapour model is no vapour (empty: everywhere it is one). A vapour that takes water
  // and a liquid that takes none do not agree on a single root, so the root's own kind decides:
  // such a feed is a liquid, and such a trial phase no vapour.
  std::function<bool(std::span<const double>)> vapour_exists;
};

struct TwoPhase {
  int code = kTpFlashNotConverged;
  double beta = 0.0;  // vapour fraction: 0 the liquid alone, 1 the vapour alone
  std::vector<double> x, y;
  int iterations = 0;
};

constexpr double kResidualTolerance = 1e-11;  // on ln K - ln(phi_L / phi_V)
constexpr double kNewtonSwitch = 1e-5;        // Newton takes over from substitution this close,
constexpr int kSlowSubstitution = 10;         // or after this many substitutions
constexpr double kSlowNorm = 1e-2;            // once this close
constexpr double kStableMargin = 1e-10;       // sum W above 1 by more than this: unstable
constexpr double kTrivialLnK = 1e-4;          // every |ln K| below this: the phases have become one
constexpr double kNewtonStep = 1e-6;          // central differences of the residual in ln K
constexpr int kSubstitutionLimit = 500;
constexpr int kNewtonLimit = 30;
constexpr int kStallLimit = 50;  // steps without a 0.1 % lower residual
constexpr double kWaterOutOfLiquid = 200.0;  // ln phi of water in a liquid it cannot enter

double max_abs(const std::vector<double>& v) {
  double m = 0.0;
  for (double e : v) m = std::max(m, std::fabs(e));
  return m;
}

void normalise(std::vector<double>& v) {
  const double s = std::accumulate(v.begin(), v.end(), 0.0);
  for (double& e : v) e /= s;
}

// Reduced Gibbs energy of a phase of composition x: sum x_i (ln x_i + ln phi_i).
double gibbs(std::span<const double> x, const std::vector<double>& ln_phi) {
  double g = 0.0;
  for (size_t i = 0; i < x.size(); ++i)
    if (x[i] > 0.0) g += x[i] * (std::log(x[i]) + ln_phi[i]);
  return g;
}

// The two phases Rachford-Rice makes of ln K, and the residual g_i = ln K_i - ln(phi_L,i / phi_V,i)
// (0 for components absent from the feed).
struct Point {
  double beta = 0.5;
  std::vector<double> x, y, g;
};

bool evaluate(std::span<const double> z, const TwoPhaseModels& m, const std::vector<double>& lnK, double beta_start,
              Point& p) {
  const size_t n = z.size();
  std::vector<double> K(n);
  for (size_t i = 0; i < n; ++i) K[i] = std::exp(lnK[i]);
  p.beta = beta_start;
  if (!rachford_rice(z, K, p.beta)) return false;
  p.x.assign(n, 0.0);
  p.y.assign(n, 0.0);
  for (size_t i = 0; i < n; ++i)
    if (z[i] > 0.0) {
      p.x[i] = z[i] / (1.0 + p.beta * (K[i] - 1.0));
      p.y[i] = K[i] * p.x[i];
    }
  normalise(p.x);  // both sum to 1 at the root; this removes the rounding
  normalise(p.y);
  std::vector<double> lL, lV;
  m.liquid(p.x, lL);
  m.vapour(p.y, lV);
  p.g.assign(n, 0.0);
  for (size_t i = 0; i < n; ++i)
    if (z[i] > 0.0) {
      p.g[i] = lnK[i] - (lL[i] - lV[i]);
      if (!std::isfinite(p.g[i])) return false;
    }
  return true;
}

// Newton step on ln K: the Jacobian of the residual by central differences (Rachford-Rice and
// both phase models inside), over the components present.
bool newton_step(std::span<const double> z, const TwoPhaseModels& m, const std::vector<double>& lnK,
                 const Point& at, std::vector<double>& step) {
  std::vector<size_t> present;
  for (size_t i = 0; i < z.size(); ++i)
    if (z[i] > 0.0) present.push_back(i);
  const size_t k = present.size();
  std::vector<double> J(k * k), rhs(k);
  for (size_t c = 0; c < k; ++c) {
    std::vector<double> up = lnK, down = lnK;
    up[present[c]] += kNewtonStep;
    down[present[c]] -= kNewtonStep;
    Point pu, pd;
    if (!evaluate(z, m, up, at.beta, pu) || !evaluate(z, m, down, at.beta, pd)) return false;
    for (size_t r = 0; r < k; ++r) J[r * k + c] = (pu.g[present[r]] - pd.g[present[r]]) / (2.0 * kNewtonStep);
  }
  for (size_t r = 0; r < k; ++r) rhs[r] = -at.g[present[r]];
  if (!solve_linear(J, rhs)) return false;
  step.assign(z.size(), 0.0);
  for (size_t r = 0; r < k; ++r) step[present[r]] = rhs[r];
  return true;
}

bool trivial(std::span<const double> z, const std::vector<double>& lnK) {
  for (size_t i = 0; i < z.size(); ++i)
    if (z[i] > 0.0 && std::fabs(lnK[i]) >= kTrivialLnK) return false;
  return true;
}

// Two phases from the start lnK: substitution, then Newton with step halving; a Newton step
// that does not lower the residual hands back to substitution.
TwoPhase solve_two_phase(std::span<const double> z, const TwoPhaseModels& m, std::vector<double> lnK) {
  TwoPhase r;
  Point p;
  double beta = 0.5;
  bool newton = false;
  int substitutions = 0, newton_steps = 0, stalled = 0;
  double best = INFINITY;
  if (!evaluate(z, m, lnK, beta, p)) return r;
  for (;;) {
    ++r.iterations;
    beta = p.beta;
    if (trivial(z, lnK)) {
      r.code = kTpFlashTrivial;
      return r;
    }
    const double norm = max_abs(p.g);
    if (norm < kResidualTolerance) break;
    // A start that makes no headway (a cycle of substitutions) gives way to the next one.
    if (norm < 0.999 * best) {
      best = norm;
      stalled = 0;
    } else if (++stalled > kStallLimit) {
      return r;
    }
    // Near a critical point substitution crawls: Newton takes over there too.
    newton = newton || norm < kNewtonSwitch || (substitutions >= kSlowSubstitution && norm < kSlowNorm);
    if (newton && newton_steps++ < kNewtonLimit) {
      std::vector<double> step;
      bool taken = false;
      if (newton_step(z, m, lnK, p, step)) {
        for (double lambda = 1.0; lambda > 0.05 && !taken; lambda *= 0.5) {
          std::vector<double> trial = lnK;
          for (size_t i = 0; i < z.size(); ++i) trial[i] += lambda * step[i];
          Point q;
          if (evaluate(z, m, trial, beta, q) && max_abs(q.g) < norm) {
            lnK = std::move(trial);
            p = std::move(q);
            taken = true;
          }
        }
      }
      if (taken) continue;
      newton = false;
    }
    if (substitutions++ >= kSubstitutionLimit) return r;
    for (size_t i = 0; i < z.size(); ++i) lnK[i] -= p.g[i];
    if (!evaluate(z, m, lnK, beta, p)) return r;
  }
  r.code = kTpFlashConverged;
  // A root outside (0, 1) leaves one phase: the negative flash of a feed outside the envelope.
  r.beta = std::clamp(p.beta, 0.0, 1.0);
  if (r.beta < 1.0) r.x = r.beta > 0.0 ? p.x : std::vector<double>(z.begin(), z.end());
  if (r.beta > 0.0) r.y = r.beta < 1.0 ? p.y : std::vector<double>(z.begin(), z.end());
  return r;
}

// Stability of the feed as the phase of lower Gibbs energy, then the two phases if it is unstable.
// lnK: the start K-values (Wilson's, Raoult's for IDEAL), as logarithms: far from their critical
// points they span more than a double holds.
TwoPhase vl_flash(std::span<const double> z, const TwoPhaseModels& m, const std::vector<double>& lnK) {
  const size_t n = z.size();
  std::vector<double> lL, lV;
  m.liquid(z, lL);
  m.vapour(z, lV);
  const double gL = gibbs(z, lL), gV = gibbs(z, lV);
  const bool no_vapour = m.vapour_exists && !m.vapour_exists(z);
  const bool feed_liquid =
      no_vapour || (std::fabs(gL - gV) <= 1e-12 * (1.0 + std::fabs(gL)) ? m.liquid_like(z) : gL < gV);
  std::vector<double> d(n, 0.0), ln_wilson(n, -INFINITY), wilson(n, 0.0);
  for (size_t i = 0; i < n; ++i)
    if (z[i] > 0.0) {
      d[i] = std::log(z[i]) + (feed_liquid ? lL[i] : lV[i]);
      ln_wilson[i] = std::log(z[i]) + (feed_liquid ? lnK[i] : -lnK[i]);
    }
  const double top = *std::max_element(ln_wilson.begin(), ln_wilson.end());
  for (size_t i = 0; i < n; ++i) wilson[i] = std::exp(ln_wilson[i] - top);
  normalise(wilson);
  // A liquid feed is tested against vapour trials, a vapour feed against liquid ones.
  std::vector<std::vector<double>> starts{wilson};
  for (size_t k = 0; !feed_liquid && m.pure_liquid_trials && k < n; ++k)
    if (z[k] > 0.0) starts.push_back(nearly_pure_start(z, k));
  const LnPhiFunction& trial_model = feed_liquid ? m.vapour : m.liquid;
  SplitOptions trial_options;
  int iterations = 0;
  TangentPlaneTrial best;
  for (const std::vector<double>& w : starts) {
    TangentPlaneTrial t = tangent_plane_trial(z, d, w, trial_model, trial_options, iterations);
    const bool counts = !feed_liquid || !m.vapour_exists || m.vapour_exists(t.w);
    if (!t.trivial && counts && t.sumW > best.sumW) best = std::move(t);
  }
  TwoPhase r;
  if (best.w.empty() || best.sumW <= 1.0 + kStableMargin) {
    r.code = kTpFlashConverged;
    r.beta = feed_liquid ? 0.0 : 1.0;
    (feed_liquid ? r.x : r.y).assign(z.begin(), z.end());
    r.iterations = iterations;
    return r;
  }
  // Unstable: from the trial phase against the feed, or failing that from the start K-values.
  std::vector<double> from_trial(n, 0.0), from_K(n, 0.0);
  for (size_t i = 0; i < n; ++i)
    if (z[i] > 0.0) {
      from_trial[i] = feed_liquid ? std::log(best.w[i] / z[i]) : std::log(z[i] / best.w[i]);
      from_K[i] = lnK[i];
    }
  r = solve_two_phase(z, m, from_trial);
  if (r.code != kTpFlashConverged) {
    const int used = r.iterations;
    r = solve_two_phase(z, m, from_K);
    r.iterations += used;
  }
  r.iterations += iterations;
  return r;
}

// ln K of Wilson's K-values for PENG-ROB; for IDEAL of the Raoult K-values themselves.
std::vector<double> start_lnK(const TpFlashRequest& rq) {
  const ComponentSet& set = *rq.set;
  std::vector<double> lnK(set.n);
  for (int i = 0; i < set.n; ++i) {
    if (rq.method == TK_METHOD_IDEAL) {
      lnK[i] = ln_vapour_pressure(set.vapour_pressure[i], rq.T_K) - std::log(rq.P_Pa);
    } else {
      const tp::ComponentRecord& c = *set.records[i];
      lnK[i] = std::log(c.pc_Pa / rq.P_Pa) + 5.373 * (1.0 + c.omega) * (1.0 - c.tc_K / rq.T_K);
    }
  }
  return lnK;
}

LnPhiFunction method_phase(const TpFlashRequest& rq, Phase phase) {
  return [&rq, phase](std::span<const double> x, std::vector<double>& ln_phi) {
    ln_phi = ln_fugacity_coefficients<double>(*rq.set, rq.method, phase, rq.T_K, rq.P_Pa, x);
    for (size_t i = 0; i < x.size(); ++i)
      if (x[i] > 0.0 && !std::isfinite(ln_phi[i])) throw ModelFailure{};
  };
}

TwoPhaseModels method_models(const TpFlashRequest& rq) {
  TwoPhaseModels m;
  m.liquid = method_phase(rq, Phase::liquid);
  m.vapour = method_phase(rq, Phase::vapour);
  m.liquid_like = [&rq](std::span<const double> x) { return is_liquid_like(*rq.set, rq.method, rq.T_K, rq.P_Pa, x); };
  return m;
}

SplitOptions tight_split() {
  SplitOptions o;
  o.tolerance = 1e-13;
  return o;
}

// The (possibly split) liquid; a split that does not settle stops the flash.
LiquidFugacity split_liquid(const TpFlashRequest& rq, std::span<const double> x) {
  LiquidFugacity f = liquid_fugacity(*rq.set, rq.method, rq.T_K, rq.P_Pa, x, true, tight_split());
  if (f.split_code != kSplit && f.split_code != kNoSplit) throw ModelFailure{};
  return f;
}

// Where the cubic has a single root at y and that root is liquid-like, there is no vapour of
// that composition.
bool only_a_liquid_root(const TpFlashRequest& rq, std::span<const double> y) {
  if (rq.method != TK_METHOD_PENG_ROB) return false;
  const double zv = pr_phase<double>(rq.set->pr, rq.T_K, rq.P_Pa, y, PhaseRoot::vapour).Z;
  const double zl = pr_phase<double>(rq.set->pr, rq.T_K, rq.P_Pa, y, PhaseRoot::liquid).Z;
  return std::fabs(zv - zl) <= 1e-12 * zl && is_liquid_like(*rq.set, rq.method, rq.T_K, rq.P_Pa, y);
}

// The vapour saturated with water at the free water's fugacity, from its water-free composition:
// y_w solves ln y_w + ln phi_V,w(y) = ln(f_w / P), by Newton's method on y_w (the derivative from
// a Dual seed) kept inside a bracket that starts as (0, 1). No root below 1: no saturated vapour.
struct SaturatedVapour {
  std::vector<double> y, ln_phi;
  double y_water = 0.0;
};

SaturatedVapour saturated_vapour(const TpFlashRequest& rq, double ln_phi_free, std::span<const double> y_dry) {
  const size_t w = static_cast<size_t>(rq.set->water);
  auto residual = [&](double y_water, double& slope) {
    std::vector<Dual> y(y_dry.size());
    for (size_t i = 0; i < y.size(); ++i) y[i] = Dual(y_dry[i] * (1.0 - y_water), -y_dry[i]);
    y[w] = Dual(y_water, 1.0);
    const Dual h = log(y[w]) +
                   ln_fugacity_coefficients<Dual>(*rq.set, rq.method, Phase::vapour, Dual(rq.T_K), Dual(rq.P_Pa), y)[w];
    slope = h.d;
    return h.v - ln_phi_free;
  };
  double lo = 0.0, hi = 1.0, slope = 0.0;
  double u = std::min(std::exp(ln_phi_free), 0.5);
  bool settled = false;
  for (int it = 0; it < 100 && !settled; ++it) {
    const double h = residual(u, slope);
    if (!std::isfinite(h)) throw ModelFailure{};
    // A root already found stays: the bracket's bisection must not replace it (an ideal vapour's
    // first guess, exp(ln phi_free), is the root itself).
    if (std::fabs(h) < 1e-14) {
      settled = true;
      break;
    }
    (h < 0.0 ? lo : hi) = u;
    double next = u - h / slope;
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    settled = std::fabs(next - u) < 1e-15;
    u = next;
  }
  if (!settled || !(u < 1.0 - 1e-12)) throw ModelFailure{};
  SaturatedVapour s;
  s.y_water = u;
  s.y.assign(y_dry.begin(), y_dry.end());
  for (double& v : s.y) v *= 1.0 - u;
  s.y[w] = u;
  s.ln_phi = ln_fugacity_coefficients<double>(*rq.set, rq.method, Phase::vapour, rq.T_K, rq.P_Pa, s.y);
  return s;
}

void fill_two_phase(const TwoPhase& t, TpFlashResult& out) {
  out.vapour = t.beta;
  out.liquid1 = 1.0 - t.beta;
  if (!t.y.empty()) out.y = t.y;
  if (!t.x.empty()) out.x1 = t.x;
}

void flash_vapour_liquid(const TpFlashRequest& rq, TpFlashResult& out) {
  const TwoPhase t = vl_flash(rq.z, method_models(rq), start_lnK(rq));
  out.code = t.code;
  out.iterations += t.iterations;
  if (t.code == kTpFlashConverged) fill_two_phase(t, out);
}

void flash_vapour_liquid_liquid(const TpFlashRequest& rq, TpFlashResult& out) {
  TwoPhaseModels m = method_models(rq);
  m.liquid = [&rq](std::span<const double> x, std::vector<double>& ln_phi) { ln_phi = split_liquid(rq, x).ln_phi_eff; };
  m.pure_liquid_trials = true;
  const TwoPhase t = vl_flash(rq.z, m, start_lnK(rq));
  out.code = t.code;
  out.iterations += t.iterations;
  if (t.code != kTpFlashConverged) return;
  fill_two_phase(t, out);
  if (t.x.empty()) return;
  const LiquidFugacity f = split_liquid(rq, t.x);
  if (f.split_code != kSplit) return;
  out.liquid1 = (1.0 - t.beta) * f.beta1;
  out.liquid2 = (1.0 - t.beta) * (1.0 - f.beta1);
  out.x1 = f.x1;
  out.x2 = f.x2;
}

// Free water alongside the water-free rest; false when the saturated vapour would need more
// water than the feed has (then there is no free water).
bool flash_with_free_water(const TpFlashRequest& rq, double ln_phi_free, TpFlashResult& out) {
  const int w = rq.set->water;
  const double zw = rq.z[w];
  std::vector<double> dry = rq.z;
  dry[w] = 0.0;
  const double rest = std::accumulate(dry.begin(), dry.end(), 0.0);  // not 1 - z_w: no cancellation
  out.x2.assign(rq.z.size(), 0.0);
  out.x2[w] = 1.0;
  if (!(rest > 0.0)) {  // water alone, and it does not boil
    out.code = kTpFlashConverged;
    out.liquid2 = 1.0;
    return true;
  }
  for (double& v : dry) v /= rest;
  TwoPhaseModels m = method_models(rq);
  m.vapour = [&rq, ln_phi_free](std::span<const double> y_dry, std::vector<double>& ln_phi) {
    const SaturatedVapour s = saturated_vapour(rq, ln_phi_free, y_dry);
    ln_phi = s.ln_phi;
    for (double& v : ln_phi) v += std::log(1.0 - s.y_water);
  };
  m.vapour_exists = [&rq](std::span<const double> y_dry) { return !only_a_liquid_root(rq, y_dry); };
  const TwoPhase t = vl_flash(dry, m, start_lnK(rq));
  out.iterations += t.iterations;
  out.code = t.code;
  if (t.code != kTpFlashConverged) return true;
  SaturatedVapour s;
  if (!t.y.empty()) s = saturated_vapour(rq, ln_phi_free, t.y);
  const double vapour = t.beta * rest / (1.0 - s.y_water);
  const double free_water = zw - vapour * s.y_water;
  if (free_water < 0.0) return false;
  out.vapour = vapour;
  out.liquid1 = (1.0 - t.beta) * rest;
  out.liquid2 = free_water;
  if (!t.y.empty()) out.y = s.y;
  if (!t.x.empty()) out.x1 = t.x;
  return true;
}

// Whether pure free water would boil at T and P: by its own saturation line with STEAM; else
// against the method's pure-water vapour, or, where the cubic has one root only, by that root.
bool free_water_boils(const TpFlashRequest& rq, double ln_phi_free) {
  if (rq.free_water_method == TK_METHOD_STEAM) return rq.P_Pa < if97::saturation_pressure_Pa(rq.T_K);
  std::vector<double> pure(rq.z.size(), 0.0);
  pure[rq.set->water] = 1.0;
  const double lv = ln_fugacity_coefficients<double>(*rq.set, rq.method, Phase::vapour, rq.T_K, rq.P_Pa, pure)[rq.set->water];
  const double ll = ln_fugacity_coefficients<double>(*rq.set, rq.method, Phase::liquid, rq.T_K, rq.P_Pa, pure)[rq.set->water];
  if (std::fabs(lv - ll) < 1e-12) return !is_liquid_like(*rq.set, rq.method, rq.T_K, rq.P_Pa, pure);
  return lv < ln_phi_free;
}

void flash_free_water(const TpFlashRequest& rq, TpFlashResult& out) {
  const int w = rq.set->water;
  if (w < 0 || rq.z[w] <= 0.0) {
    flash_vapour_liquid(rq, out);
    return;
  }
  // Free water stands only below its boiling point at P; a vapour it cannot saturate (it would
  // need y_w >= 1) leaves it none either.
  double ln_phi_free = 0.0, d_dT = 0.0;
  const bool possible = free_water_ln_phi(*rq.set, rq.free_water_method, rq.method, rq.T_K, rq.P_Pa, ln_phi_free, d_dT) &&
                        !free_water_boils(rq, ln_phi_free);
  try {
    if (possible && flash_with_free_water(rq, ln_phi_free, out)) return;
  } catch (const ModelFailure&) {
  }
  const int used = out.iterations;
  out = TpFlashResult{};
  out.iterations = used;
  TwoPhaseModels m = method_models(rq);
  const LnPhiFunction liquid = m.liquid;
  m.liquid = [liquid, w](std::span<const double> x, std::vector<double>& ln_phi) {
    liquid(x, ln_phi);
    ln_phi[w] = kWaterOutOfLiquid;
  };
  const TwoPhase t = vl_flash(rq.z, m, start_lnK(rq));
  out.code = t.code;
  out.iterations += t.iterations;
  if (t.code != kTpFlashConverged) return;
  fill_two_phase(t, out);
  if (!out.x1.empty()) {  // what water the liquid holds is below e^-200 of the rest: none
    out.x1[w] = 0.0;
    normalise(out.x1);
  }
}

}  // namespace

TpFlashResult tp_flash(const TpFlashRequest& rq) {
  TpFlashResult out;
  if (rq.set == nullptr || rq.z.size() != static_cast<size_t>(rq.set->n) || rq.set->n < 1 ||
      !(rq.T_K > 0.0) || !std::isfinite(rq.T_K) || !(rq.P_Pa > 0.0) || !std::isfinite(rq.P_Pa) ||
      (rq.method != TK_METHOD_IDEAL && rq.method != TK_METHOD_PENG_ROB))
    return out;
  double sum = 0.0;
  for (double v : rq.z) {
    if (!std::isfinite(v) || v < 0.0) return out;
    sum += v;
  }
  if (std::fabs(sum - 1.0) > 1e-9) return out;
  try {
    switch (rq.phases) {
      case FlashPhaseSet::vapour_liquid: flash_vapour_liquid(rq, out); break;
      case FlashPhaseSet::vapour_liquid_liquid: flash_vapour_liquid_liquid(rq, out); break;
      case FlashPhaseSet::free_water: flash_free_water(rq, out); break;
    }
  } catch (const ModelFailure&) {
    out = TpFlashResult{};
    out.code = kTpFlashNotConverged;
  }
  if (out.code != kTpFlashConverged) return out;
  out.liquid2_is_free_water = rq.phases == FlashPhaseSet::free_water;
  for (std::vector<double>* v : {&out.y, &out.x1, &out.x2})
    if (v->empty()) v->assign(rq.z.size(), 0.0);
  if (out.vapour == 0.0) std::fill(out.y.begin(), out.y.end(), 0.0);
  if (out.liquid1 == 0.0) std::fill(out.x1.begin(), out.x1.end(), 0.0);
  if (out.liquid2 == 0.0) std::fill(out.x2.begin(), out.x2.end(), 0.0);
  return out;
}

}  // namespace thermo
