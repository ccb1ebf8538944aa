// The local-property prerequisite check.
#include <string>
#include <vector>

#include "hostlink/host_doubles.h"
#include "hostlink/options.h"

namespace lp::testing {
namespace {

// Runs the prerequisite check against a host that answers four option codes, and compares the
// verdict, the explanation and the order of the questions. The check asks 30, then 38, then 37,
// and goes on to 18 only when 37 gives 5. It stops at the first setting it refuses, so the list of
// codes asked shows how far it came. Two further tests run it without a host, once with the
// built-in answers and once with none.
const std::vector<std::string> kTearingLines = {
    "Error - To use local properties, you must set Procedure Tearing ",
    "to a value of either \"update\" or \"start\""};
// The blank at the end of the first line stays, because only blanks at the end of the whole
// message are dropped, not those before a line break.
const std::vector<std::string> kTearUpdateLines = {"Error - To use local properties, you must use the tear ",
                                                   "update method \"direct\""};
const std::vector<std::string> kGearLines = {
    "Error - You cannot use the Gear (11.1) integrator with local properties because ",
    "it does not support tearing, please select another integration method"};

// The four settings answer codes 30, 38, 37 and 18, in that order.
struct PrerequisiteCase {
  const char* name;
  int32_t tearing, tear_update, method, variant;
  bool ok;
  std::vector<std::string> lines;
  std::vector<int32_t> asked;
};

// Code 30 passes with 1 or 2 and fails on either side, with 0 or 3. Method 5 alone is not refused:
// variant 3 passes, and only variant 4 brings the Gear text.
const PrerequisiteCase kCases[] = {
    {"update_direct", 1, 1, 1, 0, true, {}, {30, 38, 37}},
    {"start_direct", 2, 1, 2, 0, true, {}, {30, 38, 37}},
    {"tearing_0", 0, 1, 1, 0, false, kTearingLines, {30}},
    {"tearing_3", 3, 1, 1, 0, false, kTearingLines, {30}},
    {"not_direct", 1, 2, 1, 0, false, kTearUpdateLines, {30, 38}},
    {"family_5_other_variant", 1, 1, 5, 3, true, {}, {30, 38, 37, 18}},
    {"gear", 1, 1, 5, 4, false, kGearLines, {30, 38, 37, 18}},
};

class PrerequisiteTable : public HostlinkTest, public ::testing::WithParamInterface<PrerequisiteCase> {};

TEST_P(PrerequisiteTable, AsksTheHostAndExplainsRefusals) {
  const PrerequisiteCase& c = GetParam();
  RecordingSink sink;
  TableOptionsHandler host;
  // The host can answer all four codes in every row, so a short list of questions means that the
  // check stopped and not that an answer was lacking.
  host.answers[30] = {0, c.tearing, 0, nullptr};
  host.answers[38] = {0, c.tear_update, 0, nullptr};
  host.answers[37] = {0, c.method, 0, nullptr};
  host.answers[18] = {0, c.variant, 0, nullptr};
  attach(&sink, &host);
  EXPECT_EQ(prerequisites_ok(), c.ok);
  EXPECT_EQ(sink.lines, c.lines);
  EXPECT_EQ(host.asked, c.asked);
  if (!c.ok) {
    EXPECT_EQ(sink.ends, std::vector<int32_t>{-1});
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PrerequisiteTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using Prerequisites = HostlinkTest;

// The two lines have 80 and 69 characters, so 80 + 2 + 69 = 151.
TEST_F(Prerequisites, GearTextIs151Characters) {
  RecordingSink sink;
  attach(&sink, nullptr);
  // The joined text counts its line break as the two characters backslash and n.
  EXPECT_EQ(kGearLines[0].size() + 2 + kGearLines[1].size(), 151u);
}

// The built-in answers to 30, 38 and 37 are all 1, so the check passes without asking 18, whose
// built-in answer 4 would be refused together with method 5.
TEST_F(Prerequisites, PassWithBuiltinAnswers) {
  const int64_t on = 1;
  GPLSETAH(&on);
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(prerequisites_ok());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// The refused request for 30 yields 0, which fails like a tearing setting of 0. The user therefore
// sees two messages, the refusal first and then the tearing text, each with its own severity.
TEST_F(Prerequisites, FailWithoutHostOnTheTearingSetting) {
  RecordingSink sink;
  attach(&sink, nullptr);
  EXPECT_FALSE(prerequisites_ok());
  std::vector<std::string> expected = {"ZRV Solver options not available, ZRV_RQST_F 30 refused"};
  expected.insert(expected.end(), kTearingLines.begin(), kTearingLines.end());
  EXPECT_EQ(sink.lines, expected);
  EXPECT_EQ(sink.ends, (std::vector<int32_t>{LP_SEVERITY_OPTION_REFUSED, -1}));
}

}  // namespace
}  // namespace lp::testing
