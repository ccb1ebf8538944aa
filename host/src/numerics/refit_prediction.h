#pragma once

namespace lpsim {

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

}  // namespace lpsim
