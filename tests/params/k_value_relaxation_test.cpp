// The relaxation of the K-value parameters against oscillating temperatures.
#include "params/k_value_relaxation.h"

#include <gtest/gtest.h>

namespace lp::params {
namespace {

TEST(KValueRelaxation, StartsAtTheTemperatureWithoutRelaxation) {
  double state[5] = {1, 2, 3, 4, 0.5};
  start_relaxation_history(state, 40.0);
  EXPECT_EQ(state[0], 1.0);
  EXPECT_EQ(state[1], 2.0);
  EXPECT_EQ(state[2], 40.0);
  EXPECT_EQ(state[3], 40.0);
  EXPECT_EQ(state[4], 0.0);
}

TEST(KValueRelaxation, RisesOnReversalsAndFallsOtherwise) {
  struct Case {
    double previous, before, f, T, expected;
  } cases[] = {
      {300, 290, 0.0, 305, 0.0},                  // the rise continues: lowered by 0.05, not below 0
      {300, 290, 0.5, 305, 0.5 - 0.05000000074505806},
      {300, 290, 0.0, 295, 0.20000000298023224},  // reversed
      {300, 290, 0.9, 295, 0.9900000095367432},   // at most 0.99
      {300, 300, 0.3, 300, 0.3 - 0.05000000074505806},  // standing still is no reversal
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.T);
    double state[5] = {0, 1, k.previous, k.before, k.f};
    EXPECT_DOUBLE_EQ(relax_against_oscillation(state, k.T), k.expected);
    EXPECT_DOUBLE_EQ(state[4], k.expected);
    EXPECT_EQ(state[2], k.T);
    EXPECT_EQ(state[3], k.previous);
  }
}

}  // namespace
}  // namespace lp::params
