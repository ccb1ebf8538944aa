// Option requests: built-in answers, the host's handler, refusals.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hostlink/host_doubles.h"
#include "hostlink/options.h"

namespace lp::testing {
namespace {

// The -7 values and the filled text are markers that reveal which outputs a request wrote. The
// text takes all ten characters with no terminator, so it has to be compared with an explicit
// length of 10.
struct Answer {
  int64_t integer = -7;
  double real = -7.0;
  int64_t status = -7;
  char text[10] = {'u', 'n', 't', 'o', 'u', 'c', 'h', 'e', 'd', '!'};
};

Answer request(int64_t code) {
  Answer a;
  option_request(&code, &a.integer, &a.real, a.text, &a.status);
  return a;
}

using OptionRequest = HostlinkTest;

// The attached host has an empty table but logs each question, so an empty log at the end proves
// that the built-in table gave the answers.
TEST_F(OptionRequest, BuiltinTableAnswersWithoutAskingTheHost) {
  TableOptionsHandler host;
  attach(nullptr, &host);
  const int64_t on = 1;
  GPLSETAH(&on);
  struct Case {
    int64_t code;
    int64_t integer;
    double real;
    int64_t status;
  };
  // Codes outside the built-in table, including 0 and a negative one, fail with integer and real
  // set to 0 instead of keeping the -7 markers.
  const Case cases[] = {{LP_OPTION_INTEGRATOR_VARIANT, 4, 0, LP_OPTION_ANSWERED},
                        {LP_OPTION_PROCEDURE_TEARING, 1, 0, LP_OPTION_ANSWERED},
                        {LP_OPTION_RELATIVE_TOLERANCE_INITIAL, 0, 1e-5, LP_OPTION_ANSWERED},
                        {LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL, 0, 1e-5, LP_OPTION_ANSWERED},
                        {LP_OPTION_SOLUTION_MODE, 4, 0, LP_OPTION_ANSWERED},
                        {LP_OPTION_ABSOLUTE_TOLERANCE, 0, 1e-5, LP_OPTION_ANSWERED},
                        {LP_OPTION_INTEGRATION_METHOD, 1, 0, LP_OPTION_ANSWERED},
                        {LP_OPTION_TEAR_UPDATE, 1, 0, LP_OPTION_ANSWERED},
                        {LP_OPTION_RELATIVE_TOLERANCE, 0, 1e-5, LP_OPTION_ANSWERED},
                        {32, 0, 0, LP_STATUS_FAILED},
                        {39, 0, 0, LP_STATUS_FAILED},
                        {40, 0, 0, LP_STATUS_FAILED},
                        {41, 0, 0, LP_STATUS_FAILED},
                        {0, 0, 0, LP_STATUS_FAILED},
                        {-5, 0, 0, LP_STATUS_FAILED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const Answer a = request(c.code);
    EXPECT_EQ(a.integer, c.integer);
    EXPECT_EQ(a.real, c.real);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(std::string(a.text, 10), "untouched!");
  }
  // The time is the processor time used so far.
  const Answer time = request(LP_OPTION_TIME);
  EXPECT_EQ(time.status, 0);
  EXPECT_GE(time.real, 0.0);
  EXPECT_LT(time.real, 1e6);
  EXPECT_TRUE(host.asked.empty());
  // Turning the switch off sends the same request to the host again. Its reply would be -1 and
  // isn't looked at; the log is what counts.
  const int64_t off = 0;
  GPLSETAH(&off);
  request(LP_OPTION_PROCEDURE_TEARING);
  EXPECT_EQ(host.asked, std::vector<int32_t>{LP_OPTION_PROCEDURE_TEARING});
}

// Status 3 comes with text, and the handler's 15 characters are cut to the field's ten without a
// terminator.
TEST_F(OptionRequest, HostHandlerAnswersThroughLocalCopies) {
  TableOptionsHandler host;
  host.answers[LP_OPTION_PROCEDURE_TEARING] = {3, 2, 4.5, "update-and-more"};
  attach(nullptr, &host);
  const Answer a = request(LP_OPTION_PROCEDURE_TEARING);
  EXPECT_EQ(a.status, 3);
  EXPECT_EQ(a.integer, 2);
  EXPECT_EQ(a.real, 4.5);
  EXPECT_EQ(std::string(a.text, 10), "update-and");  // cut to the field's ten characters
  // The code goes to the host as its low 32 bits.
  request(int64_t{0x100000000} + 38);
  EXPECT_EQ(host.asked.back(), 38);
}

// The integer is overwritten with 0 even though the handler wrote nothing, while the real keeps
// its marker. This differs from having no handler, where both become 0.
TEST_F(OptionRequest, HandlerThatAnswersNothingLeavesTheRealAnswer) {
  TableOptionsHandler host;  // returns -1 for everything, touches nothing
  attach(nullptr, &host);
  const Answer a = request(LP_OPTION_RELATIVE_TOLERANCE_INITIAL);
  EXPECT_EQ(a.status, -1);
  EXPECT_EQ(a.integer, 0);
  EXPECT_EQ(a.real, -7.0);
}

// With a handshake but no handler, the refusal is one line naming the option's number, followed by
// one end of message with its own severity.
TEST_F(OptionRequest, RefusedWithoutHandler) {
  RecordingSink sink;
  attach(&sink, nullptr);
  const Answer a = request(LP_OPTION_TIME);
  EXPECT_EQ(a.status, -1);
  EXPECT_EQ(a.integer, 0);
  EXPECT_EQ(a.real, 0.0);
  EXPECT_EQ(sink.lines, std::vector<std::string>{"ZRV Solver options not available, ZRV_RQST_F 31 refused"});
  EXPECT_EQ(sink.ends, std::vector<int32_t>{LP_SEVERITY_OPTION_REFUSED});
}

// Without a sink the message goes to standard output, with an "Error: " prefix and a newline that
// a sink doesn't receive. The caller gets 0 as the option's value.
TEST_F(OptionRequest, RefusedWithoutHandshakeOnStandardOutput) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(option_integer(LP_OPTION_PROCEDURE_TEARING), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Error: ZRV Solver options not available, ZRV_RQST_F 30 refused\n");
}

// The four codes cover the text rule: result 3 hands over a copy, result 2 ignores the handler's
// "two", result 4 without text sets the pointer to null, and the unknown code 9 returns -1 and
// leaves the pointer alone.
TEST_F(OptionRequest, PlainFormCopiesTextOnlyForResultsOfThreeOrMore) {
  TableOptionsHandler host;
  host.answers[1] = {3, 11, 1.5, "three"};
  host.answers[2] = {2, 12, 2.5, "two"};
  host.answers[4] = {4, 0, 0, nullptr};
  attach(nullptr, &host);
  struct Case {
    int32_t code;
    int32_t result;
    const char* text;  // what *text holds afterwards
  };
  const char* kUntouched = "untouched";
  const Case cases[] = {{1, 3, "three"}, {2, 2, kUntouched}, {4, 4, nullptr}, {9, -1, kUntouched}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    int32_t integer = -1;
    double real = -1;
    // The cast is needed because the parameter takes a pointer to char*; the test compares this
    // address and doesn't write through it.
    char* text = const_cast<char*>(kUntouched);
    EXPECT_EQ(ZRV_Rqst(&c.code, &integer, &real, &text), c.result);
    // This compares addresses, not characters: the pointer must be the very one passed in, or
    // null.
    if (c.text == kUntouched || c.text == nullptr) {
      EXPECT_EQ(text, c.text);
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, c.text);
      EXPECT_NE(text, host.answers[c.code].text);  // a copy the caller owns
      // The copy is released with free, so the module must allocate it with malloc or a compatible
      // function.
      std::free(text);
    }
  }
  const int32_t code = 1;
  int32_t integer = 0;
  double real = 0;
  // A null text argument is accepted even for a result of 3, and the numbers are still delivered.
  EXPECT_EQ(ZRV_Rqst(&code, &integer, &real, nullptr), 3);
  EXPECT_EQ(integer, 11);
  EXPECT_EQ(real, 1.5);
}

// The starting values of 9 show that a refusal clears both numbers. The message names ZRV_Rqst,
// which tells this entry point from ZRV_RQST_F.
TEST_F(OptionRequest, PlainFormRefusedWithoutHandler) {
  RecordingSink sink;
  attach(&sink, nullptr);
  const int32_t code = LP_OPTION_RELATIVE_TOLERANCE;
  int32_t integer = 9;
  double real = 9;
  char* text = nullptr;
  EXPECT_EQ(ZRV_Rqst(&code, &integer, &real, &text), -1);
  EXPECT_EQ(integer, 0);
  EXPECT_EQ(real, 0.0);
  EXPECT_EQ(sink.lines, std::vector<std::string>{"ZRV Solver options not available, ZRV_Rqst 42 refused"});
  EXPECT_EQ(sink.ends, std::vector<int32_t>{LP_SEVERITY_OPTION_REFUSED});
}

TEST_F(OptionRequest, NullSwitchLeavesItUnchanged) {
  RecordingSink sink;
  attach(&sink, nullptr);
  const int64_t on = 1;
  GPLSETAH(&on);
  GPLSETAH(nullptr);
  EXPECT_EQ(option_state().builtin_answers, 1);
  // Setting the switch to 1 prints nothing, so the single line belongs to the null call. The
  // assertion stops the test before lines[0] could be read from an empty list.
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_NE(sink.lines[0].find("GPLSETAH-F-"), std::string::npos);
}

}  // namespace
}  // namespace lp::testing
