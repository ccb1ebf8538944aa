// The fixed-step integrator: BDF2 with a constant step once two points are known, implicit Euler
// otherwise (or throughout); each step solved by Newton's method and solved again while the
// system's properties ask for it; a step Newton cannot solve taken as two halves, up to four
// times nested. Steps stop at the system's events. Fitted properties are refitted at a step's
// predicted end while that saves re-solves (RefitPrediction).
#pragma once

#include <string>

#include "numerics/integrator.h"
#include "numerics/refit_prediction.h"

namespace lpsim {

class FixedStepBdf final : public Integrator {
 public:
  // label names the run in messages; clock is told the time of each solve.
  FixedStepBdf(DaeSystem& s, const IntegratorSettings& settings, std::string label, Clock clock, LinearSolver& solver);

  void start(double t, const Vec& y, const Vec& holdups) override;
  StepReport advance(double t_out, Vec& y) override;

 private:
  // One step from t to t + h.
  void step(Vec& y, double t, double h, int depth, StepReport& r);
  Accumulation accumulation(double h) const;
  // The refit at the step's predicted end, when the policy wants one: whether it was made, and
  // whether it paid (the models had moved as far as the check after a solve refuses).
  void predict(const Vec& y, double h, bool& predicted, bool& paid, bool& held_back);
  // The change from y over a step h to its end: by the parabola through the last three points
  // when they are h apart, else by the line through the last two.
  Vec predicted_change(const Vec& y, double h) const;
  void accept(Vec& y, const Vec& solved, const Vec& holdups, double h);

  DaeSystem& s_;
  const IntegratorSettings& settings_;
  NewtonSettings newton_;
  Clock clock_;
  LinearSolver& solver_;
  double t_ = 0.0;
  Vec now_, before_;  // holdups at the last two accepted points
  // The unknowns at the two points before the last, and the step between them (0 while the
  // earlier one is not known).
  Vec y_before_, y_two_before_;
  double h_before_ = 0.0;
  RefitPrediction prediction_;
  bool has_before_ = false;
  double last_h_ = 0.0;
};

}  // namespace lpsim
