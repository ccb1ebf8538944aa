// The local-property prerequisite check.
#include <string>
#include <vector>

#include "hostlink/host_doubles.h"
#include "hostlink/options.h"

namespace lp::testing {
namespace {

// Each element is the text of one PrintLine call, compared exactly, so the blank at the end of a
// first line is part of the message.
const std::vector<std::string> kTearingLines = {
    "Error - To use local properties, you must set Procedure Tearing ",
    "to a value of either \"update\" or \"start\""};
const std::vector<std::string> kTearUpdateLines = {"Error - To use local properties, you must use the tear ",
                                                   "update method \"direct\""};
const std::vector<std::string> kGearLines = {
    "Error - You cannot use the Gear (11.1) integrator with local properties because ",
    "it does not support tearing, please select another integration method"};

// The four integers are what the host answers; asked is the exact sequence of questions expected.
// The check stops at the first setting it refuses, so a refused case has a shorter list.
struct PrerequisiteCase {
  const char* name;
  int32_t tearing, tear_update, method, variant;
  bool ok;
  std::vector<std::string> lines;
  std::vector<int32_t> asked;
};

// Questions run in the order tearing, tear update, integration method. The variant is asked for
// just when the method is the Gear family, so the 0 given as variant in the other cases isn't
// read.
const PrerequisiteCase kCases[] = {
    {"update_direct",
     LP_TEARING_UPDATE,
     LP_TEAR_UPDATE_DIRECT,
     1,
     0,
     true,
     {},
     {LP_OPTION_PROCEDURE_TEARING, LP_OPTION_TEAR_UPDATE, LP_OPTION_INTEGRATION_METHOD}},
    {"start_direct",
     LP_TEARING_START,
     LP_TEAR_UPDATE_DIRECT,
     2,
     0,
     true,
     {},
     {LP_OPTION_PROCEDURE_TEARING, LP_OPTION_TEAR_UPDATE, LP_OPTION_INTEGRATION_METHOD}},
    {"tearing_0", LP_TEARING_NONE, LP_TEAR_UPDATE_DIRECT, 1, 0, false, kTearingLines, {LP_OPTION_PROCEDURE_TEARING}},
    {"tearing_3",
     LP_TEARING_COMPLETE,
     LP_TEAR_UPDATE_DIRECT,
     1,
     0,
     false,
     kTearingLines,
     {LP_OPTION_PROCEDURE_TEARING}},
    {"not_direct",
     LP_TEARING_UPDATE,
     2,
     1,
     0,
     false,
     kTearUpdateLines,
     {LP_OPTION_PROCEDURE_TEARING, LP_OPTION_TEAR_UPDATE}},
    {"family_5_other_variant",
     LP_TEARING_UPDATE,
     LP_TEAR_UPDATE_DIRECT,
     LP_INTEGRATION_GEAR_FAMILY,
     3,
     true,
     {},
     {LP_OPTION_PROCEDURE_TEARING, LP_OPTION_TEAR_UPDATE, LP_OPTION_INTEGRATION_METHOD, LP_OPTION_INTEGRATOR_VARIANT}},
    {"gear",
     LP_TEARING_UPDATE,
     LP_TEAR_UPDATE_DIRECT,
     LP_INTEGRATION_GEAR_FAMILY,
     LP_INTEGRATOR_VARIANT_GEAR_11_1,
     false,
     kGearLines,
     {LP_OPTION_PROCEDURE_TEARING, LP_OPTION_TEAR_UPDATE, LP_OPTION_INTEGRATION_METHOD, LP_OPTION_INTEGRATOR_VARIANT}},
};

class PrerequisiteTable : public HostlinkTest, public ::testing::WithParamInterface<PrerequisiteCase> {};

// The host is loaded with all four answers whatever the case expects, so its log shows where the
// check stopped by itself.
TEST_P(PrerequisiteTable, AsksTheHostAndExplainsRefusals) {
  const PrerequisiteCase& c = GetParam();
  RecordingSink sink;
  TableOptionsHandler host;
  host.answers[LP_OPTION_PROCEDURE_TEARING] = {0, c.tearing, 0, nullptr};
  host.answers[LP_OPTION_TEAR_UPDATE] = {0, c.tear_update, 0, nullptr};
  host.answers[LP_OPTION_INTEGRATION_METHOD] = {0, c.method, 0, nullptr};
  host.answers[LP_OPTION_INTEGRATOR_VARIANT] = {0, c.variant, 0, nullptr};
  attach(&sink, &host);
  EXPECT_EQ(prerequisites_ok(), c.ok);
  EXPECT_EQ(sink.lines, c.lines);
  EXPECT_EQ(host.asked, c.asked);
  if (!c.ok) {
    // Both lines of a refusal belong to one message, so there is a single end of message, with
    // severity -1.
    EXPECT_EQ(sink.ends, std::vector<int32_t>{-1});
  }
}

// The case name becomes part of the test's name, so each must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PrerequisiteTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using Prerequisites = HostlinkTest;

TEST_F(Prerequisites, GearTextIs151Characters) {
  RecordingSink sink;
  // The two lines have 80 and 69 characters; with 2 for the break that makes 151.
  attach(&sink, nullptr);
  // The joined text counts its line break as the two characters backslash and n.
  EXPECT_EQ(kGearLines[0].size() + 2 + kGearLines[1].size(), 151u);
}

// No host is attached, so the built-in answers alone must satisfy the check. Tearing, tear update
// and method are each 1 there, which passes without a question about the variant, and nothing may
// be printed.
TEST_F(Prerequisites, PassWithBuiltinAnswers) {
  const int64_t on = 1;
  GPLSETAH(&on);
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(prerequisites_ok());
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// The refused request yields 0, which the check then rejects as a tearing setting. That gives two
// messages, the refusal first, and no question follows the failed one.
TEST_F(Prerequisites, FailWithoutHostOnTheTearingSetting) {
  RecordingSink sink;
  attach(&sink, nullptr);
  EXPECT_FALSE(prerequisites_ok());
  std::vector<std::string> expected = {"ZRV Solver options not available, ZRV_RQST_F 30 refused"};
  expected.insert(expected.end(), kTearingLines.begin(), kTearingLines.end());
  EXPECT_EQ(sink.lines, expected);
  // The extra parentheses keep the macro from splitting its argument at the comma inside the
  // braces.
  EXPECT_EQ(sink.ends, (std::vector<int32_t>{LP_SEVERITY_OPTION_REFUSED, -1}));
}

}  // namespace
}  // namespace lp::testing
