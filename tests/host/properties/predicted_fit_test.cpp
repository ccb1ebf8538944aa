// The check after a solve whose models were refitted at the step's predicted end: the error the
// refit there found, carried to the solution in proportion to the distance, and every case in
// which no estimate may stand for a refit.
#include "properties/local/predicted_fit.h"

#include <cmath>

#include <gtest/gtest.h>

namespace lpsim {
namespace {

// All three liquid fractions equal x0, so 0.3 sums to 0.9; what counts here is how far a
// composition moves, not its total.
StageState state(double T_C, double P_bar, double x0) {
  StageState s;
  s.T_C = T_C;
  s.P_bar = P_bar;
  s.x = Vec::Constant(3, x0);
  s.y = Vec::Constant(3, 1.0 / 3.0);
  s.liquid_fraction = 0.5;
  return s;
}

// The two properties get different errors, v and v / 2, so a check on both shows that each is
// scaled from its own value.
ModelError error_of(double v) {
  ModelError e;
  e[ModelProperty::K] = v;
  e[ModelProperty::h_vapour] = v / 2;
  return e;
}

TEST(PredictedFit, CarriesTheErrorToTheSolutionInProportionToTheDistance) {
  PredictedFit p;
  const StageState fitted = state(100.0, 5.0, 0.3), prediction = state(110.0, 5.0, 0.3);
  p.predicted(prediction, fitted, error_of(4e-4));
  const auto e = p.error_at(state(105.0, 5.0, 0.3));
  ASSERT_TRUE(e.has_value());
  // Each temperature change is divided by the absolute temperature it starts from: 5 K over the
  // prediction's 383.15 K, against 10 K over the fit's 373.15 K. The ratio is about 0.487, so 4e-4
  // becomes about 1.95e-4.
  const double ratio = (5.0 / 383.15) / (10.0 / 373.15);
  EXPECT_NEAR((*e)[ModelProperty::K], 4e-4 * ratio, 1e-15);
  EXPECT_NEAR((*e)[ModelProperty::h_vapour], 2e-4 * ratio, 1e-15);
  // The largest of the scaled changes decides: here a composition's.
  p.predicted(prediction, fitted, error_of(4e-4));
  // The temperature is the prediction's own, so only x moves, by an unscaled 0.01. Over 10 /
  // 373.15 that is about 0.373, giving 1.49e-4. The prediction had to be handed over again because
  // one answer uses it up.
  const auto e2 = p.error_at(state(110.0, 5.0, 0.31));
  ASSERT_TRUE(e2.has_value());
  EXPECT_NEAR((*e2)[ModelProperty::K], 4e-4 * 0.01 / (10.0 / 373.15), 1e-12);
}

TEST(PredictedFit, GivesNoEstimateWhereItCannotTell) {
  const StageState fitted = state(100.0, 5.0, 0.3), prediction = state(110.0, 5.0, 0.3);
  struct Case {
    const char* what;
    StageState fitted;
    ModelError error;
    StageState solution;
  };
  StageState other_length = state(105.0, 5.0, 0.3);
  other_length.x = Vec::Constant(4, 0.25);
  // In the first case the fit equals the prediction, so the distance to divide by would be zero.
  const Case cases[] = {
      {"no move between the fit and the prediction", prediction, error_of(1e-4), state(105.0, 5.0, 0.3)},
      {"an error that is not a number", fitted, error_of(NAN), state(105.0, 5.0, 0.3)},
      {"an infinite error", fitted, error_of(INFINITY), state(105.0, 5.0, 0.3)},
      {"a fit of another composition length", [&] { StageState s = fitted; s.x = Vec::Constant(4, 0.25); return s; }(),
       error_of(1e-4), state(105.0, 5.0, 0.3)},
      {"a solution of another composition length", fitted, error_of(1e-4), other_length},
      {"a solution that is not a number", fitted, error_of(1e-4), state(NAN, 5.0, 0.3)},
  };
  for (const Case& c : cases) {
    // A new object for each case keeps an unused prediction from answering for the next.
    PredictedFit p;
    p.predicted(prediction, c.fitted, c.error);
    EXPECT_FALSE(p.error_at(c.solution).has_value()) << c.what;
  }
}

TEST(PredictedFit, AnswersOncePerPredictionAndNeverBeforeOne) {
  PredictedFit p;
  EXPECT_FALSE(p.error_at(state(105.0, 5.0, 0.3)).has_value());
  p.predicted(state(110.0, 5.0, 0.3), state(100.0, 5.0, 0.3), error_of(1e-4));
  EXPECT_TRUE(p.error_at(state(105.0, 5.0, 0.3)).has_value());
  EXPECT_FALSE(p.error_at(state(105.0, 5.0, 0.3)).has_value());
}

TEST(PredictedFit, StandsForARefitOnlyFarInsideTheLimit) {
  const double limit = 1e-3;
  // The bound itself passes and the next double above it does not; NaN must count as outside.
  EXPECT_TRUE(PredictedFit::far_inside(error_of(limit / PredictedFit::kMargin), limit));
  EXPECT_FALSE(PredictedFit::far_inside(error_of(std::nextafter(limit / PredictedFit::kMargin, 1.0)), limit));
  EXPECT_FALSE(PredictedFit::far_inside(error_of(NAN), limit));
}

}  // namespace
}  // namespace lpsim
