// Host interfaces looked up through the service provider, and the string-list fetch.
#include <cstring>
#include <string>
#include <vector>

#include "hostlink/host_doubles.h"

namespace lp::testing {
namespace {

// Runs lookup_service and fetch_string_list against an in-memory provider and string list, so no
// real host is needed. Each fake counts or records the calls it gets and returns a result set by
// the test. A test links the list to the provider, hands the provider over with attach, makes the
// call, then checks both the returned status and what the fakes saw.
const LpGuid kStringListId = LP_IID_STRING_LIST_SERVICE_INIT;

bool same_id(const LpGuid* a, const LpGuid& b) { return std::memcmp(a, &b, sizeof b) == 0; }

struct FakeStringList : StringListService {
  std::vector<std::string> texts;
  LpHResult result = LP_S_OK;
  int released = 0;
  int32_t selector = -1, count = -1;
  LpHResult QueryInterface(const LpGuid*, void**) override { return LP_E_FAIL; }
  uint32_t AddRef() override { return 1; }
  // Returns the number of releases so far, not the references left; tests read the counter to
  // check that the service is given back.
  uint32_t Release() override { return static_cast<uint32_t>(++released); }
  LpHResult GetStrings(int32_t sel, int32_t n, char** out) override {
    selector = sel;
    count = n;
    for (int32_t i = 0; i < n && i < static_cast<int32_t>(texts.size()); ++i) {
      // strncpy writes the full LP_STRING_LIST_FIELD characters, zero-padded, and adds no
      // terminator when the text is that long or longer.
      std::strncpy(out[i], texts[i].c_str(), LP_STRING_LIST_FIELD);
    }
    // The texts are already copied when a failing result is returned, so a caller that passed them
    // on regardless would be noticed.
    return result;
  }
};

struct FakeProvider : ServiceProvider {
  FakeStringList* list = nullptr;
  LpHResult failure = LP_S_OK;  // a negative value makes every lookup fail with it
  int queries = 0;
  LpHResult QueryInterface(const LpGuid* iid, void** out) override {
    ++queries;
    // Comes before the id check and leaves *out untouched, as a failed query would.
    if (failure < 0) return failure;
    if (!same_id(iid, kStringListId)) return LP_E_FAIL;
    *out = static_cast<StringListService*>(list);
    return LP_S_OK;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
};

using Services = HostlinkTest;

TEST_F(Services, LookupNeedsVersionThree) {
  FakeStringList list;
  FakeProvider provider;
  provider.list = &list;
  struct Case {
    int32_t version;
    LpHResult expected;
    bool stored;
  };
  // Version 1 does not even store the provider, version 2 stores it but lookups fail, and version
  // 3 does both.
  for (const Case c : {Case{1, LP_E_FAIL, false}, Case{2, LP_E_FAIL, true}, Case{3, LP_S_OK, true}}) {
    SCOPED_TRACE(c.version);
    provider.queries = 0;
    attach(nullptr, nullptr, &provider, c.version);
    EXPECT_EQ(current_service_provider(), c.stored ? &provider : nullptr);
    EXPECT_EQ(GetDLLInitializationData()->serviceProvider, c.stored ? &provider : nullptr);
    void* found = nullptr;
    EXPECT_EQ(lookup_service(&kStringListId, &found), c.expected);
    // Zero queries at version 2 shows that the refusal comes without asking the provider.
    EXPECT_EQ(provider.queries, c.version == 3 ? 1 : 0);
  }
}

TEST_F(Services, LookupBeforeHandshakeFails) {
  void* found = nullptr;
  EXPECT_EQ(lookup_service(&kStringListId, &found), LP_E_FAIL);
}

TEST_F(Services, FetchCopiesTextsIntoBlankFilledFields) {
  FakeStringList list;
  list.texts = {"alpha", std::string(45, 'w'), ""};
  FakeProvider provider;
  provider.list = &list;
  attach(nullptr, nullptr, &provider);
  char fields[3 * 8 + 1] = "########################";
  const int64_t selector = 7, count = 3;
  int64_t status = 99;
  fetch_string_list(&selector, &count, fields, &status, 8);
  EXPECT_EQ(status, LP_S_OK);
  // With a field length of 8, "alpha" gains three blanks, the 45 w's are cut to 8 with no
  // terminator, and the empty text becomes eight blanks.
  EXPECT_EQ(std::string(fields, 24), "alpha   wwwwwwww        ");
  EXPECT_EQ(list.selector, 7);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(list.released, 1);
}

TEST_F(Services, FetchFailuresLeaveTheFields) {
  FakeStringList list;
  list.texts = {"alpha"};
  FakeProvider provider;
  provider.list = &list;
  struct Case {
    const char* name;
    int32_t version;
    LpHResult query_failure, strings_result;
    int released;
  };
  // The cast makes the value negative, which FakeProvider needs to treat it as a failure.
  const LpHResult kNoInterface = static_cast<LpHResult>(0x80004002u);
  const Case cases[] = {
      {"version_2", 2, LP_S_OK, LP_S_OK, 0},
      {"query_fails", 3, kNoInterface, LP_S_OK, 0},
      {"get_strings_fails", 3, LP_S_OK, static_cast<LpHResult>(0x80070057u), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fakes are shared by all cases, so the count must restart for each.
    list.released = 0;
    provider.failure = c.query_failure;
    list.result = c.strings_result;
    attach(nullptr, nullptr, &provider, c.version);
    char fields[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    const int64_t selector = 1, count = 1;
    int64_t status = 0;
    fetch_string_list(&selector, &count, fields, &status, 8);
    // The earliest failure decides: version, then query, then GetStrings.
    EXPECT_EQ(status, c.version < 3 ? LP_E_FAIL : (c.query_failure < 0 ? c.query_failure : c.strings_result));
    EXPECT_EQ(std::string(fields, 8), "########");
    // Once the query has succeeded, the service must be released even if GetStrings fails.
    EXPECT_EQ(list.released, c.released);
  }
}

TEST_F(Services, FetchRejectsANegativeCount) {
  const int64_t selector = 1, count = -1;
  int64_t status = 0;
  fetch_string_list(&selector, &count, nullptr, &status, 8);
  EXPECT_EQ(status, LP_E_FAIL);
}

}  // namespace
}  // namespace lp::testing
