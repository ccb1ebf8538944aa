// TK_SetupCall: offsets, work vectors, the current context, and life across compaction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/context/platform_fixture.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace {

using SetupCallTest = tp_test::PlatformTest;

// [first, last] offsets of every vector of a record, checked to be disjoint and NaN-filled.
void expect_disjoint_nan_vectors(const int64_t* record, int64_t count, int64_t words) {
  // Spans are inclusive at both ends: a 3-word vector at offset 10 is stored as {10, 12}, so the
  // next one may start at 13 at the earliest.
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (int64_t w = 0; w < count; ++w) {
    SCOPED_TRACE(w);
    // The offset is dereferenced on the next line, so a non-positive one has to end the helper
    // here. ASSERT returns from this helper only; the calling test goes on.
    ASSERT_GT(record[w], 0);
    for (int64_t k = 0; k < words; ++k) ASSERT_TRUE(std::isnan(*HS_Real(record[w] + k)));
    spans.emplace_back(record[w], record[w] + words - 1);
  }
  // Once sorted by first word, comparing neighbours is enough: if every span starts past the end
  // of the one before it, no two can overlap.
  std::sort(spans.begin(), spans.end());
  for (size_t k = 1; k < spans.size(); ++k) EXPECT_GT(spans[k].first, spans[k - 1].second);
}

TEST_F(SetupCallTest, SuccessLeavesTheStatusAndFillsTheWorkRecords) {
  const int64_t record = open({"HEXANE", "WATER", "CO2"});
  // Two different starting values show that success writes nothing to the status; a setup that
  // stored any fixed code would fail at least one pass.
  for (int64_t before : {int64_t{1}, int64_t{2}}) {
    tp_test::Offsets o;
    int64_t status = before;
    TK_SetupCall(&record, &o.settings, &o.list, &o.map, &o.flags, &o.mw, &o.options, &status);
    EXPECT_EQ(status, before);
  }
  expect_disjoint_nan_vectors(TK_WORK_OFFSETS, TK_WORK_WORDS, 3);
  // With three components a work vector is checked over 3 words and a flash vector over 3 * 3 + 10
  // = 19.
  expect_disjoint_nan_vectors(TK_FLASH_OFFSETS, TK_FLASH_WORDS, 3 * 3 + 10);
}

TEST_F(SetupCallTest, WorkVectorsStartEveryCallAsNaNWhileContextBlocksKeepTheirContents) {
  const int64_t record = open({"HEXANE", "WATER"});
  tp_test::Offsets o = setup(record);
  *HS_Real(TK_WORK_OFFSETS[1]) = 0.25;
  *HS_Int(o.options + 5) = TK_PHASES_VLL;  // a caller that forgot to restore shows on the next call
  // The same record is set up again, so the 0.25 must be wiped from the work vector while the
  // option word survives.
  o = setup(record);
  EXPECT_TRUE(std::isnan(*HS_Real(TK_WORK_OFFSETS[1])));
  EXPECT_EQ(*HS_Int(o.options + 5), TK_PHASES_VLL);
}

TEST_F(SetupCallTest, BlocksAreFoundAgainAfterCompaction) {
  int64_t words = 500, handle = 0, offset = 0;
  ASSERT_EQ(HS_AllocReal(&words, &handle, &offset), HS_OK);  // below the context's blocks
  const int64_t record = open({"HEXANE", "WATER", "METHANE"});
  const tp_test::Offsets before = setup(record);
  *HS_Int(before.options + 3) = 77;
  // Freeing the lowest block leaves a 500-word gap under the context, which compaction closes by
  // moving the context's blocks down.
  ASSERT_EQ(HS_Release(&handle), HS_OK);
  ASSERT_GT(tp_store_compact(), 0);
  const tp_test::Offsets after = setup(record);
  EXPECT_EQ(after.settings, before.settings - 500);
  EXPECT_EQ(*HS_Int(after.options + 3), 77);
  // The offsets in before are stale after the move; less 500 they point to where the blocks now
  // lie.
  EXPECT_EQ(*HS_Int(after.map), *HS_Int(before.map - 500));
  EXPECT_EQ(HS_OFFSETS[305], after.mw - 1);
  EXPECT_EQ(TK_WORK_OFFSETS[0], TK_WORK_OFFSETS[1] - 3);
}

TEST_F(SetupCallTest, TheLatestSetupChoosesTheCurrentContext) {
  const int64_t a = open({"METHANE", "WATER"});
  const int64_t b = open({"TOLUENE", "BENZENE", "ACETONE"});
  char name[8];
  const int64_t first = 1;
  // Both records are already open, so a count of 2 shows that setup, not the order of opening,
  // picks the context.
  setup(a);
  EXPECT_EQ(HS_NCOMP, 2);
  TK_GetComponentInfo(&first, name, 8);
  // The name is padded with blanks to the 8 characters asked for, so the string is built with an
  // explicit length.
  EXPECT_EQ(std::string(name, 8), "WATER   ");
  setup(b);
  EXPECT_EQ(HS_NCOMP, 3);
  TK_GetComponentInfo(&first, name, 8);
  EXPECT_EQ(std::string(name, 8), "BENZENE ");
}

TEST_F(SetupCallTest, MissingArgumentsAreRefused) {
  const int64_t record = open({"WATER", "METHANE"});
  int64_t o[6] = {}, status = TP_STATUS_OK;
  TK_SetupCall(nullptr, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &status);
  EXPECT_EQ(status, TP_STATUS_FAILED);
  // Reset, because the failure left by the first call would otherwise satisfy the next check.
  status = TP_STATUS_OK;
  TK_SetupCall(&record, &o[0], &o[1], nullptr, &o[3], &o[4], &o[5], &status);
  EXPECT_EQ(status, TP_STATUS_FAILED);
  EXPECT_EQ(o[0], 0);
}

}  // namespace
