// The shared steps of the parameter procedures: release, the first-call marker, data-set creation
// and its failures, the "not precalled" stop, the tolerance sign, relaxation and the copy, and the
// parameter prints.
#include "params/lifecycle.h"
#include "procif/allocation_faults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "params/data_set_snapshot.h"
#include "rigorous/rigorous_fixture.h"

namespace lp::testing {
namespace {

using datasets::Member;
using namespace rigorous;
using namespace params;

// The name appears in the error messages the tests look for. This procedure uses the first-call
// marker; a test that needs other behaviour changes a copy.
constexpr ProcedureInfo kProcedure{"pTest_par/GPLTST", request(1, 0, 0, 1), true, true, 1};
// The values are positions in kLayout, so the two lists must keep the same order.
enum Block { kAHL, kAVL, kMW };
// AHL has a row per component and two columns, AVL two values whatever the number of components,
// and the molar weights one value per component.
constexpr BlockLayout kLayout[] = {
    {"AHL", Member::AHL, true, 2, 1, 1},
    {"AVL", Member::AVL, false, 2, 1, 1},
    {"Molar weights", Member::MW, true, 1},
};

class LifecycleTest : public RigorousTest {
 protected:
  // Parameters for n components: AHL(i,k) = 10 i + k, AVL(k) = k / 1000, MW(i) = 16 i.
  static Params parameters(int64_t n) {
    Params p(kLayout, n);
    for (int64_t i = 1; i <= n; ++i) {
      p(kAHL, i, 1) = 10.0 * static_cast<double>(i) + 1;
      p(kAHL, i, 2) = 10.0 * static_cast<double>(i) + 2;
      p(kMW, i, 1) = 16.0 * static_cast<double>(i);
    }
    p(kAVL, 1, 1) = 0.001;
    p(kAVL, 1, 2) = 0.002;
    return p;
  }
  // A precall that stores p; returns the data-set number.
  double precall(Params& p) {
    double out = 0;
    int64_t status = LP_STATUS_OK;
    EXPECT_TRUE(store_parameters(kProcedure, LP_ICALL_PRECALL, state, &out, &status, p));
    EXPECT_EQ(status, LP_STATUS_OK);
    return out;
  }
  double state[20] = {};
};

TEST_F(LifecycleTest, ReleaseComesFirstAndLeavesNoDataSet) {
  for (int k = 0; k < 3; ++k) {
    double number = 0;
    int64_t code = 1;
    datasets::new_data_set(&number, &code);
  }
  state[0] = 999.0;
  int64_t status = 7;
  const CallStart start = begin_call(kProcedure, LP_ICALL_RELEASE, state, &status);
  EXPECT_TRUE(start.ended);
  EXPECT_FALSE(start.first_call);
  EXPECT_EQ(status, LP_STATUS_OK);
  EXPECT_EQ(datasets::store().count, 0);
  EXPECT_EQ(datasets::record(1), nullptr);
  EXPECT_EQ(state[0], 999.0);  // the marker is not touched
}

TEST_F(LifecycleTest, FirstCallFlagIsTheMarkerBeforeThePrecallWritesIt) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    double word0;
    int64_t icall;
    bool first;
    double after;
  } cases[] = {{999.0, 0, true, 999.0},    {998.5, 0, true, 998.5},  {999.4999, 3, true, 999.4999},
               {999.5, 0, false, 999.5},   {0.0, 1, false, 999.0},   {999.0, 1, true, 999.0},
               {nan, 0, false, nan},       {inf, 1, false, 999.0},   {-999.0, 0, false, -999.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.word0);
    SCOPED_TRACE(k.icall);
    state[0] = k.word0;
    int64_t status = LP_STATUS_OK;
    const CallStart start = begin_call(kProcedure, k.icall, state, &status);
    EXPECT_EQ(start.first_call, k.first);
    if (std::isnan(k.after)) {
      EXPECT_TRUE(std::isnan(state[0]));
    } else {
      EXPECT_EQ(state[0], k.after);
    }
    finish_first_call(start, state);
    if (k.first) {
      EXPECT_EQ(state[0], 0.0);
    }
  }
  // Without a marker the word is never read or written.
  ProcedureInfo plain = kProcedure;
  plain.first_call_marker = false;
  state[0] = 999.0;
  int64_t status = 5;
  EXPECT_FALSE(begin_call(plain, LP_ICALL_PRECALL, state, &status).first_call);
  EXPECT_EQ(state[0], 999.0);
}

TEST_F(LifecycleTest, PrecallCreatesTheDataSetWithTheProcedureShapes) {
  Params p = parameters(3);
  state[1] = 42.0;
  const double number = precall(p);
  EXPECT_EQ(number, 1.0);
  EXPECT_EQ(state[1], 1.0);
  const datasets::Record* set = datasets::record(1);
  ASSERT_NE(set, nullptr);
  const datasets::Array& ahl = set->member(Member::AHL);
  // The array has a leading index, here of extent 1, before component and column: AHL(2,1) is
  // stored at (1,2,1).
  EXPECT_EQ(ahl.rank(), 3);
  EXPECT_EQ(ahl.extent(1), 1);
  EXPECT_EQ(ahl.extent(2), 3);
  EXPECT_EQ(ahl.extent(3), 2);
  EXPECT_EQ(ahl(1, 2, 1), 21.0);
  EXPECT_EQ(ahl(1, 3, 2), 32.0);
  EXPECT_EQ(set->member(Member::AVL)(1, 2), 0.002);
  EXPECT_EQ(set->member(Member::MW)(3), 48.0);
  // AKVL is not in kLayout, so the precall leaves it without storage.
  EXPECT_FALSE(set->member(Member::AKVL).present());
  // A second precall makes data set 2.
  Params q = parameters(3);
  EXPECT_EQ(precall(q), 2.0);
}

TEST_F(LifecycleTest, ToleranceSignAndTheCopy) {
  tolerances(0.0, 0.5);  // scale 0.5 whatever the stored value
  struct Case {
    const char* what;
    double shift;  // added to AHL(2,1)
    double mw_shift;
    bool planned;
    double sign;
  } cases[] = {{"unchanged", 0.0, 0.0, true, 1.0},
               {"by exactly the tolerance", 0.5, 0.0, true, 1.0},
               {"beyond the tolerance", 0.5000001, 0.0, true, -1.0},
               {"beyond, backwards", -0.75, 0.0, true, -1.0},
               {"beyond, but not planned", 5.0, 0.0, false, 1.0},
               {"molar weights are not tested", 0.0, 100.0, true, 1.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    datasets::reset_store();
    Params p = parameters(2);
    precall(p);
    Params fresh = parameters(2);
    fresh(kAHL, 2, 1) += k.shift;
    fresh(kMW, 1, 1) += k.mw_shift;
    fresh.test(kAHL, k.planned);
    fresh.test(kAVL);
    double out = 0;
    int64_t status = LP_STATUS_OK;
    ASSERT_TRUE(store_parameters(kProcedure, 0, state, &out, &status, fresh));
    EXPECT_EQ(status, LP_STATUS_OK);
    EXPECT_EQ(out, k.sign * 1.0);
    EXPECT_EQ(state[1], 1.0);
    // The data set holds the new parameters whatever the test found.
    EXPECT_EQ(datasets::record(1)->member(Member::AHL)(1, 2, 1), 21.0 + k.shift);
    EXPECT_EQ(datasets::record(1)->member(Member::MW)(1), 16.0 + k.mw_shift);
  }
}

TEST_F(LifecycleTest, TheTolerancesAreAskedOncePerCallAndOnlyWithSomethingToTest) {
  tolerances(0.0, 0.5);
  Params p = parameters(3);
  precall(p);
  for (const bool tested : {true, false}) {
    SCOPED_TRACE(tested ? "six parameters tested" : "nothing tested");
    Params fresh = parameters(3);
    fresh.test(kAHL, tested);
    options.asked.clear();
    double out = 0;
    int64_t status = LP_STATUS_OK;
    ASSERT_TRUE(store_parameters(kProcedure, 0, state, &out, &status, fresh));
    EXPECT_EQ(options.asked, tested ? (std::vector<int32_t>{LP_OPTION_TIME, LP_OPTION_RELATIVE_TOLERANCE_INITIAL,
                                                            LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL})
                                    : std::vector<int32_t>{});
  }
}

TEST_F(LifecycleTest, RelaxedBlocksAreTestedAndStoredRelaxed) {
  tolerances(0.0, 1.0);
  Params p = parameters(2);
  precall(p);
  Params fresh = parameters(2);
  fresh(kAHL, 1, 1) = 11.0 + 4.0;  // moved by 4: relaxed by 0.75 it moves by 1, not beyond
  fresh.test(kAHL, true, 0.75);
  double out = 0;
  int64_t status = LP_STATUS_OK;
  datasets::Record* set = open_data_set(kProcedure, 0, state, &out, &status, fresh);
  ASSERT_NE(set, nullptr);
  EXPECT_DOUBLE_EQ(test_against(datasets::record_number(state[1]), fresh, &out), 1.0);
  EXPECT_EQ(out, 1.0);
  copy_into(*set, fresh);
  EXPECT_DOUBLE_EQ(set->member(Member::AHL)(1, 1, 1), 12.0);
  EXPECT_DOUBLE_EQ(fresh(kAHL, 1, 1), 12.0);
}

TEST_F(LifecycleTest, SignFollowsTheIncomingOutputWhereTheProcedureAsksForIt) {
  tolerances(0.0, 0.5);
  ProcedureInfo flips = kProcedure;
  flips.sign_follows_output = true;
  Params p = parameters(2);
  precall(p);
  double out = -1.0;  // the host hands back the negated number of the last call
  for (double expected : {1.0, -1.0}) {
    Params fresh = parameters(2);
    fresh(kAHL, 1, 1) += 10.0;
    fresh.test(kAHL);
    int64_t status = LP_STATUS_OK;
    ASSERT_TRUE(store_parameters(flips, 0, state, &out, &status, fresh));
    EXPECT_EQ(out, expected);
    datasets::record(1)->member(Member::AHL)(1, 1, 1) = 11.0;  // moved again next time
  }
}

// A procedure's own plan is made on normal calls only, once the data set is found, and decides
// what is tested.
TEST_F(LifecycleTest, OwnPlanIsMadeOnNormalCallsWithADataSetOnly) {
  tolerances(0.0, 0.5);
  int plans = 0;
  double out = 0;
  int64_t status = LP_STATUS_OK;
  Params p = parameters(2);
  ASSERT_TRUE(store_parameters(kProcedure, LP_ICALL_PRECALL, state, &out, &status, p, [&](Params&) { ++plans; }));
  EXPECT_EQ(plans, 0);
  for (bool tested : {false, true}) {
    SCOPED_TRACE(tested);
    Params fresh = parameters(2);
    fresh(kAHL, 1, 1) += 10.0;
    out = 1.0;
    ASSERT_TRUE(store_parameters(kProcedure, 0, state, &out, &status, fresh, [&](Params& q) {
      ++plans;
      q.test(kAHL, tested);
    }));
    EXPECT_EQ(out, tested ? -1.0 : 1.0);
    EXPECT_EQ(datasets::record(1)->member(Member::AHL)(1, 1, 1), 21.0);  // stored either way
    datasets::record(1)->member(Member::AHL)(1, 1, 1) = 11.0;
  }
  EXPECT_EQ(plans, 2);
  datasets::reset_store();
  EXPECT_FALSE(store_parameters(kProcedure, 0, state, &out, &status, p, [&](Params&) { ++plans; }));
  EXPECT_EQ(status, LP_STATUS_FAILED);
  EXPECT_EQ(plans, 2);
}

// The blocks of two liquids change places when their labels flip; the others stay.
TEST(LifecycleParams, ExchangeSwapsTwoBlocksOfOneShape) {
  constexpr BlockLayout layout[] = {
      {"AHL1", Member::AHL, true, 2, 1, 2}, {"AHL2", Member::AHL, true, 2, 2, 2}, {"MW", Member::MW, true, 1}};
  Params p(layout, 2);
  for (std::size_t b = 0; b < 3; ++b)
    for (int64_t k = 1; k <= layout[b].columns; ++k)
      for (int64_t i = 1; i <= 2; ++i) p(b, i, k) = 100.0 * static_cast<double>(b) + 10.0 * static_cast<double>(i) + k;
  // Each value spells out its block, row and column: 121 is block 1, row 2, column 1, and has to
  // turn up at p(0, 2, 1).
  p.exchange(0, 1);
  for (int64_t k = 1; k <= 2; ++k)
    for (int64_t i = 1; i <= 2; ++i) {
      const double own = 10.0 * static_cast<double>(i) + k;
      EXPECT_EQ(p(0, i, k), 100.0 + own);
      EXPECT_EQ(p(1, i, k), own);
    }
  EXPECT_EQ(p(2, 1, 1), 211.0);
  EXPECT_EQ(p(2, 2, 1), 221.0);
}

TEST_F(LifecycleTest, NormalCallWithoutADataSetIsStopped) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Params p = parameters(2);
  precall(p);  // data set 1 exists
  for (const double word : {0.0, 0.4, nan, 2.0, -7.0, 1e300}) {
    SCOPED_TRACE(word);
    sink.messages.clear();
    state[1] = word;
    Params fresh = parameters(2);
    fresh(kAHL, 1, 1) = -5.0;
    fresh.test(kAHL);
    double out = 123.0;
    int64_t status = LP_STATUS_OK;
    EXPECT_FALSE(store_parameters(kProcedure, 0, state, &out, &status, fresh));
    EXPECT_EQ(status, LP_STATUS_FAILED);
    EXPECT_EQ(printed("pTest_par/GPLTST not precalled", -1), 1);
    EXPECT_EQ(datasets::store().count, 1);
    EXPECT_EQ(datasets::record(1)->member(Member::AHL)(1, 1, 1), 11.0);
  }
}

// A fitted parameter that is not a finite number, NaN or either infinity, at any place of any
// block, stops the call before the data set: a precall makes none, a normal call leaves the
// stored parameters, and neither writes the output or the state's data-set word.
TEST_F(LifecycleTest, ParametersThatAreNotFiniteAreRefusedWherever) {
  const double inf = std::numeric_limits<double>::infinity();
  Params p = parameters(2);
  precall(p);
  const DataSetSnapshot stored = snapshot(1.0);
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(), inf, -inf})
    for (std::size_t b = 0; b < p.blocks(); ++b)
      for (int64_t i = 1; i <= p.rows(b); ++i)
        for (int64_t k = 1; k <= p.layout(b).columns; ++k)
          for (const int64_t icall : {int64_t{LP_ICALL_PRECALL}, int64_t{LP_ICALL_NORMAL}}) {
            SCOPED_TRACE(std::to_string(bad) + " at block " + std::to_string(b) + " (" + std::to_string(i) + ", " +
                         std::to_string(k) + "), ICALL " + std::to_string(icall));
            sink.messages.clear();
            Params fresh = parameters(2);
            fresh(b, i, k) = bad;
            fresh.test(kAHL);
            double out = 123.0;
            int64_t status = LP_STATUS_OK;
            const double word = state[1];
            EXPECT_FALSE(store_parameters(kProcedure, icall, state, &out, &status, fresh));
            EXPECT_EQ(status, LP_STATUS_FAILED);
            EXPECT_EQ(printed("pTest_par/GPLTST-F-Fitted parameters are not finite numbers, the data set is left as it was.",
                              -1),
                      1);
            EXPECT_EQ(out, 123.0);
            EXPECT_EQ(state[1], word);
            EXPECT_EQ(datasets::store().count, 1);
            EXPECT_TRUE(snapshot(1.0) == stored);
          }
}

TEST_F(LifecycleTest, ADataSetOfAnotherShapeIsNotWritten) {
  Params p = parameters(2);
  precall(p);
  Params wider = parameters(3);
  wider.test(kAHL);
  double out = 0;
  int64_t status = LP_STATUS_OK;
  EXPECT_FALSE(store_parameters(kProcedure, 0, state, &out, &status, wider));
  EXPECT_EQ(status, LP_STATUS_FAILED);
  EXPECT_EQ(printed("pTest_par/GPLTST-F-Data set 1 does not hold this procedure's parameters for 3 components.", -1),
            1);
  EXPECT_EQ(datasets::record(1)->member(Member::AHL).extent(2), 2);
}

TEST_F(LifecycleTest, AllocationFailures) {
  for (const int64_t before : {0, 1, 2}) {
    SCOPED_TRACE(before);  // 0: the store's array, 1: the first member, 2: the second member
    datasets::reset_store();
    sink.messages.clear();
    allocation_faults().fail_after = before;
    Params p = parameters(2);
    double out = -3.0;
    int64_t status = LP_STATUS_OK;
    state[1] = 0.0;
    EXPECT_FALSE(store_parameters(kProcedure, LP_ICALL_PRECALL, state, &out, &status, p));
    EXPECT_EQ(status, LP_STATUS_FAILED);
    EXPECT_EQ(printed("Allocation  failure: pTest_par/GPLTST. System Error Code = 12.", -1), 1);
    // A refused call hands out nothing: neither the output nor the state names the data set the
    // store may have made.
    EXPECT_EQ(out, -3.0);
    EXPECT_EQ(state[1], 0.0);
  }
}

TEST_F(LifecycleTest, ParametersPrintedUnderTheHostNames) {
  Context c({"PROPANE", "METHANE"}, "IDEAL");
  Params p = parameters(2);
  print_parameters("pTest_par/GPLTST", c.setup, p);
  EXPECT_TRUE(platform_lines.empty());  // print level 0
  TK_PRINT_LEVEL = 2;
  print_parameters("pTest_par/GPLTST", c.setup, p);
  // A block with a row per component prints a name for each column, AVL one for each value, and a
  // block with a single column no index at all.
  for (const char* name : {"AHL(,1)", "AHL(,2)", "AVL(1)", "AVL(2)", "Molar weights"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(platform_printed(name));
  }
  EXPECT_TRUE(platform_printed("pTest_par/GPLTST"));
  EXPECT_FALSE(platform_printed("Molar weights(,1)"));
}

}  // namespace
}  // namespace lp::testing
