// TK_ComponentIdToIndex: host positions by id.
#include <gtest/gtest.h>

#include <string>

#include "platform/context/platform_fixture.h"
#include "thermoplatform/platform.h"

namespace {

using ComponentIndexTest = tp_test::PlatformTest;

// The index is the one-based place in the list given to open. Lower case and trailing blanks in
// the id don't change the match.
TEST_F(ComponentIndexTest, GivesTheHostPositionAndStatusOne) {
  const int64_t record = open({"TOLUENE", "METHANE", "WATER"});
  struct Case {
    const char* id;
    int64_t index;
  };
  for (const Case& c : {Case{"TOLUENE", 1}, Case{"methane", 2}, Case{"WATER                                   ", 3}}) {
    SCOPED_TRACE(c.id);
    // Starting from FAILED means the OK below must have been written by the call.
    int64_t index = 0, status = TP_STATUS_FAILED;
    TK_ComponentIdToIndex(c.id, &record, &index, &status, static_cast<int64_t>(std::string(c.id).size()));
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(status, TP_STATUS_OK);
  }
}

TEST_F(ComponentIndexTest, UnknownIdsAndRecordsAreRefused) {
  const int64_t record = open({"TOLUENE", "METHANE"});
  // This record was valid until closed and did contain WATER, so its case below is refused for the
  // record and not for the id.
  const int64_t closed = open({"WATER", "ETHANE"});
  tp_context_close(closed);
  // The record is held by pointer so that a case can also pass none at all.
  struct Case {
    const char* id;
    const int64_t* record;
    const char* report;
  };
  const Case cases[] = {{"WATER", &record, "component WATER is not in the property context"},
                        {"NOSUCH", &record, "component NOSUCH is not in the property context"},
                        {"", &record, "is not in the property context"},
                        {"WATER", &closed, "no open property context for component WATER"},
                        {"TOLUENE", nullptr, "no open property context"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    lines.clear();
    // Both outputs start at values a refusal must overwrite: the index has to be reset to 0 as
    // well as the status set to failed.
    int64_t index = 5, status = TP_STATUS_OK;
    TK_ComponentIdToIndex(c.id, c.record, &index, &status, static_cast<int64_t>(std::string(c.id).size()));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(status, TP_STATUS_FAILED);
    EXPECT_NE(printed().find(c.report), std::string::npos) << printed();
  }
}

}  // namespace
