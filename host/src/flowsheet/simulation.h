// A run of a flowsheet in one mode: the initial steady state, then the integrator's steps to the
// end time, each recorded as a sample of the flowsheet's columns with what solving it took; the
// run's property tally (calls, fits, refreshes, the models' error) goes into its result.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "flowsheet/flowsheet.h"
#include "numerics/integrator.h"
#include "properties/properties.h"

namespace lpsim {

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
  IntegratorCounts integrator;  // from an integrator that keeps its own counts (IDA)
  // The flowsheet's evaluations over the run (the initial steady state included): of the
  // residuals alone, and with the Jacobian (every Newton iteration's).
  long residual_evaluations = 0;
  long jacobian_evaluations = 0;
};

using Progress = std::function<void(const RunResult&, double end_s)>;  // after each new sample

// The initial steady state, then the time steps to the end time. The provider's note and the
// run's tally go into the result.
RunResult simulate(Flowsheet& f, PropertyProvider& provider, const IntegratorSettings& s, const Clock& clock,
                   const Progress& progress);

}  // namespace lpsim
