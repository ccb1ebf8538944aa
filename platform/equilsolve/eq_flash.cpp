// EQ_Flash: the bubble point at given temperature (kind 5, vapour fraction 0) for the phase
// sets 2 (vapour-liquid), 3 (vapour-liquid-liquid: the liquid may split) and 12 (vapour-liquid
// with free water: the water of the feed forms a pure free-water phase, the rest the liquid).
#include <algorithm>
#include <cmath>
#include <vector>

#include "equilsolve/bubble_point.h"
#include "equilsolve/liquid_fugacity.h"
#include "thermokernel/call_count.h"
#include "thermokernel/print_sink.h"
#include "thermomodels/component_set.h"
#include "thermomodels/free_water_method.h"
#include "thermomodels/monitor_state.h"
#include "thermomodels/phase_models.h"
#include "thermomodels/peng_robinson.h"
#include "thermoplatform/platform.h"

namespace {

using thermo::ComponentSet;

// Checks the request, normalises the feed and hands a liquid, a vapour and a trivial-solution
// callback to the bubble-point solver, then fills the caller's arrays. A single Problem, completed
// before the solve, carries the feed and method to the helpers. LiquidSide is the shared working
// state: each pressure the solver tries overwrites it, and the outputs and the feed enthalpy read
// it afterwards, so it has to belong to the reported pressure by then. Calls that are refused or
// fail to converge leave the result arrays untouched.
constexpr int64_t kSpecVL = 2, kSpecVLL = 3, kSpecFreeWater = 12;

// Both compositions keep the full component indexing: x_oil holds a zero at the water position
// instead of dropping it, so one index serves the feed, the liquids and the vapour.
struct Problem {
  const ComponentSet* set;
  int method, free_water_method;
  int64_t flash_spec;
  double T;
  std::vector<double> x;      // the feed
  std::vector<double> x_oil;  // flash specification 12: the feed without its water (empty when only water)
  bool free_water = false;    // flash specification 12 with water in the feed
};

// The liquid side at P, also leaving what the outputs need.
struct LiquidSide {
  thermo::LiquidFugacity liquid;
  double ln_phi_free = 0.0;
};

// Gives ln(f_i/P) in component order and leaves the split and coefficients in side. A false return
// ends the solver's current attempt.
bool liquid_side(const Problem& pb, double P, LiquidSide& side, std::vector<double>& ln_f) {
  const int n = pb.set->n;
  // Components absent from the liquid stay at minus infinity, which the solver turns into a zero
  // vapour term.
  ln_f.assign(n, -INFINITY);
  const std::vector<double>& xl = pb.free_water ? pb.x_oil : pb.x;
  if (!xl.empty()) {
    side.liquid = thermo::liquid_fugacity(*pb.set, pb.method, pb.T, P, xl, pb.flash_spec == kSpecVLL);
    if (side.liquid.split_code == thermo::kSplitBadInput || side.liquid.split_code == thermo::kSplitNotConverged)
      return false;
    for (int i = 0; i < n; ++i)
      if (xl[i] > 0.0) ln_f[i] = std::log(xl[i]) + side.liquid.ln_phi_eff[i];
  }
  // The free water is pure, so its mole fraction is 1 and ln(f/P) is just ln phi. This must follow
  // the loop above, which leaves water at minus infinity because x_oil is zero there.
  if (pb.free_water) {
    double d = 0.0;
    if (!thermo::free_water_ln_phi(*pb.set, pb.free_water_method, pb.method, pb.T, P, side.ln_phi_free, d))
      return false;
    ln_f[pb.set->water] = side.ln_phi_free;
  }
  // Minus infinity is a legitimate entry here, so only NaN counts as failure.
  return std::all_of(ln_f.begin(), ln_f.end(), [](double v) { return !std::isnan(v); });
}

// No bubble point: an equation-of-state vapour identical to the liquid (the same root at nearly
// the same composition), or one denser than the liquid. The composition test is loose on
// purpose: a start that creeps onto y = x ends the iteration limit still some 1e-5 away, with a
// sum of 1 and a vapour that barely moves, which would otherwise pass for a loosely converged
// bubble point; the root test alone tells a vapour of its own (an azeotrope's, too) from the
// liquid. Past the mixture's critical composition at this temperature the given phase is the
// lighter one and the only equilibrium is its dew point, whose incipient phase is the denser: it
// is no bubble point.
bool trivial_solution(const Problem& pb, double P, std::span<const double> y) {
  if (pb.method != TK_METHOD_PENG_ROB) return false;
  const std::vector<double>& xl = pb.free_water ? pb.x_oil : pb.x;
  if (xl.empty()) return false;
  double distance = 0.0;
  for (size_t i = 0; i < xl.size(); ++i) distance += std::fabs(y[i] - xl[i]);
  const double zl = thermo::pr_phase<double>(pb.set->pr, pb.T, P, xl, thermo::PhaseRoot::liquid).Z;
  const double zv = thermo::pr_phase<double>(pb.set->pr, pb.T, P, y, thermo::PhaseRoot::vapour).Z;
  if (pb.flash_spec != kSpecVLL && zv <= zl) return true;  // Z is the molar volume over RT/P
  return distance <= 1e-3 && std::fabs(zv - zl) < 1e-3 * zl;
}

// Raoult's bubble pressure with the correlation's vapour pressures as the start.
double start_pressure(const Problem& pb, std::vector<double>& y0) {
  const int n = pb.set->n;
  const std::vector<double>& xl = pb.free_water ? pb.x_oil : pb.x;
  y0.assign(n, 0.0);
  double P = 0.0;
  for (int i = 0; i < n; ++i) {
    const bool water = pb.free_water && i == pb.set->water;
    // Free water exerts its full vapour pressure however little of it the feed holds, hence 1 and
    // not its feed fraction.
    const double xi = water ? 1.0 : (xl.empty() ? 0.0 : xl[i]);
    y0[i] = xi * std::exp(thermo::ln_vapour_pressure(pb.set->vapour_pressure[i], pb.T));
    P += y0[i];
  }
  // Each share of the pressure becomes a mole fraction: partial pressures of 100000 and 50000 Pa
  // give P = 150000 Pa and y = 0.667 and 0.333.
  for (double& v : y0) v /= P;
  return P;
}

thermo::BubbleResult solve_bubble(const Problem& pb, const thermo::BubbleOptions& bo, LiquidSide& side,
                                   const double* start_P = nullptr, const std::vector<double>* start_y = nullptr) {
  const auto liquid = [&](double P, std::vector<double>& ln_f) { return liquid_side(pb, P, side, ln_f); };
  const auto vapour = [&](double P, std::span<const double> y, std::vector<double>& ln_phi) {
    ln_phi = thermo::ln_fugacity_coefficients<double>(*pb.set, pb.method, thermo::Phase::vapour, pb.T, P, y);
  };
  const auto trivial = [&](double P, std::span<const double> y) { return trivial_solution(pb, P, y); };
  if (start_P != nullptr) return thermo::bubble_pressure_newton(*start_P, *start_y, liquid, vapour, trivial, bo);
  std::vector<double> y0;
  const double P0 = start_pressure(pb, y0);
  return thermo::bubble_pressure(P0, y0, liquid, vapour, trivial, bo);
}

// Continuation in the liquid's composition, for a vapour-liquid bubble point that the direct
// solve did not find (close to the mixture's critical point its start is too far off): from a
// liquid mixed with the least volatile component, where the direct solve converges, towards the
// given liquid in steps that shrink where Newton's method fails from the last point and grow
// where it succeeds. The result is the bubble point of the given liquid, or not converged when
// the curve ends before it (at the critical point: there is no bubble point there).
constexpr double kContinuationStarts[] = {0.75, 0.5, 0.25, 0.0};  // share of the given liquid
constexpr int kContinuationSteps = 80;
constexpr int kContinuationNewtonIterations = 12;
constexpr double kSmallestStep = 1e-5;

thermo::BubbleResult continue_to(const Problem& pb, const thermo::BubbleOptions& bo, LiquidSide& side) {
  thermo::BubbleResult failed;
  failed.status = thermo::kBubbleNotConverged;
  const int n = pb.set->n;
  int heaviest = -1;
  for (int i = 0; i < n; ++i)
    if (pb.x[i] > 0.0 && (heaviest < 0 || thermo::ln_vapour_pressure(pb.set->vapour_pressure[i], pb.T) <
                                               thermo::ln_vapour_pressure(pb.set->vapour_pressure[heaviest], pb.T)))
      heaviest = i;
  if (heaviest < 0) return failed;
  Problem q = pb;
  const auto mix = [&](double share) {
    for (int i = 0; i < n; ++i) q.x[i] = share * pb.x[i] + (i == heaviest ? 1.0 - share : 0.0);
  };
  double share = 0.0;
  thermo::BubbleResult at;
  for (double s : kContinuationStarts) {
    mix(s);
    at = solve_bubble(q, bo, side);
    share = s;
    if (at.status == thermo::kBubbleConverged) break;
  }
  if (at.status != thermo::kBubbleConverged) return failed;
  thermo::BubbleOptions step_options = bo;
  step_options.newton_iterations = kContinuationNewtonIterations;
  double step = (1.0 - share) / 4.0;
  int iterations = at.iterations;
  for (int k = 0; k < kContinuationSteps && share < 1.0; ++k) {
    const double next = std::min(1.0, share + step);
    mix(next);
    thermo::BubbleResult r = solve_bubble(q, step_options, side, &at.P_Pa, &at.y);
    iterations += r.iterations;
    if (r.status == thermo::kBubbleConverged) {
      at = r;
      share = next;
      step = std::min(1.5 * step, 0.25);
    } else if ((step *= 0.5) < kSmallestStep) {
      break;
    }
  }
  at.iterations = iterations;
  return share == 1.0 ? at : failed;
}

// Molar enthalpy of the whole feed as the mole-weighted sum of its liquids. The split must already
// be in side for this same P.
double feed_enthalpy(const Problem& pb, double P, const LiquidSide& side, const int64_t* options) {
  const thermo::LiquidRoute route = options[2] != 0 ? thermo::LiquidRoute::vaporisation : thermo::LiquidRoute::departure;
  auto liquid_H = [&](const std::vector<double>& x) {
    return thermo::phase_properties<double>(*pb.set, pb.method, thermo::Phase::liquid, route, pb.T, P, x).H;
  };
  double H = 0.0, oil_share = 1.0;
  if (pb.free_water) {
    const double xw = pb.x[pb.set->water];
    // The other liquid is computed per mole of itself, so it is scaled back to the feed: with
    // water at 0.3 it weighs 0.7.
    oil_share = 1.0 - xw;
    thermo::PhaseResult r;
    if (thermo::free_water_properties(*pb.set, options, pb.T, P, r)) H += xw * r.H;
  }
  // A feed of water alone has an empty x_oil, and there is no second composition to evaluate.
  if (!pb.free_water || !pb.x_oil.empty()) {
    const thermo::LiquidFugacity& l = side.liquid;
    H += oil_share * (l.split_code == thermo::kSplit ? l.beta1 * liquid_H(l.x1) + (1.0 - l.beta1) * liquid_H(l.x2)
                                                     : liquid_H(pb.free_water ? pb.x_oil : pb.x));
  }
  return H;
}

}  // namespace

extern "C" void EQ_Flash(const int64_t* kind, const double* T_K, const double* vapour_fraction, const double* feed,
                         const int64_t* n, const int64_t* components, const int64_t* flash_specification,
                         const int64_t* diagnostic_level, const int64_t* iteration_limit, const double* tolerance,
                         const int64_t* options, const double* user_control6, const double* user_control7,
                         const int64_t* h1, double* vapour_fraction_out, double* P_Pa, double* h_feed,
                         double* liquid2_fraction, double* iterations, double* K, double* x_liquid1,
                         double* x_liquid2, double* y_incipient, double* phi_liquid, double* phi_vapour,
                         const int64_t* /*initial_estimate*/, double* /*work16*/, double* /*work17*/,
                         int64_t* flash_status) {
  const tp::CountedCall counted;
  *flash_status = thermo::kBubbleBadInput;
  const int64_t flash_spec = *flash_specification;
  Problem pb{nullptr, 0, 0, flash_spec, *T_K, {}, {}, false};
  const bool known_flash_spec = flash_spec == kSpecVL || flash_spec == kSpecVLL || flash_spec == kSpecFreeWater;
  if (*kind != 5 || *vapour_fraction != 0.0 || !known_flash_spec || options == nullptr ||
      !thermo::state_is_valid(pb.T, 1.0, nullptr) || (user_control7 != nullptr && pb.T < *user_control7) ||
      !thermo::normalised(feed, *n, pb.x))
    return;
  pb.method = static_cast<int>(options[0]);
  pb.free_water_method = static_cast<int>(options[4]);
  if (pb.method != TK_METHOD_IDEAL && pb.method != TK_METHOD_PENG_ROB) return;
  pb.set = thermo::component_set_for(*h1, components, *n, options[1] != 0);
  if (pb.set == nullptr) return;
  const ComponentSet& set = *pb.set;
  if (flash_spec == kSpecFreeWater && set.water >= 0 && pb.x[set.water] > 0.0) {
    pb.free_water = true;
    const double rest = 1.0 - pb.x[set.water];
    if (rest > 1e-12) {
      pb.x_oil = pb.x;
      pb.x_oil[set.water] = 0.0;
      for (double& v : pb.x_oil) v /= rest;
    }
  }

  thermo::BubbleOptions bo;
  if (*iteration_limit > 0) bo.max_iterations = static_cast<int>(*iteration_limit);
  if (*tolerance > 0.0 && std::isfinite(*tolerance)) bo.tolerance = *tolerance;
  if (user_control6 != nullptr && *user_control6 > 0.0) bo.P_min_Pa = *user_control6;
  LiquidSide side;
  thermo::BubbleResult r = solve_bubble(pb, bo, side);
  if (pb.method == TK_METHOD_PENG_ROB && flash_spec == kSpecVL &&
      (r.status == thermo::kBubbleNotConverged || r.status == thermo::kBubbleTrivial)) {
    thermo::BubbleResult c = continue_to(pb, bo, side);
    c.iterations += r.iterations;
    if (c.status == thermo::kBubbleConverged) r = c;
    else r.iterations = c.iterations;
  }
  if (*diagnostic_level >= 1)
    tp::print_format("EQ_Flash: bubble point, flash specification %lld at %.3f K: status %d, P = %.6g Pa after %d iterations",
                     static_cast<long long>(flash_spec), pb.T, r.status, r.P_Pa, r.iterations);
  *iterations = r.iterations;
  *flash_status = r.status;
  if (r.status != thermo::kBubbleConverged && r.status != thermo::kBubbleLoose) return;

  // Outputs at the solution.
  std::vector<double> ln_f;
  liquid_side(pb, r.P_Pa, side, ln_f);
  const std::vector<double> ln_phi_v =
      thermo::ln_fugacity_coefficients<double>(set, pb.method, thermo::Phase::vapour, pb.T, r.P_Pa, r.y);
  *vapour_fraction_out = 0.0;
  *P_Pa = r.P_Pa;
  *h_feed = feed_enthalpy(pb, r.P_Pa, side, options);
  const bool split = side.liquid.split_code == thermo::kSplit;
  const bool has_oil = !pb.free_water || !pb.x_oil.empty();
  *liquid2_fraction = pb.free_water ? pb.x[set.water] : (split ? 1.0 - side.liquid.beta1 : 0.0);
  for (int i = 0; i < set.n; ++i) {
    const bool water = pb.free_water && i == set.water;
    y_incipient[i] = r.y[i];
    phi_vapour[i] = std::exp(ln_phi_v[i]);
    phi_liquid[i] = water ? std::exp(side.ln_phi_free) : (has_oil ? std::exp(side.liquid.ln_phi_eff[i]) : 1.0);
    K[i] = pb.x[i] > 0.0 ? r.y[i] / pb.x[i] : phi_liquid[i] / phi_vapour[i];
    if (pb.free_water) {
      x_liquid1[i] = has_oil ? pb.x_oil[i] : 0.0;
      x_liquid2[i] = water ? 1.0 : 0.0;
    } else {
      x_liquid1[i] = split ? side.liquid.x1[i] : pb.x[i];
      x_liquid2[i] = split ? side.liquid.x2[i] : 0.0;
    }
  }
}
