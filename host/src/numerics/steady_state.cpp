/*
 * Finds the steady state by Newton's method with property refreshes and, when that throws a
 * SolveError, marches in pseudo-time towards it. An accepted step moves y and holdups together, so
 * the next step or steady solve starts from a matching pair. The report adds up the iterations of
 * the solves that returned; one that throws skips its addition.
 */
#include "numerics/steady_state.h"

namespace lpsim {

namespace {

constexpr int kMaxRefreshes = 50, kMaxSettlingSteps = 80;

// The steady solve from y, or false (y unchanged) when it does not converge.
bool steady_solve(DaeSystem& s, double t, Vec& y, Vec& holdups, const NewtonSettings& newton, LinearSolver& solver,
                  SteadyStateReport& r) {
  // Works on copies, so a solve that throws midway leaves the point reached by the march intact.
  Vec steady = y, steady_held;
  try {
    r.newton_iterations += solve_with_refresh(s, steady, t, Accumulation{}, steady_held, r.refreshes, kMaxRefreshes,
                                              newton, solver);
  } catch (const SolveError&) {
    return false;
  }
  y = steady;
  holdups = steady_held;
  return true;
}

}  // namespace

SteadyStateReport settle(DaeSystem& s, double t, Vec& y, Vec& holdups, const IntegratorSettings& settings,
                         const NewtonSettings& newton, LinearSolver& solver) {
  SteadyStateReport r;
  try {
    r.newton_iterations = solve_with_refresh(s, y, t, Accumulation{}, holdups, r.refreshes, kMaxRefreshes, newton, solver);
    return r;
  } catch (const SolveError&) {
  }
  Vec R;
  s.begin_solve();
  // Called for the holdups at y, the base of the first Euler step; R is not read.
  s.residual(t, y, Accumulation{}, R, holdups);
  double dt = settings.step_s;
  for (int k = 0; k < kMaxSettlingSteps; ++k) {
    Accumulation acc;
    acc.steady = false;
    acc.dt_s = dt;
    acc.base = holdups;
    Vec trial = y, trial_held;
    try {
      r.newton_iterations += solve_with_refresh(s, trial, t, acc, trial_held, r.refreshes,
                                                settings.max_refreshes_per_step, newton, solver);
    } catch (const SolveError&) {
      // The failed trial is dropped and the step retried at a quarter of its length, which still
      // uses up one of the 80 passes: from 8 s to 2 s, then 4 s if that holds.
      dt /= 4.0;
      continue;
    }
    ++r.settling_steps;
    y = trial;
    holdups = trial_held;
    dt *= 2.0;
    // Tested on the pass k, not on steps taken: passes 3, 7, 11 and so on try it, unless their own
    // step failed and continued above.
    if (k % 4 == 3 && steady_solve(s, t, y, holdups, newton, solver, r)) return r;
  }
  // Last attempt, from the point reached; a SolveError here goes on to the caller.
  r.newton_iterations += solve_with_refresh(s, y, t, Accumulation{}, holdups, r.refreshes, kMaxRefreshes, newton, solver);
  return r;
}

}  // namespace lpsim
