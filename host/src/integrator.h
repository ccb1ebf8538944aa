// Implicit integration of a flowsheet: each step is solved by Newton's method on the scaled
// residuals with a sparse LU of the Jacobian (Eigen); after a converged step every unit may
// refresh its properties, and a refresh beyond tolerance makes the step be solved again.
#pragma once

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "flowsheet.h"
#include "properties.h"

namespace lpsim {

class SolveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the integrator takes from the case's solver settings.
struct IntegratorSettings {
  bool bdf2 = true;  // else implicit Euler
  double step_s = 5.0;
  double end_s = 1800.0;
  double newton_tolerance = 1e-9;  // on the scaled residuals
  int max_newton_iterations = 25;
  int max_refreshes_per_step = 6;  // re-solves of one step after a refresh beyond tolerance
};

struct NewtonReport {
  bool converged = false;
  int iterations = 0;
  double residual = 0.0;  // largest scaled residual at the end
  std::size_t worst = 0;  // the unknown whose equation has it
};

// Newton's method on the flowsheet's equations from u; u holds the last iterate, holdups the
// holdups there.
NewtonReport newton(Flowsheet& f, Vec& u, const Accumulation& acc, double tolerance, int max_iterations,
                    Vec& holdups);

// One point of a trajectory: the values of the flowsheet's columns.
struct Sample {
  double t_s = 0.0;
  std::vector<double> values;
  int newton_iterations = 0;
  int refreshes = 0;
  ModelError model_error;  // the largest measured while the point was solved (fitted models only)
};

// When a property's local-model error was largest over a run.
struct ModelErrorPeak {
  double value = 0.0;
  double t_s = 0.0;
};

struct RunResult {
  std::string mode;
  std::string note;  // how the run formed its Jacobian, for the summary
  std::vector<Column> columns;
  std::vector<Sample> samples;  // the initial steady state, then one per step
  long steps = 0;
  long newton_iterations = 0;
  long refreshes = 0;
  long step_retries = 0;  // steps solved again in halves after Newton failed
  PropertyCounters counters;
  bool fitted_models = false;
  std::array<ModelErrorPeak, kModelProperties> model_error_peaks{};  // over the time steps
  double wall_s = 0.0;
  // As the platform counts them: calls of its thermodynamic entry points during the run, by the
  // module and by the host, and the wall time spent in them.
  long platform_calls = 0;
  double platform_s = 0.0;
};

using Progress = std::function<void(const RunResult&, double end_s)>;  // after each new sample
using Clock = std::function<void(double t_s)>;  // tells the options handler the simulation time

// The initial steady state, then the time steps to the end time. The provider's counters, note
// and model errors go into the result.
RunResult simulate(Flowsheet& f, PropertyProvider& provider, const IntegratorSettings& s, const Clock& clock,
                   const Progress& progress);

}  // namespace lpsim
