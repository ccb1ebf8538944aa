// flash3_par's own behaviour through LM55IF_GPL3PFKC and GPLAWS: the work block's life, the
// labelling by key components, the data-set number's sign that follows the host's, the density
// labelling that waits for the time to start, and the vapour guess of the first call.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "hostlink/messages.h"
#include "params/full_store.h"
#include "params/three_phase_call.h"
#include "params/work_block.h"
#include "procif/dataset_store.h"

namespace lp::testing::e2e {
namespace {

class Flash3KcTest : public ThreePhaseTest {
 protected:
  void SetUp() override {
    ThreePhaseTest::SetUp();
    params::reset_work_block();
  }
  void TearDown() override {
    params::reset_work_block();
    ThreePhaseTest::TearDown();
  }
  ThreePhaseState s;
};

struct Offsets {
  int64_t base = 0;
  std::array<int64_t, 22> o{};
  void call(int64_t n, int64_t icall) {
    GPLAWS(&n, &base, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &o[6], &o[7], &o[8], &o[9], &o[10], &o[11], &o[12],
           &o[13], &o[14], &o[15], &o[16], &o[17], &o[18], &o[19], &o[20], &o[21], &icall);
  }
  bool evenly_spaced(int64_t n) const {
    for (int k = 1; k <= 22; ++k)
      if (o[static_cast<std::size_t>(k - 1)] != base + k * n) return false;
    return true;
  }
};

TEST_F(Flash3KcTest, WorkBlockIsReservedGrownFoundAgainAndReleased) {
  Offsets w;
  w.call(4, LP_ICALL_PRECALL);  // the first caller reserves 25 * 4 words
  ASSERT_GT(w.base, 0);
  EXPECT_TRUE(w.evenly_spaced(4));
  const int64_t handle = params::work_block().handle;
  *HS_Real(w.base + 25 * 4 - 1) = 7.5;  // the last word is the block's

  Offsets fewer;
  fewer.call(3, LP_ICALL_PRECALL);  // fewer components: the same block, spaced for 3
  EXPECT_EQ(fewer.base, w.base);
  EXPECT_EQ(params::work_block().handle, handle);
  EXPECT_TRUE(fewer.evenly_spaced(3));

  Offsets more;
  more.call(6, LP_ICALL_NORMAL);  // more components: a new, larger block
  EXPECT_NE(params::work_block().handle, handle);
  EXPECT_EQ(HS_Locate(&handle), 0);
  EXPECT_EQ(params::work_block().components, 6);
  EXPECT_TRUE(more.evenly_spaced(6));

  Offsets located;
  located.call(6, 99);
  EXPECT_EQ(located.base, more.base);

  const int64_t last = params::work_block().handle;
  Offsets released;
  released.base = 1000;
  released.call(6, LP_ICALL_RELEASE);
  EXPECT_EQ(params::work_block().handle, 0);
  EXPECT_EQ(HS_Locate(&last), 0);
  // Without a block the release leaves the base the caller passed, offsets from it.
  released.call(5, LP_ICALL_RELEASE);
  EXPECT_EQ(released.base, 1000);
  EXPECT_TRUE(released.evenly_spaced(5));

  Offsets again;
  again.call(2, 99);  // 99 with no block reserves one
  EXPECT_GT(again.base, 0);
  EXPECT_NE(params::work_block().handle, 0);
}

// A count the block cannot be made for, or a block the store cannot give, is refused in words:
// base and every offset 0 (never offsets made from the count), the block as it was. A release
// needs no count: it releases, leaves the base passed and gives offsets 0.
TEST_F(Flash3KcTest, WorkBlockRefusesCountsItCannotServe) {
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  const struct {
    int64_t n;
    const char* text;
  } counts[] = {{-1, "GPLAWS-F-No work block for -1 components: the count must be 1 to 4294967296."},
                {0, "GPLAWS-F-No work block for 0 components"},
                {int64_t{1} << 40, "GPLAWS-F-No work block for 1099511627776 components"},
                {kMax, "GPLAWS-F-No work block for 9223372036854775807 components"},
                {int64_t{1} << 31, "GPLAWS-F-The store could not give a work block of 53687091200 reals"}};
  for (const auto& c : counts)
    for (const int64_t icall : {LP_ICALL_PRECALL, LP_ICALL_NORMAL, LP_ICALL_LOCATE, LP_ICALL_RELEASE}) {
      SCOPED_TRACE(std::to_string(c.n) + ", ICALL " + std::to_string(icall));
      Offsets kept;
      kept.call(3, LP_ICALL_PRECALL);
      const int64_t handle = params::work_block().handle;
      ASSERT_NE(handle, 0);
      sink.messages.clear();
      Offsets w;
      w.base = 1000;
      w.o.fill(-9);
      w.call(c.n, icall);
      const bool countable = c.n >= 1 && c.n <= params::kWorkBlockLargestCount;
      const bool zeros = std::all_of(w.o.begin(), w.o.end(), [](int64_t v) { return v == 0; });
      EXPECT_TRUE(icall == LP_ICALL_RELEASE && countable ? w.evenly_spaced(c.n) : zeros);  // a release spaces by a count it can
      if (icall == LP_ICALL_RELEASE) {
        EXPECT_EQ(w.base, 1000);
        EXPECT_EQ(params::work_block().handle, 0);
        EXPECT_TRUE(sink.messages.empty());
        continue;
      }
      EXPECT_EQ(w.base, 0);
      EXPECT_EQ(printed(c.text, kSeverityError), 1);
      if (!countable) {  // refused before the store is asked
        EXPECT_EQ(params::work_block().handle, handle);
        EXPECT_EQ(HS_Locate(&handle), kept.base);
      }
      Offsets after;
      after.call(3, LP_ICALL_NORMAL);
      EXPECT_GT(after.base, 0);
      EXPECT_TRUE(after.evenly_spaced(3));
      after.call(3, LP_ICALL_RELEASE);
    }
}

TEST_F(Flash3KcTest, WorkBlockReplacesALostBlock) {
  Offsets w;
  // A block that went away with the platform's store is reserved anew, not used at offset 0.
  w.call(3, LP_ICALL_PRECALL);
  const int64_t handle = params::work_block().handle;
  HS_Release(&handle);
  w.call(3, LP_ICALL_NORMAL);
  EXPECT_GT(w.base, 0);
  EXPECT_NE(params::work_block().handle, handle);
}

// Liquid 2 is the liquid richer in the key components, whatever the densities; a text other
// than "Density" (the first seven characters, as written) selects them.
// A lone liquid on a store that is full: the split solver's block makes the store grow and free
// its old array, after which the feed is read where the store holds it now.
TEST_F(Flash3KcTest, SplitTestOnAFullStoreReadsTheFeedWhereTheStoreHoldsItNow) {
  Context c(kWaterButanolNitrogen, "PENG-ROB");
  ThreePhaseState one = s;
  one.x1 = one.x2 = {0.5, 0.5, 0.0};
  one.FL1 = 0.6;
  one.FL2 = 0.0;
  PackedCall call = three_phase(c, one, 0, "Density");
  call.call(&LM55IF_GPL3PFKC, LP_ICALL_PRECALL);
  call.call(&LM55IF_GPL3PFKC, LP_ICALL_NORMAL);
  ASSERT_EQ(call.status, LP_STATUS_OK);
  // From the lone liquid again.
  for (int input : {kX1, kX2})
    for (std::size_t i = 0; i < one.x1.size(); ++i) call.in(input, static_cast<int>(i)) = one.x1[i];
  call.in(kFL1) = 0.6;
  call.in(kFL2) = 0.0;
  expect_the_same_liquids_on_a_full_store(call, &LM55IF_GPL3PFKC, c.n, kX1, kX2);
}

TEST_F(Flash3KcTest, KeyComponentsGatherInLiquid2) {
  struct Case {
    const char* criterion;
    std::vector<std::string> keys;
    bool flip;
  } cases[] = {
      {"density", {"BUTANOL"}, true},           // liquid 1 is the butanol-rich one: exchanged
      {"Keys", {"NOTHERE", "WATER"}, false},    // water gathers in liquid 2 already
      {"Keys", {"NOTHERE"}, false},             // no key found: two liquids never flip
      {"Density by mass", {"BUTANOL"}, false},  // density labelling, time not started: no flip
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.criterion);
    datasets::reset_store();
    Context c(kWaterButanolNitrogen, "PENG-ROB");
    PackedCall p = three_phase(c, s, 0, k.criterion, k.keys);
    p.call(&LM55IF_GPL3PFKC, LP_ICALL_PRECALL);
    ASSERT_EQ(p.status, LP_STATUS_OK);
    EXPECT_EQ(p.vec(kX1, c.n), k.flip ? s.x2 : s.x1);
    EXPECT_EQ(p.vec(kX2, c.n), k.flip ? s.x1 : s.x2);
    ThreePhaseState labelled = s;
    if (k.flip) std::swap(labelled.x1, labelled.x2);
    expect_data_set_reproduces(c, labelled, 1.0);
  }
}

// A lone water and butanol liquid splits (the solver's liquid 1, the larger, is butanol-rich):
// by key components the liquid richer in the keys becomes liquid 2, by density the solver's
// liquid 1 stays liquid 1 for a host share above 0.5.
TEST_F(Flash3KcTest, ASplitPutsTheKeysInLiquid2) {
  struct Case {
    const char* criterion;
    std::vector<std::string> keys;
    int butanol_rich;  // the liquid that ends butanol-rich
  } cases[] = {{"Keys", {"WATER"}, 1}, {"Keys", {"BUTANOL"}, 2}, {"Density", {"BUTANOL"}, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.keys[0] + " " + k.criterion);
    datasets::reset_store();
    Context c(kWaterButanolNitrogen, "PENG-ROB");
    ThreePhaseState one = s;
    one.x1 = one.x2 = {0.5, 0.5, 0.0};
    one.FL1 = 0.6;
    one.FL2 = 0.0;
    PackedCall p = three_phase(c, one, 0, k.criterion, k.keys);
    p.call(&LM55IF_GPL3PFKC, LP_ICALL_PRECALL);
    ASSERT_EQ(p.status, LP_STATUS_OK);
    EXPECT_GT(p.vec(k.butanol_rich == 1 ? kX1 : kX2, c.n)[1], 0.85);
    EXPECT_GT(p.vec(k.butanol_rich == 1 ? kX2 : kX1, c.n)[0], 0.85);
  }
}

// A lone water-rich liquid with the key WATER is labelled liquid 2: ABS1 marks liquid 1 absent.
TEST_F(Flash3KcTest, ALoneLiquidRichInTheKeysIsLiquid2) {
  Context c(kWaterButanolNitrogen, "PENG-ROB");
  ThreePhaseState one = s;
  one.x1 = {1.0, 0.0, 0.0};  // water alone: no split
  one.FL1 = 0.5;
  one.FL2 = 0.0;
  PackedCall p = three_phase(c, one, 0, "Keys", {"WATER"});
  p.call(&LM55IF_GPL3PFKC, LP_ICALL_PRECALL);
  ASSERT_EQ(p.status, LP_STATUS_OK);
  EXPECT_EQ(p.outputs[2], 0.1);
  EXPECT_EQ(p.outputs[3], 0.0);
  EXPECT_EQ(p.vec(kX2, c.n), one.x1);
  EXPECT_EQ(p.in(kFL1), 0.0);
  EXPECT_EQ(p.in(kFL2), 0.5);
}

// The host passes the data-set number back with its sign; each refresh beyond tolerance changes
// it, standing still keeps it, and a number that is not the data set's is replaced.
TEST_F(Flash3KcTest, DataSetNumberSignFollowsTheHost) {
  Context c(kWaterButanolNitrogen, "PENG-ROB");
  PackedCall p = three_phase(c, s, 0, "Density");
  p.call(&LM55IF_GPL3PFKC, LP_ICALL_PRECALL);
  ASSERT_EQ(p.dataset(), 1.0);
  p.outputs[1] = -1.0;
  p.call(&LM55IF_GPL3PFKC, LP_ICALL_NORMAL);
  EXPECT_EQ(p.dataset(), -1.0);
  p.in(kT3) = s.T + 5.0;
  p.call(&LM55IF_GPL3PFKC, LP_ICALL_NORMAL);
  EXPECT_EQ(p.dataset(), 1.0);
  p.outputs[1] = 5.0;
  p.call(&LM55IF_GPL3PFKC, LP_ICALL_NORMAL);
  EXPECT_EQ(p.dataset(), 1.0);
}

// At time 0 the density labelling is held: a reversal of the density order does not flip.
TEST_F(Flash3KcTest, DensityLabellingWaitsForTheTimeToStart) {
  Context c(kWaterButanolNitrogen, "PENG-ROB");
  PackedCall p = three_phase(c, s, 0, "Density");
  p.call(&LM55IF_GPL3PFKC, LP_ICALL_PRECALL);
  p.call(&LM55IF_GPL3PFKC, LP_ICALL_NORMAL);
  for (std::size_t i = 0; i < s.x1.size(); ++i) {
    p.in(kX1, static_cast<int>(i)) = s.x2[i];
    p.in(kX2, static_cast<int>(i)) = s.x1[i];
  }
  p.call(&LM55IF_GPL3PFKC, LP_ICALL_NORMAL);
  EXPECT_EQ(p.status, LP_STATUS_OK);
  EXPECT_EQ(p.vec(kX1, c.n), s.x2);
  EXPECT_GT(p.in(kRHOL1), p.in(kRHOL2));
}

// The first call with no vapour composition takes the overall liquid, and the results print
// with the molar densities and molar weights.
TEST_F(Flash3KcTest, FirstCallVapourGuessIsTheOverallLiquid) {
  Context c(kWaterButanolNitrogen, "PENG-ROB");
  ThreePhaseState empty = s;
  empty.y = {0.0, 0.0, 0.0};
  PackedCall p = three_phase(c, empty, 0, "Density");
  p.state[0] = 999.0;
  TK_PRINT_LEVEL = 2;
  p.call(&LM55IF_GPL3PFKC, LP_ICALL_PRECALL);
  TK_PRINT_LEVEL = 0;
  ASSERT_EQ(p.status, LP_STATUS_OK);
  const std::vector<double> Y = p.vec(kY3, c.n);
  for (std::size_t i = 0; i < Y.size(); ++i) EXPECT_EQ(Y[i], s.FL1 * s.x1[i] + s.FL2 * s.x2[i]) << i;
  EXPECT_EQ(p.state[0], 999.0);  // left for the first normal call
  EXPECT_TRUE(platform_printed("Vapor Molar Wt."));
  EXPECT_TRUE(platform_printed("flash3_par/Liq 2"));
}

}  // namespace
}  // namespace lp::testing::e2e
