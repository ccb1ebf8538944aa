// Implicit integration of the flash drum: each step is solved by Newton's method on the scaled
// residuals (dense LU, Eigen); after a converged step the property method may refresh, and a
// refresh beyond tolerance makes the step be solved again with the new properties.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "flash_drum.h"

namespace lpsim {

class SolveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct NewtonReport {
  bool converged = false;
  int iterations = 0;
  double residual = 0.0;  // largest scaled residual at the end
};

// Newton's method on the drum's equations from u; u holds the last iterate.
NewtonReport newton(FlashDrum& drum, Vec& u, const DrumInputs& in, const Accumulation& acc, double tolerance,
                    int max_iterations, Holdup& held);

// One point of a trajectory.
struct Sample {
  double t_s = 0.0;
  Vec u;
  double vapour_fraction = 0.0;
  double liquid_kmol_per_s = 0.0;
  double vapour_kmol_per_s = 0.0;
  double duty_kW = 0.0;
  int newton_iterations = 0;
  int refreshes = 0;
};

struct RunResult {
  std::string mode;
  std::string note;  // how the run formed its Jacobian, for the summary
  std::vector<Sample> samples;  // the initial steady state, then one per step
  long steps = 0;
  long newton_iterations = 0;
  long refreshes = 0;
  long step_retries = 0;  // steps solved again in halves after Newton failed
  PropertyCounters counters;
  double wall_s = 0.0;
};

using Progress = std::function<void(const Sample&, double end_s)>;
using Clock = std::function<void(double t_s)>;  // tells the options handler the simulation time

// The initial steady state, then the time steps to the case's end time.
RunResult simulate(const Case& c, PropertyMethod& props, const Clock& clock, const Progress& progress);

}  // namespace lpsim
