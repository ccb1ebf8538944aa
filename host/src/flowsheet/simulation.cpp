/*
 * Runs a flowsheet from its initial steady state to the end time and collects the trajectory and
 * the cost of computing it. simulate builds a Simulation for one run; its start settles the
 * flowsheet and records sample 0, then an integrator carries the unknowns from one output time to
 * the next. The unknown vector u is handed on from step to step, while the tally and the linear
 * solver gather figures that finish copies into the result.
 */
#include "flowsheet/simulation.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "numerics/bdf_stepper.h"
#include "numerics/ida_integrator.h"
#include "numerics/steady_state.h"

namespace lpsim {

namespace {

class Simulation {
 public:
  Simulation(Flowsheet& f, PropertyProvider& p, const IntegratorSettings& s, const Clock& clock)
      : f_(f), provider_(p), s_(s), clock_(clock) {}

  RunResult run(const Progress& progress) {
    RunResult res;
    res.mode = provider_.name();
    res.note = provider_.note();
    res.columns = f_.columns();
    res.fitted_models = provider_.fitted_models();
    const TallyAttachment attached(provider_, tally_);
    f_.tell_needs_to(&provider_);
    // The flowsheet's counters go on from run to run, so the run's share is a difference: 100
    // before and 340 after give 240.
    const Flowsheet::EvaluationCounts evaluated_before = f_.evaluation_counts();
    const auto t0 = std::chrono::steady_clock::now();
    Vec u = start(res);
    if (progress) progress(res, s_.end_s);
    const std::unique_ptr<Integrator> chosen = integrator();
    Integrator& integrator = *chosen;
    integrator.start(0.0, u, held_);
    double t = 0.0;
    // The tolerance absorbs rounding in t. Ten steps of 0.1 add up to slightly less than 1.0,
    // which would otherwise cause an eleventh step of almost no length.
    while (t < s_.end_s - 1e-9 * s_.step_s) {
      // The last step is cut to fit: an end of 25 with steps of 10 gives outputs at 10, 20 and 25.
      const double t_out = t + std::min(s_.step_s, s_.end_s - t);
      // Cleared before each step so that a sample carries its own step's error and not an earlier
      // one's.
      tally_.model_error = {};
      const StepReport r = integrator.advance(t_out, u);
      t = t_out;
      ++res.steps;
      res.newton_iterations += r.newton_iterations;
      res.refreshes += r.refreshes;
      res.step_retries += r.retries;
      record(res, u, t, r.newton_iterations, r.refreshes);
      if (progress) progress(res, s_.end_s);
    }
    res.integrator = integrator.counts();
    // The flowsheet holds a plain pointer to the provider, which it does not own, so it is dropped
    // at the end of the run.
    f_.tell_needs_to(nullptr);
    res.residual_evaluations = f_.evaluation_counts().residuals_alone - evaluated_before.residuals_alone;
    res.jacobian_evaluations = f_.evaluation_counts().with_jacobian - evaluated_before.with_jacobian;
    finish(res, t0);
    return res;
  }

 private:
  std::unique_ptr<Integrator> integrator() {
    if (s_.variable_order)
      return std::make_unique<IdaIntegrator>(f_, s_, provider_.name(), clock_, provider_.fitted_models());
    // Shares solver_ with the settling in start, so the solver's times and counts cover both.
    return std::make_unique<FixedStepBdf>(f_, s_, provider_.name(), clock_, solver_);
  }

  // The units started and their initial steady state, recorded as the first sample.
  Vec start(RunResult& res) {
    clock_(0.0);
    tally_.model_error = {};
    // The time is set before the units start and guess, so that both take place with the units at
    // time 0.
    f_.at_time(0.0);
    f_.start();
    Vec u = f_.initial_guess();
    const NewtonSettings newton{s_.newton_tolerance, s_.max_newton_iterations, provider_.name()};
    const SteadyStateReport r = settle(f_, 0.0, u, held_, s_, newton, solver_);
    res.settling_steps = r.settling_steps;
    res.newton_iterations += r.newton_iterations;
    res.refreshes += r.refreshes;
    record(res, u, 0.0, r.newton_iterations, r.refreshes);
    return u;
  }

  void record(RunResult& res, const Vec& u, double t, int iterations, int refreshes) {
    res.samples.push_back({t, f_.values(u, t), iterations, refreshes, tally_.model_error});
    if (res.samples.size() == 1) return;  // the peaks are over the time steps
    for (std::size_t p = 0; p < kModelProperties; ++p)
      if (const double e = res.samples.back().model_error.value[p]; !(e <= res.model_error_peaks[p].value))
        res.model_error_peaks[p] = {e, t};
  }

  void finish(RunResult& res, std::chrono::steady_clock::time_point t0) {
    res.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    res.counters = tally_.counters;
    res.linear_algebra_s = solver_.seconds;
    res.factorisations = solver_.factorisations;
    res.symbolic_analyses = solver_.analyses;
  }

  Flowsheet& f_;
  PropertyProvider& provider_;
  PropertyTally tally_;  // the run's, attached to the provider while it runs
  const IntegratorSettings& s_;
  Clock clock_;
  LinearSolver solver_;
  Vec held_;  // the holdups of the initial steady state
};

}  // namespace

RunResult simulate(Flowsheet& f, PropertyProvider& provider, const IntegratorSettings& s, const Clock& clock,
                   const Progress& progress) {
  // start calls the clock without testing it, so an empty one is replaced by one that does
  // nothing.
  Simulation sim(f, provider, s, clock ? clock : Clock([](double) {}));
  return sim.run(progress);
}

}  // namespace lpsim
