// An integrator of a DaeSystem in time, from a consistent point (the equations hold there) to the
// output times a run asks for. The fixed-step BDF2 / implicit-Euler stepper is one; another
// integrator is one more implementation of this interface.
#pragma once

#include <functional>

#include "numerics/dae.h"
#include "numerics/linear_solver.h"
#include "numerics/newton.h"

namespace lpsim {

// What the integrators take from the case's solver settings.
struct IntegratorSettings {
  bool bdf2 = true;  // else implicit Euler
  double step_s = 5.0;
  double end_s = 1800.0;
  double newton_tolerance = 1e-9;  // on the scaled residuals
  int max_newton_iterations = 25;
  int max_refreshes_per_step = 6;  // re-solves of one step after a refresh beyond tolerance
  bool refit_at_prediction = true;  // see RefitPrediction
  // The variable-order integrator: its error control's tolerances on the unknowns.
  bool variable_order = false;
  double relative_tolerance = 1e-6;
  double absolute_tolerance = 1e-8;
  // The fixed-step integrator: each step's solve starts with the last factorisation (see newton).
  bool reuse_factorisation = false;
};

// What an integrator did over a run, for the summary and the comparison of integrators: its
// internal steps and rejected ones (error test or nonlinear solve failed), the highest order it
// used, its nonlinear iterations, residual and Jacobian evaluations and factorisations, and the
// re-initialisations it made after the local models moved.
struct IntegratorCounts {
  long steps = 0;
  long rejected = 0;
  int max_order = 0;
  long nonlinear_iterations = 0;
  long residuals = 0;  // evaluations of the residuals alone (no Jacobian formed)
  long jacobians = 0;  // evaluations that form the Jacobian
  long factorisations = 0;
  long reinitialisations = 0;
  long short_steps = 0;  // short implicit-Euler steps onto consistent values (IDA)
  long relation_switches = 0;  // roots at which the system switched a relation (IDA)
};

// What one advance to an output time took.
struct StepReport {
  int newton_iterations = 0;
  int refreshes = 0;  // re-solves after refreshes beyond tolerance
  long retries = 0;   // steps solved again in parts after Newton failed
};

// Called with the time a solve is for, before it (the host tells its options handler).
using Clock = std::function<void(double t_s)>;

class Integrator {
 public:
  virtual ~Integrator() = default;
  // The consistent point the integration starts from: y and its holdups at t.
  virtual void start(double t, const Vec& y, const Vec& holdups) = 0;
  // Advances to t_out (stopping at the system's events on the way); y: the solution there. A
  // step that cannot be solved is a SolveError.
  virtual StepReport advance(double t_out, Vec& y) = 0;
  // What it did so far; an integrator that keeps no such counts leaves them to the run.
  virtual IntegratorCounts counts() const { return {}; }
};

}  // namespace lpsim
