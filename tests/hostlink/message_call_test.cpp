// The message call's text handling, text trimming, blank filling, the string-list print and
// exception reports.
#include <cstring>
#include <string>
#include <vector>

#include "hostlink/host_doubles.h"
#include "hostlink/messages.h"

namespace lp::testing {
namespace {

using MessageCall = HostlinkTest;

// The length 12 covers "count %d" and four blanks; the rest of the field must not be read. The
// blanks are dropped before formatting, and the severity reaches the sink unchanged.
TEST_F(MessageCall, UsesTextUpToItsLengthWithoutTrailingBlanks) {
  RecordingSink sink;
  attach(&sink, nullptr);
  const int32_t severity = -1;
  const int64_t five = 5;
  const char field[] = "count %d    IGNORED";
  message_call(&severity, field, &five, &five, &five, &five, &five, 12);
  EXPECT_EQ(sink.lines, std::vector<std::string>{"count 5"});
  EXPECT_EQ(sink.ends, std::vector<int32_t>{-1});
}

// The text itself is cut at 1023 characters, the same limit that applies to a %s value. It has no
// specifiers, so the null value addresses are never needed.
TEST_F(MessageCall, KeepsAtMost1023Characters) {
  RecordingSink sink;
  attach(&sink, nullptr);
  const std::string text(1500, 'a');
  const int32_t severity = 0;
  message_call(&severity, text.data(), nullptr, nullptr, nullptr, nullptr, nullptr, 1500);
  EXPECT_EQ(sink.joined(), std::string(1023, 'a'));
}

TEST_F(MessageCall, BlankOrEmptyTextPrintsOneEmptyLine) {
  RecordingSink sink;
  attach(&sink, nullptr);
  const int32_t severity = 0;
  message_call(&severity, "     ", nullptr, nullptr, nullptr, nullptr, nullptr, 5);
  // A negative length counts as zero, so the "x" is not printed and the message is empty, just
  // like the blank one before it.
  message_call(&severity, "x", nullptr, nullptr, nullptr, nullptr, nullptr, -3);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"", ""}));
}

// The report is an ordinary error message: the procedure name, "-F-Unexpected failure: " and then
// the exception's text.
TEST_F(MessageCall, ReportedExceptionNamesTheProcedure) {
  RecordingSink sink;
  attach(&sink, nullptr);
  report_exception("GPP0KX", "out of memory");
  EXPECT_EQ(sink.lines, std::vector<std::string>{"GPP0KX-F-Unexpected failure: out of memory"});
  EXPECT_EQ(sink.ends, std::vector<int32_t>{kSeverityError});
}

TEST(TrimText, DropsTrailingBlanksAndBoundsTheCopy) {
  struct Case {
    std::string field;
    std::string expected;
  };
  // The explicit length 5 keeps the NUL inside the field. Only the two blanks after it are
  // dropped, and the comparison then stops at that NUL, leaving "ab".
  const Case cases[] = {
      {"abc   ", "abc"},
      {"   ", ""},
      {"", ""},
      {" a b ", " a b"},
      {std::string("ab\0  ", 5), "ab"},
      {std::string(2000, 'z'), std::string(1023, 'z')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.substr(0, 20));
    EXPECT_EQ(trim_text(c.field.data(), static_cast<int64_t>(c.field.size())), c.expected);
  }
  // A null field gives an empty string and not a null pointer, even with a positive length.
  EXPECT_STREQ(trim_text(nullptr, 10), "");
}

// The first NUL, at index 2, starts the fill, so the 'x' at index 3 is blanked too. The '#' lies
// just past the given length of 5 and must survive. A field without a NUL stays as it is and gets
// no terminator.
TEST(FillBlanks, BlanksFromTheFirstNul) {
  char field[] = {'a', 'b', '\0', 'x', '\0', '#'};
  fill_blanks(field, 5);
  EXPECT_EQ(std::string(field, 6), "ab   #");
  char full[] = {'a', 'b', 'c'};
  fill_blanks(full, 3);
  EXPECT_EQ(std::string(full, 3), "abc");
}

TEST_F(MessageCall, StringListPrintGoesToTheSinkLineByLine) {
  RecordingSink sink;
  attach(&sink, nullptr);
  LmPrint(kSeverityInfo, "held %&");  // the list bypasses the line buffer
  const char fields[] = "one  two  three";
  const int64_t severity = 2;
  const int64_t count = 3;
  // The fields lie end to end, 5 characters each, and "three" fills its field with no blank to
  // mark the end, so only the width separates them. The held text stays in the buffer and does not
  // appear among the lines.
  print_string_list(&severity, &count, fields, 5);
  EXPECT_EQ(sink.lines, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(sink.ends, (std::vector<int32_t>{0, 2}));
}

// Each line of a list gets the prefix, unlike a message, where only the first line has it. No
// handshake was made, so everything goes to standard output.
TEST_F(MessageCall, StringListPrintWithoutSinkPrefixesErrors) {
  const char fields[] = "one  two  ";
  const int64_t count = 2;
  for (const int64_t severity : {int64_t{-1}, int64_t{0}}) {
    ::testing::internal::CaptureStdout();
    print_string_list(&severity, &count, fields, 5);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              severity < 0 ? "Error: one\nError: two\n" : "one\ntwo\n");
  }
}

}  // namespace
}  // namespace lp::testing
