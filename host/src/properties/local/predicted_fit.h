// Whether the check after a time step's solve needs a refit of its own, when the models were
// refitted at the step's predicted end before the solve.
//
// The refit at the prediction measures how far the models in use had drifted over the step's
// predicted move: an error e over a distance d. The models fitted there then differ at the
// solution, a distance d' from the prediction, by about e·d'/d (the fit is exact at its state,
// and the error grows with the distance from it). Where that estimate, with a wide margin, stays
// far inside the case's limit, a refit at the solution would find nothing to mend and only cost
// the platform's work: it is left out, the estimate is recorded as the step's error, and the next
// step's refit at its own prediction follows as before. Where the estimate is unknown (no move,
// an error that is not a number) or not far inside the limit, the solution is refitted and
// checked as always.
#pragma once

#include <optional>

#include "properties/stage_properties.h"
#include "properties/tally.h"

namespace lpsim {

// A scaled distance between two states of a stage: the largest of the relative changes of the
// absolute temperature and of the pressure and the absolute changes of the compositions and of
// the liquid fraction, each about as large as the others over a step's move.
double state_distance(const StageState& a, const StageState& b);

class PredictedFit {
 public:
  // The refit at a prediction `at` found the models in use, fitted last at `fitted`, off by e.
  void predicted(const StageState& at, const StageState& fitted, const ModelError& e);
  // The error at s of the models fitted at the prediction, as extrapolated from that refit, or
  // nothing where it cannot tell. Answers once per prediction.
  std::optional<ModelError> error_at(const StageState& s);
  // An estimate this far inside the limit stands for a refit's check.
  static bool far_inside(const ModelError& e, double limit) { return e.largest() * kMargin <= limit; }
  static constexpr double kMargin = 100.0;

 private:
  StageState at_;
  ModelError error_;
  double distance_ = 0.0;  // from the last fit to the prediction
  bool known_ = false;
};

}  // namespace lpsim
