// Chemistry reduction without electrolytes: full sets, fixed-K flags and solids from the context.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/context/platform_fixture.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace {

using ChemistryTest = tp_test::PlatformTest;

// Counts start at -1, which no valid result uses, so an output left unwritten shows up. The status
// starts at OK, so a refusal is seen only if the call writes it.
struct SortResult {
  std::vector<double> x1, x2, y, x_true;
  std::vector<int64_t> l1, m1, l2, m2, lv, mv, fixed_k, solids;
  int64_t n1 = -1, n2 = -1, nv = -1, differs = -1, nsolids = -1, status = TP_STATUS_OK;
};

// Runs TK_ChemistrySort on the list and options found at the given offsets. Every output array
// gets n entries preset to -1, so x1, x2 and y must each supply n values.
SortResult sort(const tp_test::Offsets& o, int64_t n, const double* x1, const double* x2, const double* y) {
  SortResult r;
  for (auto* v : {&r.x1, &r.x2, &r.y, &r.x_true}) v->assign(static_cast<size_t>(n), -1.0);
  for (auto* v : {&r.l1, &r.m1, &r.l2, &r.m2, &r.lv, &r.mv, &r.fixed_k, &r.solids}) v->assign(static_cast<size_t>(n), -1);
  const int64_t flags[4] = {1, 0, 0, 0};
  TK_ChemistrySort(&n, HS_Int(o.list), flags, x1, x2, y, HS_Int(o.options), r.x1.data(), &r.n1, r.l1.data(),
                   r.m1.data(), r.x2.data(), &r.n2, r.l2.data(), r.m2.data(), r.y.data(), &r.nv, r.lv.data(),
                   r.mv.data(), r.x_true.data(), &r.differs, r.fixed_k.data(), r.solids.data(), &r.nsolids,
                   &r.status);
  return r;
}

// Flags are given in the order of the opened ids, while results come back in kernel order, so the
// two orders are made to differ: WATER is opened last but is kernel component 1.
TEST_F(ChemistryTest, SortKeepsFullSetsAndTakesFlagsFromTheContextInKernelOrder) {
  // Kernel order: WATER, CO2, METHANE, DECANE.
  const tp_test::Offsets o =
      setup(open({"DECANE", "CO2", "METHANE", "WATER"}, "PENG-ROB", nullptr,
                 {TP_FLAG_NONVOLATILE, TP_FLAG_SOLID, 0, TP_FLAG_NONVOLATILE | TP_FLAG_SOLID}));
  // NaN as the whole second liquid would show up in any result computed from it. It never equals
  // itself, hence the isnan check below.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double x1[4] = {0.1, 0.2, 0.3, 0.4}, x2[4] = {nan, nan, nan, nan}, y[4] = {0.4, 0.3, 0.2, 0.1};
  const SortResult r = sort(o, 4, x1, x2, y);
  EXPECT_EQ(r.status, TP_STATUS_OK);
  EXPECT_EQ(r.differs, 0);
  EXPECT_EQ(r.n1, 4);
  EXPECT_EQ(r.n2, 4);
  EXPECT_EQ(r.nv, 4);
  const std::vector<int64_t> identity = {1, 2, 3, 4};
  for (const auto* v : {&r.l1, &r.m1, &r.l2, &r.m2, &r.lv, &r.mv}) EXPECT_EQ(*v, identity);
  EXPECT_EQ(r.x1, std::vector<double>(x1, x1 + 4));
  EXPECT_EQ(r.x_true, r.x1);
  EXPECT_EQ(r.y, std::vector<double>(y, y + 4));
  EXPECT_TRUE(std::isnan(r.x2[0]));  // an unrequested phase is copied unread
  // WATER and DECANE carry the nonvolatile flag and are kernel components 1 and 4. CO2 is only a
  // solid, so its entry stays 0.
  EXPECT_EQ(r.fixed_k, (std::vector<int64_t>{1, 0, 0, 1}));
  ASSERT_EQ(r.nsolids, 2);
  EXPECT_EQ(r.solids[0], 1);  // WATER
  EXPECT_EQ(r.solids[1], 2);  // CO2
}

// HEXANE, opened first, has no flag and WATER is nonvolatile. A fixed_k of 1 for the single entry
// therefore shows that the flag is looked up through the component the list names, not by position
// among the opened ids.
TEST_F(ChemistryTest, SortFollowsAReducedListItIsGiven) {
  const tp_test::Offsets o = setup(open({"HEXANE", "WATER"}, "IDEAL", "STEAM", {0, TP_FLAG_NONVOLATILE}));
  *HS_Int(o.list) = *HS_Int(o.settings + 38);  // a one-entry list naming water
  const double x = 1.0;
  const SortResult r = sort(o, 1, &x, &x, &x);
  EXPECT_EQ(r.l1[0], 1);
  EXPECT_EQ(r.fixed_k[0], 1);
}

TEST_F(ChemistryTest, SortRefusesRecordsOfNoContextAndNumbersOfNoComponent) {
  const tp_test::Offsets o = setup(open({"HEXANE", "WATER"}));
  const double x[2] = {0.5, 0.5};
  // The record word is put back before the list is damaged, so the second refusal can come only
  // from component number 7 in a two-component context.
  const int64_t saved = *HS_Int(o.options + 6);
  *HS_Int(o.options + 6) = 999;
  EXPECT_EQ(sort(o, 2, x, x, x).status, TP_STATUS_FAILED);
  *HS_Int(o.options + 6) = saved;
  *HS_Int(o.list + 1) = 7;
  // Drops the first refusal's output, so the message searched for below must come from the second
  // call.
  lines.clear();
  EXPECT_EQ(sort(o, 2, x, x, x).status, TP_STATUS_FAILED);
  EXPECT_NE(printed().find("TK_ChemistrySort-F-"), std::string::npos);
}

TEST_F(ChemistryTest, VerifyCopiesOrScattersByTheMappingList) {
  // The mapping holds one-based positions in the full vector: reduced entry 1 goes to position 4
  // and entry 2 to position 2, which gives {0, 2, 0, 1}.
  const int64_t n = 4, same = 0, differs = 1, n_reduced = 2, map[2] = {4, 2};
  const double reduced[4] = {1.0, 2.0, 3.0, 4.0};
  // The fifth element lies beyond n and must keep its -1, which catches a write past the end.
  double full[5] = {9, 9, 9, 9, -1};
  TK_ChemistryVerify(&same, &n, &n, nullptr, reduced, full);
  EXPECT_EQ(std::vector<double>(full, full + 5), (std::vector<double>{1, 2, 3, 4, -1}));
  TK_ChemistryVerify(&differs, &n, &n_reduced, map, reduced, full);
  EXPECT_EQ(std::vector<double>(full, full + 5), (std::vector<double>{0, 2, 0, 1, -1}));
  // Input and output share storage here. Position 1 holds the 5 bound for position 4 and must end
  // as 0, so clearing the output before reading the input would lose it.
  double inside[4] = {5.0, 6.0, 0.0, 0.0};  // reduced vector at the front of the full one
  TK_ChemistryVerify(&differs, &n, &n_reduced, map, inside, inside);
  EXPECT_EQ(std::vector<double>(inside, inside + 4), (std::vector<double>{0, 6, 0, 5}));
}

TEST_F(ChemistryTest, BubbleReductionIsTheFullSet) {
  const tp_test::Offsets o = setup(open({"HEXANE", "WATER", "METHANE"}));
  const int64_t n = 3;
  const double x[3] = {0.2, 0.3, 0.5};
  int64_t n_reduced = 0, list[3] = {}, map[3] = {}, differs = -1;
  double x_reduced[3] = {};
  TK_ChemistryBubble(&n, x, HS_Int(o.list), HS_Int(o.options), &n_reduced, list, x_reduced, map, &differs);
  EXPECT_EQ(n_reduced, 3);
  EXPECT_EQ(differs, 0);
  // With nothing removed, the reduced list repeats the context's own list, and the mapping is the
  // one-based identity.
  for (int64_t k = 0; k < 3; ++k) {
    EXPECT_EQ(list[k], *HS_Int(o.list + k));
    EXPECT_EQ(map[k], k + 1);
    EXPECT_EQ(x_reduced[k], x[k]);
  }
}

}  // namespace
