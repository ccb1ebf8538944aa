// Implicit integration of a flowsheet: each step is solved by Newton's method on the scaled
// residuals with a sparse LU of the Jacobian (Eigen); after a converged step every unit may
// refresh its properties, and a refresh beyond tolerance makes the step be solved again.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "flowsheet/flowsheet.h"
#include "properties/properties.h"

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
  bool refit_at_prediction = true;  // see RefitPrediction
};

// When fitted models are refitted at a time step's predicted end before its solve. While the
// models move from step to step as far as the check after a solve refuses, a refit at the end
// extrapolated from the last points has the solve use models fitted near its solution, and
// the check rarely asks for a re-solve; while they do not, the refit only costs. Whether they
// still move that far, the refit at the prediction tells; a step solved with the models of its
// start tells by its check. Not across a jump: after a step the check refused (an event, say),
// the last two points may straddle the jump, and the next step is held back from predicting,
// once.
struct RefitPrediction {
  bool pays = false;            // refits at predicted ends save re-solves
  bool refreshed_last = false;  // the last step's check asked for a re-solve
  bool held_back_last = false;  // the last step was held back after such a step

  // Whether the next step predicts, given that the last two points are known.
  bool wanted() const { return pays && !after_jump(); }
  // After a step: whether it predicted (and its refit found the models moved too far) or was held
  // back, and whether its check asked for a re-solve.
  void record(bool predicted, bool paid, bool held_back, bool refreshed);
  bool after_jump() const { return refreshed_last && !held_back_last; }
};

struct NewtonReport {
  bool converged = false;
  int iterations = 0;
  double residual = 0.0;  // largest scaled residual at the end
  std::size_t worst = 0;  // the unknown whose equation has it
};

// The Newton step's linear algebra: the Jacobian assembled from the flowsheet's entries and
// factorised with partial pivoting: dense for a tiny system; by a band LU straight from the
// entries when the bandwidth is small against the size (a column's block-tridiagonal Jacobian,
// whose cost then grows linearly with the stages); else by a sparse LU whose symbolic analysis
// (ordering and elimination tree) is kept while the sparsity pattern stays the same, as it does
// from iteration to iteration and step to step. Times itself.
class LinearSolver {
 public:
  LinearSolver();
  ~LinearSolver();
  LinearSolver(const LinearSolver&) = delete;
  LinearSolver& operator=(const LinearSolver&) = delete;
  // du = -J^-1 R with J the flowsheet's Jacobian at its last evaluation; false when J is singular.
  bool solve(const Flowsheet& f, const Vec& R, Vec& du);

  double seconds = 0.0;  // assembly, factorisation and solve
  long factorisations = 0;
  long analyses = 0;  // set-ups for a new structure: sparse symbolic analyses, band shapes

 private:
  // What the dense, band and sparse factorisations keep from call to call.
  struct Workspace;
  std::unique_ptr<Workspace> work_;
};

// Newton's method on the flowsheet's equations from u; u holds the last iterate, holdups the
// holdups there.
NewtonReport newton(Flowsheet& f, Vec& u, const Accumulation& acc, double tolerance, int max_iterations,
                    Vec& holdups);
NewtonReport newton(Flowsheet& f, Vec& u, const Accumulation& acc, double tolerance, int max_iterations,
                    Vec& holdups, LinearSolver& solver);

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
  // The host's linear algebra (Jacobian assembly, factorisations, solves) and how often it
  // factorised and analysed a new sparsity pattern.
  double linear_algebra_s = 0.0;
  long factorisations = 0;
  long symbolic_analyses = 0;
  long settling_steps = 0;  // pseudo-time steps taken before the initial steady state
};

using Progress = std::function<void(const RunResult&, double end_s)>;  // after each new sample
using Clock = std::function<void(double t_s)>;  // tells the options handler the simulation time

// The initial steady state, then the time steps to the end time. The provider's counters, note
// and model errors go into the result.
RunResult simulate(Flowsheet& f, PropertyProvider& provider, const IntegratorSettings& s, const Clock& clock,
                   const Progress& progress);

}  // namespace lpsim
