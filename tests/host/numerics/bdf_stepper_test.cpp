// The fixed-step stepper on a system whose solution is known, y(t) = t (its one holdup N = y, with
// N' = 1), whose property hooks follow a script: what it predicts before a step, whether it
// predicts at all, and where it stops.
#include "numerics/bdf_stepper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

namespace lpsim {
namespace {

class LineSystem final : public DaeSystem {
 public:
  // Times whose first solve asks for a re-solve (a refresh beyond tolerance), times whose first
  // solve fails (not finite), the events.
  std::set<double> refresh_at, fail_at;
  std::vector<double> events;
  // What the hooks saw: each prediction with the time of the solve that followed it, and the
  // end time of every accepted solve.
  std::vector<std::pair<double, double>> predictions;  // (predicted y, the step's end)
  std::vector<double> solved_at;

  std::size_t size() const override { return 1; }
  std::size_t holdup_size() const override { return 1; }
  std::vector<bool> differential() const override { return {true}; }
  std::vector<double> event_times(double t0, double t1) const override {
    std::vector<double> in;
    for (double e : events)
      if (e > t0 && e <= t1) in.push_back(e);
    return in;
  }
  void residual(double t, const Vec& y, const Accumulation& acc, Vec& F, Vec& holdups) override {
    t_ = t;
    if (pending_) {
      predictions.emplace_back(*pending_, t);
      pending_.reset();
    }
    holdups = y;
    F.resize(1);
    F[0] = acc.steady ? -1.0 : (acc.alpha * y[0] - acc.base[0]) / acc.dt_s - 1.0;
    entries_ = {{0, 0, acc.rate()}};
    if (fail_at.count(t) && !failed_.count(t)) {
      failed_.insert(t);
      F[0] = NAN;
    }
  }
  const Triplets& jacobian_entries() const override { return entries_; }
  double step_limit(const Vec&, const Vec&) const override { return 1.0; }
  void project(Vec&) const override {}
  std::string unknown_name(std::size_t) const override { return "y"; }
  std::string why_not_solved(const Vec&) const override { return {}; }
  void begin_solve() override {}
  // Every refit at a prediction pays.
  bool before_step(const Vec& predicted) override {
    pending_ = predicted[0];
    return true;
  }
  bool after_solve(const Vec&) override {
    solved_at.push_back(t_);
    return refresh_at.count(t_) && std::count(solved_at.begin(), solved_at.end(), t_) == 1;
  }

 private:
  double t_ = 0.0;
  std::optional<double> pending_;
  std::set<double> failed_;
  Triplets entries_;
};

// Steps of 10 s from 0 to end_s, the last one shorter when end_s is not a multiple.
std::vector<StepReport> run(LineSystem& s, double end_s, bool bdf2 = true) {
  IntegratorSettings settings;
  settings.bdf2 = bdf2;
  settings.step_s = 10.0;
  settings.end_s = end_s;
  settings.newton_tolerance = 1e-12;
  LinearSolver solver;
  FixedStepBdf stepper(s, settings, "test", [](double) {}, solver);
  Vec y = Vec::Zero(1);
  stepper.start(0.0, y, y);
  std::vector<StepReport> reports;
  for (double t = 0.0; t < end_s - 1e-9;) {
    t = std::min(t + 10.0, end_s);
    reports.push_back(stepper.advance(t, y));
    EXPECT_NEAR(y[0], t, 1e-9) << "the solution at " << t;
  }
  return reports;
}

// Re-solves (at 10 s, and in the first half of the step to 30 s, which is retried in halves) keep
// the refits paying, and every prediction of a line is its end's exact value: over the whole step
// after the halves (40 s, after steps of 5) and over the short last step (45 s, after one of 10),
// for either method.
TEST(FixedStepBdf, PredictionsScaleWithTheStepAfterARetryAndOverAShortLastStep) {
  for (const bool bdf2 : {true, false}) {
    SCOPED_TRACE(bdf2 ? "BDF2" : "implicit Euler");
    LineSystem s;
    s.refresh_at = {10.0, 25.0};
    s.fail_at = {30.0};
    const std::vector<StepReport> r = run(s, 45.0, bdf2);
    EXPECT_EQ(r[2].retries, 1);
    std::vector<double> ends;
    for (const auto& [predicted, end] : s.predictions) {
      EXPECT_NEAR(predicted, end, 1e-9) << "the prediction for " << end << " s";
      ends.push_back(end);
    }
    // Not at 20 s (held back after the re-solve); at 30 s before the solve that fails; not over
    // its halves (the first restarts the history and is re-solved, the second is held back
    // after it), then over the step after the halves and the short last step.
    EXPECT_EQ(ends, (std::vector<double>{30.0, 40.0, 45.0}));
  }
}

// After a predicted step whose check still asked for a re-solve, the next step does not predict;
// a step re-solved without a prediction starts predicting again after the one held back.
TEST(FixedStepBdf, APredictedStepThatNeededAResolveStopsThePredictions) {
  LineSystem s;
  s.refresh_at = {10.0, 40.0, 60.0};
  run(s, 100.0);
  std::vector<double> ends;
  for (const auto& p : s.predictions) ends.push_back(p.second);
  // 30 and 40 predicted; 40's re-solve stops them at 50; 60 re-solved without one; 70 held back;
  // then predicting again.
  EXPECT_EQ(ends, (std::vector<double>{30.0, 40.0, 80.0, 90.0, 100.0}));
}

// Steps end at the events inside an output interval, and the interval still ends where asked.
TEST(FixedStepBdf, StepsStopAtTheEventsInsideAnInterval) {
  LineSystem s;
  s.events = {13.0, 20.0, 27.5};
  run(s, 30.0);
  EXPECT_EQ(s.solved_at, (std::vector<double>{10.0, 13.0, 20.0, 27.5, 30.0}));
}

}  // namespace
}  // namespace lpsim
