// llekc_par end to end through LM55IF_GPLLLEKC on the stand-in platform, for what sets it apart
// from pLLE_par (whose shared behaviour plle_par_test.cpp runs for both): the sign of the
// data-set number changes at each refresh beyond tolerance, the labels follow key components,
// the split test's fractions come back to the host, a later split that exchanged the liquids
// flips them back under "Density", the first-call marker, the absent-liquid markers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "params/full_store.h"
#include "params/liquid_liquid_call.h"
#include "params/work_block.h"
#include "procif/dataset_store.h"

namespace lp::testing::e2e {
namespace {

const std::vector<double> kFeed = {0.3, 0.55, 0.15};  // splits into about 70 % hexane-rich liquid

class LlekcTest : public TwoLiquidsTest {
 protected:
  PackedCall llekc(Context& on, const std::vector<double>& x1, const std::vector<double>& x2, double FL1, double FL2,
                   const char* crit = "Density", const std::vector<std::string>& keys = {}) {
    return liquids(on, kT_C, kP_bar, x1, x2, FL1, FL2, crit, keys);
  }
};

TEST_F(LlekcTest, EachRefreshBeyondToleranceChangesTheSignTheHostPassesBack) {
  PackedCall call = llekc(*c, light, heavy, 0.5, 0.5);
  call.call(&LM55IF_GPLLLEKC, LP_ICALL_PRECALL);
  ASSERT_EQ(call.dataset(), 1.0);
  call.call(&LM55IF_GPLLLEKC, LP_ICALL_NORMAL);
  EXPECT_EQ(call.dataset(), 1.0);
  const double expected[] = {-1.0, 1.0, -1.0};
  for (int k = 0; k < 3; ++k) {
    call.in(kLT) = kT_C + 1.0 + k;
    call.call(&LM55IF_GPLLLEKC, LP_ICALL_NORMAL);
    EXPECT_EQ(call.dataset(), expected[k]) << k;
    const std::vector<double> K = kll_values(call.in(kLT), 1.0, c->n), KLL = call.vec(kKLL, c->n);
    for (std::size_t i = 0; i < K.size(); ++i) EXPECT_NEAR(K[i], KLL[i], 1e-12 * KLL[i]);
  }
  call.call(&LM55IF_GPLLLEKC, LP_ICALL_NORMAL);  // no movement: the sign stays
  EXPECT_EQ(call.dataset(), -1.0);
  // A host that zeroes the output gets the number from the state, negated when it moved.
  call.outputs[1] = 0.0;
  call.in(kLT) = kT_C + 9.0;
  call.call(&LM55IF_GPLLLEKC, LP_ICALL_NORMAL);
  EXPECT_EQ(call.dataset(), -1.0);
  call.outputs[1] = 7.0;  // a number that is not the state's is replaced
  call.call(&LM55IF_GPLLLEKC, LP_ICALL_NORMAL);
  EXPECT_EQ(call.dataset(), 1.0);
}

// One liquid on a store that is full: the split solver's block makes the store grow and free its
// old array, after which the feed is read where the store holds it now.
TEST_F(LlekcTest, SplitTestOnAFullStoreReadsTheFeedWhereTheStoreHoldsItNow) {
  PackedCall call = llekc(*c, kFeed, kFeed, 1.0, 0.0);
  call.call(&LM55IF_GPLLLEKC, LP_ICALL_PRECALL);
  call.call(&LM55IF_GPLLLEKC, LP_ICALL_NORMAL);
  ASSERT_EQ(call.status, LP_STATUS_OK);
  // From the lone liquid again.
  for (int input : {kX1, kX2})
    for (std::size_t i = 0; i < kFeed.size(); ++i) call.in(input, static_cast<int>(i)) = kFeed[i];
  call.in(kFL1) = 1.0;
  call.in(kFL2) = 0.0;
  expect_the_same_liquids_on_a_full_store(call, &LM55IF_GPLLLEKC, c->n, kX1, kX2);
}

TEST_F(LlekcTest, TwoLiquidsAreLabelledByKeyComponentsWhateverTheirDensities) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    bool heavy_first;  // the order in which the host gives the liquids
    bool flip;
  } cases[] = {
      {"water key, already liquid 2", {"WATER"}, false, false},
      {"water key, liquid 1", {"WATER"}, true, true},
      {"hexane key, liquid 1", {"HEXANE"}, false, true},
      {"two keys summed", {"TOLUENE", "HEXANE", "BENZENE"}, true, false},
      {"no key found: no flip", {"TOLUENE"}, false, false},
      {"no key found either way", {"TOLUENE"}, true, false},
      {"names are compared as written", {"water"}, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::vector<double>& x1 = k.heavy_first ? heavy : light;
    const std::vector<double>& x2 = k.heavy_first ? light : heavy;
    TK_PRINT_LEVEL = 2;
    sink.messages.clear();
    PackedCall call = llekc(*c, x1, x2, 0.4, 0.6, "Key components", k.keys);
    call.call(&LM55IF_GPLLLEKC, LP_ICALL_PRECALL);
    EXPECT_EQ(call.status, k.flip ? 2 : 1);
    EXPECT_EQ(printed(" pLLEkc_par-W-Liquid phases have flipped around", 0), k.flip ? 1 : 0);
    EXPECT_EQ(call.vec(kX1, c->n), k.flip ? x2 : x1);
    EXPECT_EQ(call.in(kFL1), k.flip ? 0.6 : 0.4);
    EXPECT_EQ(absent1(call), 0.0);
    EXPECT_EQ(absent2(call), 0.0);
    // The data set follows the labels.
    const LiquidReference L1 = liquid(*c, kT_C - kOffsetDifference, kP_bar, call.vec(kX1, c->n));
    EXPECT_NEAR(density_of(1, kT_C, call.dataset()), L1.rho, 1e-12 * L1.rho);
    TK_PRINT_LEVEL = 0;
  }
}

// An ideal liquid never splits: the lone liquid keeps its composition and the key components
// decide which label it takes.
TEST_F(LlekcTest, LoneLiquidIsLabelledByItsKeyContent) {
  Context ideal(kWaterHexaneBenzene, "IDEAL");
  const std::vector<double> water_rich = {0.8, 0.1, 0.1}, water_poor = {0.1, 0.6, 0.3}, other = {0.3, 0.3, 0.4};
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    const std::vector<double>* lone;
    bool in_liquid1;
    bool ends_in_liquid1;
  } cases[] = {
      {"key-rich liquid 1 becomes liquid 2", {"WATER"}, &water_rich, true, false},
      {"key-poor liquid 1 stays", {"WATER"}, &water_poor, true, true},
      {"key-rich liquid 2 stays", {"WATER"}, &water_rich, false, false},
      {"key-poor liquid 2 becomes liquid 1", {"WATER"}, &water_poor, false, true},
      {"no key found: liquid 1 stays", {"NOTHING"}, &water_rich, true, true},
      {"no key found: liquid 2 becomes liquid 1", {"NOTHING"}, &water_rich, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::vector<double>& x1 = k.in_liquid1 ? *k.lone : other;
    const std::vector<double>& x2 = k.in_liquid1 ? other : *k.lone;
    PackedCall call = llekc(ideal, x1, x2, k.in_liquid1 ? 1.0 : 0.0, k.in_liquid1 ? 0.0 : 1.0, "keys", k.keys);
    call.call(&LM55IF_GPLLLEKC, LP_ICALL_PRECALL);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    EXPECT_EQ(call.vec(k.ends_in_liquid1 ? kX1 : kX2, 3), *k.lone);
    EXPECT_EQ(call.in(k.ends_in_liquid1 ? kFL1 : kFL2), 1.0);
    EXPECT_EQ(call.in(k.ends_in_liquid1 ? kFL2 : kFL1), 0.0);
    EXPECT_EQ(absent1(call), k.ends_in_liquid1 ? 0.0 : 0.1);
    EXPECT_EQ(absent2(call), k.ends_in_liquid1 ? 0.1 : 0.0);
    // The absent liquid is the lone one over 1.1.
    const std::vector<double> estimate = call.vec(k.ends_in_liquid1 ? kX2 : kX1, 3);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(estimate[i], (*k.lone)[i] / 1.1);
  }
}

// A split of a lone liquid gives the host the solver's fractions with the liquids, and the key
// components choose which of the two is liquid 2.
TEST_F(LlekcTest, SplitHandsBackTheFractionsWithTheLiquidsTheKeysChose) {
  for (const char* key : {"WATER", "HEXANE"}) {
    SCOPED_TRACE(key);
    for (double FL1 : {1.0, 0.0}) {
      PackedCall call = llekc(*c, kFeed, kFeed, FL1, 1.0 - FL1, "Key", {key});
      call.call(&LM55IF_GPLLLEKC, LP_ICALL_PRECALL);
      ASSERT_EQ(call.status, LP_STATUS_OK);
      const std::vector<double> X1 = call.vec(kX1, 3), X2 = call.vec(kX2, 3);
      EXPECT_EQ(X2[0] > X1[0], std::string(key) == "WATER");
      const double beta = call.in(kFL1);
      EXPECT_DOUBLE_EQ(call.in(kFL2), 1.0 - beta);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(beta * X1[i] + (1 - beta) * X2[i], kFeed[i], 1e-9) << i;
      EXPECT_EQ(absent1(call), 0.0);
      EXPECT_EQ(absent2(call), 0.0);
    }
  }
}

// "Density": a later call whose split test exchanged the solver's liquids (to keep the host's
// share on its side of 0.5) flips them back, so the host gets the solver's liquid 1 with its
// fraction.
TEST_F(LlekcTest, DensityLabelsALaterSplitAsTheSolverFoundIt) {
  const PlatformSplit s = platform_split(*c, kT_C, kP_bar, kFeed, 0.0);
  ASSERT_EQ(s.code, 1);
  // The solver's liquid 1 is the major one, on the other side of 0.5 than the host's share r = 0,
  // so the split test exchanges the liquids.
  ASSERT_GT(s.beta, 0.5);
  for (const char* crit : {"Density", "Density, then anything"}) {
    SCOPED_TRACE(crit);
    TK_PRINT_LEVEL = 2;
    sink.messages.clear();
    PackedCall call = llekc(*c, kFeed, kFeed, 0.0, 1.0, crit);
    // A committed history of two liquids with the solver's labels, so the densities keep them.
    call.state[10] = 2.0;
    call.state[12] = liquid(*c, kT_C, kP_bar, s.x1).rho;
    call.state[14] = liquid(*c, kT_C, kP_bar, s.x2).rho;
    call.call(&LM55IF_GPLLLEKC, LP_ICALL_PRECALL);
    EXPECT_EQ(printed(" pLLEkc_par-W-Liquid phases have flipped around", 0), 1);
    const std::vector<double> X1 = call.vec(kX1, 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(X1[i], s.x1[i], 1e-9) << i;
    EXPECT_NEAR(call.in(kFL1), s.beta, 1e-9);
    TK_PRINT_LEVEL = 0;
  }
  // The same call labelled by key components ignores the history: with hexane as the key, the
  // hexane-rich liquid is liquid 2 whatever the solver called it.
  PackedCall keyed = llekc(*c, kFeed, kFeed, 0.0, 1.0, "density", {"HEXANE"});
  keyed.call(&LM55IF_GPLLLEKC, LP_ICALL_PRECALL);
  EXPECT_GT(keyed.vec(kX2, 3)[1], keyed.vec(kX1, 3)[1]);
}

TEST_F(LlekcTest, FirstCallMarkerIsClearedWhenReadAndThePrecallKeepsIt) {
  PackedCall call = llekc(*c, light, heavy, 0.5, 0.5);
  call.state[0] = 999.0;  // the first-call work runs in the precall itself
  call.state[10] = -7.0;
  call.call(&LM55IF_GPLLLEKC, LP_ICALL_PRECALL);
  EXPECT_EQ(call.state[0], 999.0);
  EXPECT_EQ(call.state[10], 2.0);  // the split history started at two liquids
  call.state[10] = -7.0;
  call.call(&LM55IF_GPLLLEKC, LP_ICALL_NORMAL);
  EXPECT_EQ(call.state[0], 0.0);
  EXPECT_EQ(call.state[10], 2.0);
  call.state[10] = -7.0;
  call.call(&LM55IF_GPLLLEKC, LP_ICALL_NORMAL);  // no longer the first call
  EXPECT_EQ(call.state[10], -7.0);

  // pLLE_par clears the marker at the end of the call that read it, the precall included.
  PackedCall plle = liquids(*c, kT_C, kP_bar, light, heavy, 0.5, 0.5);
  plle.state[0] = 999.0;
  plle.call(&LM55IF_GPLLLE, LP_ICALL_PRECALL);
  EXPECT_EQ(plle.state[0], 0.0);
}

// The SALPAR results go through the work block shared with flash3_par: the call reserves it for
// its component count, a larger call grows it, and the release call gives it back.
TEST_F(LlekcTest, SharedWorkBlockFollowsTheCallsAndGoesWithTheRelease) {
  PackedCall call = llekc(*c, light, heavy, 0.5, 0.5);
  call.call(&LM55IF_GPLLLEKC, LP_ICALL_PRECALL);
  ASSERT_EQ(call.status, LP_STATUS_OK);
  EXPECT_NE(params::work_block().handle, 0);
  EXPECT_EQ(params::work_block().components, 3);
  const int64_t handle = params::work_block().handle;
  call.call(&LM55IF_GPLLLEKC, LP_ICALL_NORMAL);
  EXPECT_EQ(params::work_block().handle, handle);  // found again, not reserved anew

  Context four({"WATER", "HEXANE", "BENZENE", "PROPANE"}, "PENG-ROB");
  PackedCall larger = llekc(four, {0.4, 0.3, 0.2, 0.1}, {0.4, 0.3, 0.2, 0.1}, 1.0, 0.0);
  larger.call(&LM55IF_GPLLLEKC, LP_ICALL_PRECALL);
  EXPECT_EQ(larger.status, LP_STATUS_OK);
  EXPECT_EQ(params::work_block().components, 4);
  // The fit read back from the block is the fit: the data set reproduces the host's values.
  const std::vector<double> K = kll_values(kT_C, larger.dataset(), 4), KLL = larger.vec(kKLL, 4);
  for (std::size_t i = 0; i < K.size(); ++i) EXPECT_NEAR(K[i], KLL[i], 1e-12 * KLL[i]);

  larger.call(&LM55IF_GPLLLEKC, LP_ICALL_RELEASE);
  EXPECT_EQ(larger.status, LP_STATUS_OK);
  EXPECT_EQ(params::work_block().handle, 0);
  EXPECT_EQ(datasets::store().count, 0);
}

TEST_F(LlekcTest, PrintsAndRefusals) {
  TK_PRINT_LEVEL = 2;
  PackedCall call = llekc(*c, light, heavy, 0.5, 0.5);
  call.call(&LM55IF_GPLLLEKC, LP_ICALL_PRECALL);
  for (const char* name : {"AHL1(,1)", "AVL2(2)", "AKLL(,1)", "BKLL(,1)", "molar weights", "Liquid 2 Molar Wt.",
                           "KLL Values", "Liquid 1 Molar Density"})
    EXPECT_TRUE(platform_printed(name)) << name;
  TK_PRINT_LEVEL = 0;

  PackedCall negative = llekc(*c, light, heavy, 0.5, 0.5, "Keys", {"WATER"});
  negative.sizes[3] = -1;
  sink.messages.clear();
  negative.call(&LM55IF_GPLLLEKC, LP_ICALL_PRECALL);
  EXPECT_EQ(negative.status, LP_STATUS_FAILED);
  EXPECT_EQ(printed("llekc_par-F-Key component count -1 is negative.", -1), 1);
}

}  // namespace
}  // namespace lp::testing::e2e
