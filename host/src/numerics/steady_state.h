// The steady state a run starts from.
#pragma once

#include "numerics/integrator.h"

namespace lpsim {

struct SteadyStateReport {
  int newton_iterations = 0;
  int refreshes = 0;
  long settling_steps = 0;  // pseudo-time steps taken before it
};

// The steady state at time t from the guess y, with its holdups. When Newton's method does not
// reach it from the guess (a column's guess is far from its profile), the equations are marched
// in pseudo-time by implicit Euler from the guess with growing steps (from the case's step), and
// the steady solve is tried again from each fourth point reached, until it converges.
SteadyStateReport settle(DaeSystem& s, double t, Vec& y, Vec& holdups, const IntegratorSettings& settings,
                         const NewtonSettings& newton, LinearSolver& solver);

}  // namespace lpsim
