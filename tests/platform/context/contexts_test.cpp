// Property contexts: opening, kernel order against host order, refusals, closing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/context/platform_fixture.h"
#include "hoststore/store.h"
#include "thermodata/component_table.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace {

using ContextTest = tp_test::PlatformTest;

// The lookup result is dereferenced unchecked, so pass only ids that the component table holds.
int64_t database_index(const char* id) { return tp::find_component(id)->database_index; }

// Kernel component k's id, through the context's own map and the host's list.
std::string kernel_id(const tp_test::Offsets& o, const std::vector<const char*>& host_ids, int64_t k) {
  // Two one-based numbers are undone here. The map starts at o.map, so component k sits at k - 1,
  // and the entry stored there is itself a one-based host position. With the map {3, 2, 4, 1}, k =
  // 1 reads 3 and takes host_ids[2]. The id returned is the table's spelling, not the host's.
  return tp::find_component(host_ids[static_cast<size_t>(*HS_Int(o.map + k - 1) - 1)])->id;
}

// The ids come in mixed case, one with blanks around it, and the method names in lower case, so
// opening also depends on matching that ignores both.
TEST_F(ContextTest, KernelOrderIsDatabaseOrderAndDiffersFromHostOrder) {
  const std::vector<const char*> ids = {"TOLUENE", "methane", " WATER ", "PROPANE"};
  const int64_t record = open(ids, "peng-rob", "steam");
  EXPECT_EQ(tp_context_component_count(record), 4);
  const tp_test::Offsets o = setup(record);
  // Kernel order by database index: WATER(1), METHANE(5), PROPANE(7), TOLUENE(16).
  const std::vector<int64_t> expected_map = {3, 2, 4, 1};
  // Zero lies below every database index, since those start at 1. The strict comparison in the
  // loop then proves rising order and also rules out a component appearing twice.
  int64_t previous = 0;
  for (int64_t k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    // The list just numbers the components in kernel order; the link back to the host's order is
    // in the map alone.
    EXPECT_EQ(*HS_Int(o.list + k - 1), k);
    EXPECT_EQ(*HS_Int(o.map + k - 1), expected_map[static_cast<size_t>(k - 1)]);
    const int64_t index = database_index(kernel_id(o, ids, k).c_str());
    EXPECT_GT(index, previous);
    previous = index;
    EXPECT_EQ(*HS_Real(o.mw + k - 1), tp::find_component(kernel_id(o, ids, k))->mw_kg_per_kmol);
    // This base is used without the - 1 that o.mw needs: k = 1 must reach the same weight here as
    // o.mw + 0 does.
    EXPECT_EQ(*HS_Real(HS_OFFSETS[305] + k), *HS_Real(o.mw + k - 1));
  }
  EXPECT_EQ(*HS_Int(o.settings + 0), 4);
  EXPECT_EQ(*HS_Int(o.settings + 38), 1);  // water is kernel component 1
  EXPECT_EQ(*HS_Int(o.settings + 4), TK_METHOD_PENG_ROB);
  EXPECT_EQ(*HS_Int(o.settings + 5), TK_METHOD_STEAM);
  EXPECT_EQ(HS_NCOMP, 4);
}

// The host order here already rises by database index, which would give the map {1, 2, 3}. Moving
// each component up one place and the first to the end gives {2, 3, 1}, so code that confuses host
// and kernel positions still shows. In this case the kernel order does not rise by database index.
TEST_F(ContextTest, HostOrderEqualToDatabaseOrderIsRotatedSoTheOrdersStillDiffer) {
  const std::vector<const char*> ids = {"WATER", "METHANE", "ETHANE"};
  const tp_test::Offsets o = setup(open(ids, "IDEAL"));
  const std::vector<int64_t> expected_map = {2, 3, 1};
  for (int64_t k = 1; k <= 3; ++k) EXPECT_EQ(*HS_Int(o.map + k - 1), expected_map[static_cast<size_t>(k - 1)]);
  EXPECT_EQ(*HS_Int(o.settings + 38), 3);  // water went last
}

// Word 4 carries the free-water method. It repeats the main method when the water argument is
// null, empty or "none", and STEAM changes that word alone. Words 1 and 2 swap between 0 and 1
// with the main method.
TEST_F(ContextTest, PropertyOptionWordsFollowTheMethods) {
  struct Case {
    const char* method;
    const char* water;
    std::vector<int64_t> words;  // words 0 to 5
  };
  const Case cases[] = {
      {"IDEAL", nullptr, {TK_METHOD_IDEAL, 0, 1, 0, TK_METHOD_IDEAL, TK_PHASES_VL}},
      {"IDEAL", "STEAM", {TK_METHOD_IDEAL, 0, 1, 0, TK_METHOD_STEAM, TK_PHASES_VL}},
      {"PENG-ROB", "", {TK_METHOD_PENG_ROB, 1, 0, 0, TK_METHOD_PENG_ROB, TK_PHASES_VL}},
      {"PENG-ROB", "none", {TK_METHOD_PENG_ROB, 1, 0, 0, TK_METHOD_PENG_ROB, TK_PHASES_VL}},
      {"PENG-ROB", "STEAM", {TK_METHOD_PENG_ROB, 1, 0, 0, TK_METHOD_STEAM, TK_PHASES_VL}},
  };
  for (const Case& c : cases) {
    // A null water method is replaced by text because building a string from a null pointer is
    // undefined.
    SCOPED_TRACE(std::string(c.method) + " / " + (c.water ? c.water : "(null)"));
    const int64_t record = open({"WATER", "HEXANE"}, c.method, c.water);
    const tp_test::Offsets o = setup(record);
    for (int64_t w = 0; w < 6; ++w) EXPECT_EQ(*HS_Int(o.options + w), c.words[static_cast<size_t>(w)]) << "word " << w;
    EXPECT_EQ(*HS_Int(o.options + 6), *HS_Int(o.settings + 1));  // the context number, also h1
  }
}

TEST_F(ContextTest, FlagsArriveInKernelOrder) {
  const std::vector<const char*> ids = {"DECANE", "NITROGEN", "WATER"};
  const tp_test::Offsets o = setup(open(ids, "IDEAL", nullptr, {TP_FLAG_NONVOLATILE, 0, TP_FLAG_SOLID}));
  // Kernel order WATER, NITROGEN, DECANE.
  EXPECT_EQ(*HS_Int(o.flags + 0), TP_FLAG_SOLID);
  EXPECT_EQ(*HS_Int(o.flags + 1), 0);
  EXPECT_EQ(*HS_Int(o.flags + 2), TP_FLAG_NONVOLATILE);
  // One component is non-volatile and one is solid, so both words are 1; this input cannot tell a
  // count from a yes/no mark.
  EXPECT_EQ(*HS_Int(o.settings + 6), 1);
  EXPECT_EQ(*HS_Int(o.settings + 7), 1);
}

TEST_F(ContextTest, RefusalsNameEveryOffendingItemAndLeaveTheRecordAlone) {
  struct Case {
    const char* what;
    std::vector<const char*> ids;
    const char* method;
    const char* water;
    std::vector<int64_t> flags;
    std::vector<std::string> named;
  };
  // The "several at once" row needs all three names in a single message, so checking must go on
  // after the first bad item. In the flags row, "component 2" is a one-based position.
  const Case cases[] = {
      {"unknown ids", {"WATER", "UNOBTAIN", "METHANE", "XENON"}, "IDEAL", nullptr, {}, {"\"UNOBTAIN\"", "\"XENON\""}},
      {"unknown method", {"WATER"}, "SRK", nullptr, {}, {"\"SRK\"", "IDEAL, PENG-ROB"}},
      {"no method", {"WATER"}, nullptr, nullptr, {}, {"property method \"\""}},
      {"unknown free-water method", {"WATER"}, "IDEAL", "IAPWS", {}, {"\"IAPWS\""}},
      {"repeated id", {"WATER", "water"}, "IDEAL", nullptr, {}, {"WATER given twice"}},
      {"unknown flag bits", {"WATER", "METHANE"}, "IDEAL", nullptr, {0, 4}, {"component 2", "flags 4"}},
      {"several at once", {"FOO"}, "BAR", "BAZ", {}, {"\"FOO\"", "\"BAR\"", "\"BAZ\""}},
      {"no components", {}, "IDEAL", nullptr, {}, {"no components"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A recognisable starting value shows whether a refused open wrote to the caller's record.
    int64_t record = 12345;
    char message[512] = "";
    const TpContextSpec definition{c.ids.data(), static_cast<int64_t>(c.ids.size()), c.method, c.water,
                             c.flags.empty() ? nullptr : c.flags.data()};
    EXPECT_EQ(tp_context_open(&definition, &record, message, sizeof message), TP_REFUSED);
    EXPECT_EQ(record, 12345);
    for (const std::string& name : c.named) EXPECT_NE(std::string(message).find(name), std::string::npos) << message;
  }
  int64_t record = 0;
  EXPECT_EQ(tp_context_open(nullptr, &record, nullptr, 0), TP_REFUSED);
  // Taken after all the refusals, this catches any of them that kept a block it had allocated.
  EXPECT_EQ(tp::store_live_blocks(), 0);
}

TEST_F(ContextTest, ShortMessageBuffersAreCutNotOverrun) {
  const std::vector<const char*> ids = {"UNOBTAINIUM"};
  const TpContextSpec definition{ids.data(), 1, "IDEAL", nullptr, nullptr};
  char message[16];
  std::memset(message, 'x', sizeof message);
  int64_t record = 0;
  // The stated size is 8 though the array has 16, so seven characters and the terminator fit.
  // Index 8 is the first byte past the limit and must keep its fill.
  EXPECT_EQ(tp_context_open(&definition, &record, message, 8), TP_REFUSED);
  EXPECT_EQ(std::strlen(message), 7u);
  EXPECT_EQ(message[8], 'x');
}

TEST_F(ContextTest, ClosedAndForeignRecordsAreUnknown) {
  const int64_t record = open({"WATER", "METHANE"});
  const int64_t other = open({"ETHANE", "PROPANE"});
  ASSERT_NE(record, other);
  EXPECT_EQ(tp_context_close(record), TP_OK);
  EXPECT_EQ(tp_context_close(record), TP_REFUSED);
  EXPECT_EQ(tp_context_component_count(record), 0);
  for (int64_t bad : {record, int64_t{0}, int64_t{1}, other + 1, other & 0xFFFFFFFF}) {
    SCOPED_TRACE(bad);
    int64_t o[6] = {9, 9, 9, 9, 9, 9}, status = TP_STATUS_OK;
    lines.clear();
    TK_SetupCall(&bad, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &status);
    EXPECT_EQ(status, TP_STATUS_FAILED);
    for (int64_t v : o) EXPECT_EQ(v, 0);
    EXPECT_NE(printed().find("TK_SetupCall-F-"), std::string::npos);
  }
  setup(other);  // the remaining context is untouched
  EXPECT_EQ(tp_context_close(other), TP_OK);
  EXPECT_EQ(tp::store_live_blocks(), 0);  // closing released every block
}

// With one component there is nothing to rotate, so host and kernel order have to coincide.
TEST_F(ContextTest, ASingleComponentContextOpens) {
  const tp_test::Offsets o = setup(open({"WATER"}, "IDEAL", "STEAM"));
  EXPECT_EQ(*HS_Int(o.map), 1);
  EXPECT_EQ(*HS_Int(o.settings + 38), 1);
}

// The database listing names exactly the ids a context opens with, in database order, and
// nothing outside 1..count.
TEST_F(ContextTest, DatabaseListingNamesEveryComponentAContextOpensWith) {
  const int64_t count = tp_database_component_count();
  ASSERT_EQ(count, static_cast<int64_t>(tp::component_table().size()));
  EXPECT_EQ(tp_database_component_id(0), nullptr);
  EXPECT_EQ(tp_database_component_id(count + 1), nullptr);
  for (int64_t i = 1; i <= count; ++i) {
    const char* id = tp_database_component_id(i);
    ASSERT_NE(id, nullptr) << i;
    EXPECT_EQ(database_index(id), i) << id;
    // The partner must differ from the id under test, because a repeated id is refused.
    const char* other = std::strcmp(id, "WATER") == 0 ? "METHANE" : "WATER";
    EXPECT_GT(open({id, other}, "IDEAL", nullptr), 0) << id;
  }
}

}  // namespace
