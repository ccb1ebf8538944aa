// The split state, split history and flip decision of the two-liquid procedures.
#include "params/liquid_split_state.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace lp::params {
namespace {

using State = std::array<double, 20>;

TEST(LiquidSplitState, ChoosesStateAndFeedFromFractionsAndCompositions) {
  const double a[] = {0.5, 0.5}, b[] = {0.9, 0.1}, near_a[] = {0.5 + 4e-6, 0.5 - 4e-6};
  struct Case {
    const char* name;
    double FL1, FL2;
    const double* X2;
    double threshold;
    int state, feed;
  } cases[] = {
      {"two distinct", 0.3, 0.2, b, kDistinctLiquids, 2, 0},
      {"two alike: one liquid, fed as liquid 1", 0.3, 0.2, near_a, kDistinctLiquids, 1, 1},
      {"alike below a smaller threshold are distinct", 0.3, 0.2, near_a, 1e-6, 2, 0},
      {"liquid 1 alone", 0.3, 1e-5, b, kDistinctLiquids, 1, 1},
      {"liquid 2 alone", 0.0, 0.2, b, kDistinctLiquids, -1, 2},
      {"no liquid at the presence threshold", 1e-5, 1e-5, b, kDistinctLiquids, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SplitChoice choice = choose_split_state(c.FL1, c.FL2, a, c.X2, 2, c.threshold);
    EXPECT_EQ(choice.state, c.state);
    EXPECT_EQ(choice.feed_liquid, c.feed);
  }
}

TEST(LiquidSplitState, ShareAndExchangeKeepTheSolversLiquidOnTheHostsSide) {
  EXPECT_DOUBLE_EQ(liquid1_share(0.3, 0.1), 0.75);
  EXPECT_EQ(liquid1_share(1e-11, 0.0), 0.0);
  EXPECT_TRUE(split_exchanges_liquids(0.3, 0.75));
  EXPECT_TRUE(split_exchanges_liquids(0.7, 0.25));
  EXPECT_FALSE(split_exchanges_liquids(0.3, 0.25));
  EXPECT_FALSE(split_exchanges_liquids(0.7, 0.75));
  EXPECT_FALSE(split_exchanges_liquids(0.3, 0.5));  // an even share never exchanges
}

TEST(LiquidSplitState, HistoryIsCommittedWhenTimeAdvancesAndRestoredOtherwise) {
  State s{};
  s[15] = 1.0;
  for (int w = 1; w <= 6; ++w) s[w] = w * 10.0, s[w + 8] = -w;
  sync_split_history(s.data(), 1.0 + 1e-16);  // stands still: restored
  for (int w = 1; w <= 6; ++w) EXPECT_EQ(s[w], -w) << w;
  for (int w = 1; w <= 6; ++w) s[w] = w * 10.0;
  sync_split_history(s.data(), 2.0);  // advanced: committed
  for (int w = 1; w <= 6; ++w) EXPECT_EQ(s[w + 8], w * 10.0) << w;
  EXPECT_EQ(s[15], 2.0);
  EXPECT_EQ(s[7], 0.0);
  EXPECT_EQ(s[8], 0.0);
}

TEST(LiquidSplitState, FirstCallStartsTheHistoryAtThePresentState) {
  State s;
  s.fill(7.0);
  init_split_history(s.data(), 2, 800.0, 1000.0);
  EXPECT_EQ(s[1], 0.0);
  EXPECT_EQ(s[2], 2.0);
  EXPECT_EQ(s[4], 800.0);
  EXPECT_EQ(s[6], 1000.0);
  EXPECT_EQ(s[9], 0.0);
  EXPECT_EQ(s[10], 2.0);
  EXPECT_EQ(s[12], 800.0);
  EXPECT_EQ(s[14], 1000.0);
  EXPECT_EQ(s[3], 7.0);  // the densities at the last change are not touched
  EXPECT_EQ(s[5], 7.0);
}

// One row of the flip table: history (q, p, words 3 to 6), the call's s and densities, start.
struct Row {
  const char* name;
  int q, p;
  double w3, w4, w5, w6;
  int s;
  double rho1, rho2;
  bool start;
  bool flip;
  int s_after;
};

TEST(LiquidSplitState, FlipDecisionFollowsThePhasesByDensity) {
  const Row rows[] = {
      {"2 -> 2, order kept", 0, 2, 0, 800, 0, 1000, 2, 810, 990, false, false, 2},
      {"2 -> 2, order reversed", 0, 2, 0, 800, 0, 1000, 2, 990, 810, false, true, 2},
      {"2 -> 2, reversed the other way", 0, 2, 0, 1000, 0, 800, 2, 810, 990, false, true, 2},
      {"2 -> 2, equal densities keep", 0, 2, 0, 800, 0, 1000, 2, 900, 900, false, false, 2},
      {"2 -> 2, start flips", 0, 2, 0, 800, 0, 1000, 2, 810, 990, true, true, 2},
      {"1 -> 1 keeps", 0, 1, 0, 800, 0, 0, 1, 1000, 500, false, false, 1},
      {"1 -> 1, start decides", 0, 1, 0, 800, 0, 0, 1, 1000, 500, true, true, 1},
      {"1 -> 2, liquid 1 nearer the old one", 0, 1, 0, 800, 0, 0, 2, 805, 1000, false, false, 2},
      {"1 -> 2, liquid 2 nearer the old one", 0, 1, 0, 800, 0, 0, 2, 1000, 805, false, true, 2},
      {"-1 -> 2, liquid 2 nearer the old one", 0, -1, 0, 0, 0, 1000, 2, 800, 995, false, false, 2},
      {"-1 -> 2, liquid 1 nearer the old one", 0, -1, 0, 0, 0, 1000, 2, 995, 800, false, true, 2},
      {"0 -> 2 new pair, lighter first", 0, 0, 0, 0, 0, 0, 2, 800, 1000, false, false, 2},
      {"0 -> 2 new pair, heavier first", 0, 0, 0, 0, 0, 0, 2, 1000, 800, false, true, 2},
      {"1, 0 -> 2 near the old liquid 1", 1, 0, 800, 0, 0, 0, 2, 805, 1000, false, false, 2},
      {"1, 0 -> 2 near the old liquid 2", 1, 0, 800, 0, 0, 0, 2, 1000, 805, false, true, 2},
      {"-1, 0 -> 2 near the old liquid 2", -1, 0, 0, 0, 1000, 0, 2, 800, 1005, false, false, 2},
      {"-1, 0 -> 2 near the old liquid 1", -1, 0, 0, 0, 1000, 0, 2, 1005, 800, false, true, 2},
      {"2, 0 -> 2, old lighter first now heavier", 2, 0, 800, 0, 1000, 0, 2, 1000, 800, false, true, 2},
      {"2, 0 -> 2, old lighter first kept", 2, 0, 800, 0, 1000, 0, 2, 800, 1000, false, false, 2},
      {"2, 0 -> 2, old heavier first", 2, 0, 1000, 0, 800, 0, 2, 1000, 800, false, false, 2},
      {"2 -> 1 never flips", 0, 2, 0, 800, 0, 1000, 1, 1000, 500, true, false, 1},
      {"-1 -> 1 never flips", 0, -1, 0, 0, 0, 1000, 1, 1000, 500, false, false, 1},
      {"0, 0 -> 1 heavier than the estimate", 0, 0, 0, 0, 0, 0, 1, 1000, 800, false, true, -1},
      {"0, 0 -> -1 lighter than the estimate", 0, 0, 0, 0, 0, 0, -1, 800, 1000, false, false, -1},
      {"1, 0 -> 1 same label", 1, 0, 0, 0, 0, 0, 1, 800, 1000, false, false, 1},
      {"1, 0 -> -1 label changes back", 1, 0, 0, 0, 0, 0, -1, 800, 1000, false, true, 1},
      {"-1, 0 -> 1 label changes back", -1, 0, 0, 0, 0, 0, 1, 800, 1000, false, true, -1},
      {"2, 0 -> 1 nearer old liquid 1", 2, 0, 800, 0, 1000, 0, 1, 810, 1200, false, false, 1},
      {"2, 0 -> 1 nearer old liquid 2", 2, 0, 800, 0, 1000, 0, 1, 990, 1200, false, true, -1},
      // The present liquid 2 against old liquid 2, the estimate of liquid 1 against old liquid 1.
      {"2, 0 -> -1 kept", 2, 0, 800, 0, 1000, 0, -1, 805, 1002, false, false, -1},
      {"2, 0 -> -1 flips", 2, 0, 800, 0, 1000, 0, -1, 805, 850, false, true, 1},
      // Rows that tell this rule from its mirror (liquid 2 against both old densities, or the
      // old densities exchanged): liquid 2 at 950 is nearer old liquid 2, yet the estimate of
      // liquid 1 sits on old liquid 1, so the labels flip; and the other way round.
      {"2, 0 -> -1 flips: the estimate of liquid 1 is on old liquid 1", 2, 0, 800, 0, 1000, 0, -1, 800, 950, false,
       true, 1},
      {"2, 0 -> -1 kept: liquid 2 nearer old liquid 1, the estimate far off", 2, 0, 800, 0, 1000, 0, -1, 600, 880,
       false, false, -1},
      {"2 -> 0 never flips", 0, 2, 0, 800, 0, 1000, 0, 0, 0, true, false, 0},
      {"0 -> 0, start decides", 0, 0, 0, 0, 0, 0, 0, 0, 0, true, true, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    State s{};
    s[1] = r.q, s[2] = r.p, s[3] = r.w3, s[4] = r.w4, s[5] = r.w5, s[6] = r.w6;
    const State before = s;
    const FlipDecision d = decide_flip(s.data(), r.s, r.rho1, r.rho2, r.start);
    EXPECT_EQ(d.flip, r.flip);
    EXPECT_EQ(d.state, r.s_after);
    EXPECT_EQ(s, before);
  }
}

TEST(LiquidSplitState, AStateWordThatIsNoNumberReadsAsNoLiquid) {
  State s{};
  s[1] = std::numeric_limits<double>::quiet_NaN();
  s[2] = 1e300;
  // p and q read as 0: a new pair, heavier first, flips.
  EXPECT_TRUE(decide_flip(s.data(), 2, 1000, 800, false).flip);
  EXPECT_FALSE(decide_flip(s.data(), 2, 800, 1000, false).flip);
}

TEST(LiquidSplitState, LabellingShiftsTheHistoryOnAChangeAndStoresTheDensitiesOfTheLabels) {
  State s{};
  s[1] = 2, s[2] = 1, s[3] = 1, s[4] = 800, s[5] = 3, s[6] = 4;
  // 1 -> 2 with liquid 2 nearer the old lone liquid: a flip; the history shifts first, then words
  // 4 and 6 take the densities of the phases as now labelled.
  FlipDecision d = label_liquids_by_density(s.data(), 2, 1000, 805, false);
  EXPECT_TRUE(d.flip);
  EXPECT_EQ(s[1], 1.0);
  EXPECT_EQ(s[2], 2.0);
  EXPECT_EQ(s[3], 800.0);
  EXPECT_EQ(s[5], 4.0);
  EXPECT_EQ(s[4], 805.0);
  EXPECT_EQ(s[6], 1000.0);

  // The same split state again: no shift, only the latest densities move.
  d = label_liquids_by_density(s.data(), 2, 806, 1001, false);
  EXPECT_FALSE(d.flip);
  EXPECT_EQ(s[1], 1.0);
  EXPECT_EQ(s[3], 800.0);
  EXPECT_EQ(s[4], 806.0);
  EXPECT_EQ(s[6], 1001.0);

  // A lone liquid after no liquid, relabelled as liquid 2: the history records the new label and
  // only word 6 is written, with the present liquid's density.
  State t{};
  t[1] = 1, t[2] = 0, t[4] = 11, t[6] = 22;
  d = label_liquids_by_density(t.data(), -1, 1000, 700, false);
  EXPECT_TRUE(d.flip);
  EXPECT_EQ(d.state, 1);
  EXPECT_EQ(t[1], 0.0);
  EXPECT_EQ(t[2], 1.0);
  EXPECT_EQ(t[3], 11.0);
  EXPECT_EQ(t[5], 22.0);
  EXPECT_EQ(t[4], 700.0);  // liquid 1 is now the phase that came as liquid 2
  EXPECT_EQ(t[6], 22.0);
}

// The first call's identical-liquids flag and the equal-densities report, at their thresholds.
TEST(LiquidSplitState, IdenticalLiquidsAndEqualDensitiesAtTheirThresholds) {
  const double a[] = {0.5, 0.5}, near[] = {0.509, 0.491}, far[] = {0.511, 0.489};
  EXPECT_TRUE(identical_liquids(a, near, 2, 0.3, 0.3 + 5e-9));
  EXPECT_FALSE(identical_liquids(a, far, 2, 0.3, 0.3));         // a component differs by 0.011
  EXPECT_FALSE(identical_liquids(a, near, 2, 0.3, 0.3 + 2e-8));  // the fractions differ
  EXPECT_TRUE(identical_liquids(a, far, 0, 0.3, 0.3));           // no components compared
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(identical_liquids(a, near, 2, nan, nan));
  EXPECT_TRUE(equal_densities(kTwoLiquids, 800.0, 800.0 + 5e-6));
  EXPECT_FALSE(equal_densities(kTwoLiquids, 800.0, 800.0 + 2e-5));
  EXPECT_FALSE(equal_densities(kLiquid1Only, 800.0, 800.0));  // one liquid: nothing to tell apart
  EXPECT_FALSE(equal_densities(kTwoLiquids, nan, 800.0));
}

}  // namespace
}  // namespace lp::params
