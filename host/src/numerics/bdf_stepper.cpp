#include "numerics/bdf_stepper.h"

#include <cmath>
#include <utility>

namespace lpsim {

FixedStepBdf::FixedStepBdf(DaeSystem& s, const IntegratorSettings& settings, std::string label, Clock clock,
                           LinearSolver& solver)
    : s_(s), settings_(settings),
      newton_{settings.newton_tolerance, settings.max_newton_iterations, std::move(label), settings.reuse_factorisation},
      clock_(std::move(clock)), solver_(solver) {}

void FixedStepBdf::start(double t, const Vec&, const Vec& holdups) {
  t_ = t;
  now_ = holdups;
  has_before_ = false;
}

StepReport FixedStepBdf::advance(double t_out, Vec& y) {
  StepReport r;
  // Events strictly inside the interval end a step there.
  const double close = 1e-9 * std::max(settings_.step_s, t_out - t_);
  for (const double e : s_.event_times(t_, t_out))
    if (e > t_ + close && e < t_out - close) {
      step(y, t_, e - t_, 0, r);
      t_ = e;
    }
  step(y, t_, t_out - t_, 0, r);
  t_ = t_out;
  return r;
}

Accumulation FixedStepBdf::accumulation(double h) const {
  Accumulation acc;
  acc.steady = false;
  acc.dt_s = h;
  // BDF2 with a constant step once two points are known; implicit Euler otherwise.
  if (settings_.bdf2 && has_before_ && std::fabs(h - last_h_) < 1e-12 * h) {
    acc.alpha = 1.5;
    acc.base = 2.0 * now_ - 0.5 * before_;
  } else {
    acc.alpha = 1.0;
    acc.base = now_;
  }
  return acc;
}

void FixedStepBdf::predict(const Vec& y, double h, bool& predicted, bool& paid, bool& held_back) {
  const bool known = has_before_ && settings_.refit_at_prediction;
  predicted = known && prediction_.wanted();
  held_back = known && prediction_.pays && !predicted;
  paid = false;
  if (!predicted) return;
  const Vec change = predicted_change(y, h);
  Vec at_end = y + s_.step_limit(y, change) * change;
  s_.project(at_end);
  paid = s_.before_step(at_end);
}

// On a Newton failure the step is taken as two halves (up to four times nested).
void FixedStepBdf::step(Vec& y, double t, double h, int depth, StepReport& r) {
  clock_(t + h);
  const Accumulation acc = accumulation(h);
  bool predicted = false, paid = false, held_back = false;
  predict(y, h, predicted, paid, held_back);
  Vec trial = y, held;
  const int refreshes_before = r.refreshes;
  try {
    r.newton_iterations += solve_with_refresh(s_, trial, t + h, acc, held, r.refreshes,
                                              settings_.max_refreshes_per_step, newton_, solver_);
  } catch (const SolveError&) {
    if (depth >= 4) throw;
    ++r.retries;
    has_before_ = false;  // the halves restart the multistep history
    step(y, t, h / 2, depth + 1, r);
    step(y, t + h / 2, h / 2, depth + 1, r);
    return;
  }
  prediction_.record(predicted, paid, held_back, r.refreshes != refreshes_before);
  accept(y, trial, held, h);
}

void FixedStepBdf::accept(Vec& y, const Vec& solved, const Vec& holdups, double h) {
  std::swap(y_two_before_, y_before_);
  y_before_ = y;
  h_before_ = has_before_ ? last_h_ : 0.0;
  y = solved;
  // The holdups stay as the solve found them, with the models it used, also when the models
  // are refitted afterwards: the next step's accumulation is then a difference of two holdups
  // that both carry the models' extrapolation error, which largely cancels.
  before_ = now_;
  now_ = holdups;
  has_before_ = true;
  last_h_ = h;
}

Vec FixedStepBdf::predicted_change(const Vec& y, double h) const {
  const auto same = [h](double other) { return std::fabs(h - other) < 1e-12 * h; };
  if (same(last_h_) && same(h_before_)) return 2.0 * y - 3.0 * y_before_ + y_two_before_;
  return (h / last_h_) * (y - y_before_);
}

}  // namespace lpsim
