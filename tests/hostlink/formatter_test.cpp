// LmPrint through the procedure-side message call: format and values in, exact lines and
// standard output out.
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "hostlink/formatter.h"
#include "hostlink/host_doubles.h"
#include "hostlink/messages.h"

namespace lp::testing {
namespace {

using Value = std::variant<int64_t, double, std::string, std::u16string>;

// Five zeroed value slots, each wide enough for any conversion.
struct ValueSlots {
  // Each slot is 128 bytes and 8-aligned, so a slot can be read as a 64-bit integer or a double.
  // The zero fill matters as much as the size: it ends copied strings with a NUL and gives 0 for a
  // value that a case leaves out.
  alignas(8) char slot[5][128] = {};
  // Values past the fifth are ignored, because the message call takes exactly five addresses. The
  // copies below have no bound check, so a string must stay under 128 bytes including its
  // terminator: 127 narrow or 63 wide characters.
  explicit ValueSlots(const std::vector<Value>& values) {
    for (size_t i = 0; i < values.size() && i < 5; ++i) {
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // Both arithmetic alternatives are 8 bytes wide, so an integer fills the slot's first
            // 8 bytes and a conversion that reads fewer sees only the low part.
            if constexpr (std::is_arithmetic_v<T>) {
              std::memcpy(slot[i], &v, sizeof v);
            } else {
              // The length is in bytes: u"hi" copies 2 * 2 = 4 bytes. No terminator is copied; the
              // zeroed rest of the slot supplies it.
              std::memcpy(slot[i], v.data(), v.size() * sizeof(v[0]));
            }
          },
          values[i]);
    }
  }
};

// Sends a message the way a procedure does: everything by address, and the text with an explicit
// length instead of a terminator. The slots are local, so the values exist only until the call
// returns.
void call_message(int32_t severity, const std::string& text, const std::vector<Value>& values) {
  const ValueSlots v(values);
  message_call(&severity, text.data(), v.slot[0], v.slot[1], v.slot[2], v.slot[3], v.slot[4],
               static_cast<int64_t>(text.size()));
}

// The format holds a line break as the two characters backslash and n, written "\\n" here. The
// lines are what the sink receives, while standard_output holds the notes that bypass the sink.
struct FormatCase {
  const char* name;
  std::string format;
  std::vector<Value> values;
  std::vector<std::string> lines;
  std::string standard_output;
};

// Printed in place of the sixth specifier; that specifier then follows as plain text.
const std::string kTooMany = "BAD FORMATTING (too many format specifiers)>>>";

// After the first bad specifier the text is copied literally, so later percent signs convert
// nothing, but line breaks still split. The integer cases show how many bits are read: 0x100000005
// gives 5 with %d and 4294967301 with %I64d, 0x12345 with %hd keeps 0x2345 = 9029, and 0x18000
// keeps 0x8000 = -32768.
const FormatCase kCases[] = {
    {"line_break_ends_message", "%d items\\n", {int64_t{5}}, {"5 items"}, ""},
    {"empty_format_prints_empty_line", "", {}, {""}, ""},
    {"two_line_breaks_give_empty_line", "%d\\n\\n", {int64_t{5}}, {"5", ""}, ""},
    {"line_break_inside", "a\\nb", {}, {"a", "b"}, ""},
    {"real_line_feed_breaks_too", "a\nb", {}, {"a", "b"}, ""},
    {"six_specifiers", "%d %d %d %d %d %d end", {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{4}, int64_t{5}},
     {"1 2 3 4 5 " + kTooMany + "%d end"}, "LmPrint() Bad format at line 691\n"},
    {"width_above_512", "%600d", {int64_t{1}}, {"BAD FORMATTING (width exceeds 512 characters)>>>%600d"}, ""},
    {"precision_without_digits", "%.d", {int64_t{1}}, {"BAD FORMATTING (precision digits expected)>>>%.d"}, ""},
    {"star_width", "Value %*d done", {int64_t{1}},
     {"Value BAD FORMATTING (width digits expected)>>>%*d done"}, ""},
    {"star_after_width", "%5*d", {}, {"BAD FORMATTING (width digits expected)>>>%5*d"}, ""},
    {"lone_percent_at_end", "abc %", {}, {"abc BAD FORMATTING (unrecognized type specifier)>>>%"}, ""},
    {"prefix_at_end", "%5l", {}, {"BAD FORMATTING (unrecognized type specifier)>>>%5l"}, ""},
    {"unknown_conversion", "%q rest", {}, {"BAD FORMATTING (unrecognized type specifier)>>>%q rest"}, ""},
    {"short_I64_prefix", "%I6d", {}, {"BAD FORMATTING (unrecognized type specifier)>>>%I6d"}, ""},
    {"precision_above_512", "%.600f", {1.0}, {"BAD FORMATTING (precision exceeds 512 digits)>>>%.600f"}, ""},
    {"specifier_too_long", "%" + std::string(70, '-') + "d", {int64_t{1}},
     {"BAD FORMATTING (format specifier too long)>>>%" + std::string(70, '-') + "d"}, ""},
    {"value_too_wide_for_buffer", "%.500e", {1.0}, {"BAD FORMATTING (check format string)>>>%.500e"}, ""},
    {"after_error_percent_is_literal", "%q %% %d", {int64_t{3}},
     {"BAD FORMATTING (unrecognized type specifier)>>>%q %% %d"}, ""},
    {"after_error_line_break_still_works", "%.dx\\ny", {},
     {"BAD FORMATTING (precision digits expected)>>>%.dx", "y"}, ""},
    {"double_percent", "100%% sure", {}, {"100% sure"}, ""},
    {"reals", "%5.2f|%e|%g|%G", {3.14159, 1.5, 0.25, 1e-20}, {" 3.14|1.500000e+00|0.25|1E-20"}, ""},
    {"plain_d_reads_low_32_bits", "%d %ld %Ld", {int64_t{0x100000005}, int64_t{-1}, int64_t{0x1FFFFFFFF}},
     {"5 -1 -1"}, ""},
    {"I64_reads_64_bits", "%I64d %I64x", {int64_t{0x100000005}, int64_t{-1}}, {"4294967301 ffffffffffffffff"}, ""},
    {"h_reads_16_bits", "%hd %hd %hu", {int64_t{0x12345}, int64_t{0x18000}, int64_t{0xFFFF}}, {"9029 -32768 65535"},
     ""},
    {"integer_forms", "%x %08X %o %u %+i", {int64_t{255}, int64_t{255}, int64_t{8}, int64_t{-1}, int64_t{7}},
     {"ff 000000FF 10 4294967295 +7"}, ""},
    {"characters", "%c%lc%3c|", {int64_t{'A'}, std::u16string(u"B"), int64_t{'C'}}, {"AB  C|"}, ""},
    {"non_ascii_wide_character", "%lc", {std::u16string(u"\u00e9")}, {"?"}, ""},
    {"nul_character_adds_nothing", "[%c]", {int64_t{0}}, {"[]"}, ""},
    {"strings", "%s|%5s|%-4s|%.2s", {std::string("abc"), std::string("ab"), std::string("x"), std::string("wxyz")},
     {"abc|   ab|x   |wx"}, ""},
    {"string_keeps_inner_blanks", "[%s]", {std::string("a b  ")}, {"[a b  ]"}, ""},
    {"empty_string_is_not_an_error", "[%s]", {std::string()}, {"[]"}, ""},
    {"wide_string", "%ls|%Ls", {std::u16string(u"hi"), std::u16string(u"z\u1234")}, {"hi|z?"}, ""},
    {"string_with_line_feed", "%s", {std::string("one\ntwo")}, {"one", "two"}, ""},
    {"trailing_blanks_of_text_dropped", "tail %d   ", {int64_t{4}}, {"tail 4"}, ""},
    {"ampersand_uses_no_value", "%d%&%d", {int64_t{1}, int64_t{2}}, {"12"}, ""},
};

class FormatterTable : public HostlinkTest, public ::testing::WithParamInterface<FormatCase> {};

// Runs one row with a sink attached and standard output captured, so that text sent to the wrong
// one of the two shows up as a mismatch.
TEST_P(FormatterTable, PrintsExactLines) {
  const FormatCase& c = GetParam();
  RecordingSink sink;
  attach(&sink, nullptr);
  ::testing::internal::CaptureStdout();
  call_message(kSeverityInfo, c.format, c.values);
  // Reading the capture also ends it. That comes before the sink checks so that their failure
  // reports reach the real output.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.standard_output);
  EXPECT_EQ(sink.lines, c.lines) << "format: " << c.format;
  // One call gives one end of message, however many lines it printed and even when the format was
  // bad.
  EXPECT_EQ(sink.ends, std::vector<int32_t>{kSeverityInfo});
}

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FormatterTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using Formatter = HostlinkTest;

// The accepted edge of the width limit; the table's %600d row covers the refused side. The result
// is 511 blanks followed by the digit.
TEST_F(Formatter, WidthOf512IsAccepted) {
  RecordingSink sink;
  attach(&sink, nullptr);
  call_message(kSeverityInfo, "%512d", {int64_t{7}});
  // The pieces are joined so that the check does not depend on where the output wraps.
  const std::string all = sink.joined();
  EXPECT_EQ(all.size(), 512u);
  EXPECT_EQ(all.find("BAD"), std::string::npos);
  EXPECT_EQ(all.back(), '7');
}

// %p is the one conversion here that prints the address it was given instead of reading the value
// behind it.
TEST_F(Formatter, PointerPrintsTheValueAddress) {
  RecordingSink sink;
  attach(&sink, nullptr);
  const int64_t value = 0;
  const std::string text = "%p";
  const int32_t severity = 0;
  message_call(&severity, text.data(), &value, &value, &value, &value, &value, 2);
  char expected[64];
  // The pointer's text form differs between C libraries, so the expected text comes from the same
  // library at run time.
  std::snprintf(expected, sizeof expected, "%p", static_cast<const void*>(&value));
  EXPECT_EQ(sink.lines, std::vector<std::string>{expected});
}

// The limit applies to the value of %s, not only to the format: here the format is two characters
// long and the value 2000.
TEST_F(Formatter, ProcedureSideStringIsCutAt1023Characters) {
  RecordingSink sink;
  attach(&sink, nullptr);
  std::string long_text(2000, 'x');
  long_text[1000] = ' ';  // blanks give the wrap somewhere to cut
  const int32_t severity = 0;
  const char* text = "%s";
  message_call(&severity, text, long_text.c_str(), nullptr, nullptr, nullptr, nullptr, 2);
  // The blank at index 1000 is part of the expected text, so wrapping must not swallow it. Joining
  // adds no separators.
  EXPECT_EQ(sink.joined(), long_text.substr(0, 1023));
}

TEST_F(Formatter, MissingValueAddressReadsAsZero) {
  RecordingSink sink;
  attach(&sink, nullptr);
  const int32_t severity = 0;
  // The length 12 covers the whole format. Each null address reads as zero or as an empty string,
  // giving "0", "", "0.000000" and "" between the bars.
  message_call(&severity, "%d|%s|%f|%ls", nullptr, nullptr, nullptr, nullptr, nullptr, 12);
  EXPECT_EQ(sink.lines, std::vector<std::string>{"0||0.000000|"});
}

// A failure inside a conversion is handled within the message: the note goes to standard output,
// the message continues and it still ends once.
TEST_F(Formatter, ConversionFailureTakesTheExceptionPath) {
  RecordingSink sink;
  attach(&sink, nullptr);
  formatter().conversion_limit = 8;  // every conversion needs more: growing fails
  ::testing::internal::CaptureStdout();
  call_message(kSeverityInfo, "n=%d!", {int64_t{1}});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "LmPrint() Exception caught at line 680\n");
  // "n=" was already in the line when the conversion failed. The exception text follows it, and
  // then "%d!" is copied unconverted.
  EXPECT_EQ(sink.lines, std::vector<std::string>{"n=Exception in LmPrint()%d!"});
  EXPECT_EQ(sink.ends.size(), 1u);
}

// LmPrint also takes the addresses of its values, but it converts all seven, whereas the
// procedure-side call stops after five.
TEST_F(Formatter, InternalCallersHaveNoFiveSpecifierLimit) {
  RecordingSink sink;
  attach(&sink, nullptr);
  const int32_t v[7] = {1, 2, 3, 4, 5, 6, 7};
  LmPrint(kSeverityInfo, "%d%d%d%d%d%d%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
  EXPECT_EQ(sink.lines, std::vector<std::string>{"1234567"});
}

// %& suppresses the line break at the end of a message, so the unfinished text waits in the line
// buffer for the next one. The blank before %& survives and separates the two words.
TEST_F(Formatter, AmpersandKeepsTheLineForTheNextMessage) {
  RecordingSink sink;
  attach(&sink, nullptr);
  LmPrint(kSeverityInfo, "first %&");
  EXPECT_TRUE(sink.lines.empty());
  LmPrint(kSeverityError, "second");
  EXPECT_EQ(sink.lines, std::vector<std::string>{"first second"});
  // Holding the line back does not hold back the end of message: both calls report their own
  // severity, although only one line was printed.
  EXPECT_EQ(sink.ends, (std::vector<int32_t>{kSeverityInfo, kSeverityError}));
}

// A null format behaves like an empty one and still prints a single empty line.
TEST_F(Formatter, NullFormatIsAnEmptyMessage) {
  RecordingSink sink;
  attach(&sink, nullptr);
  LmPrint(kSeverityInfo, nullptr);
  EXPECT_EQ(sink.lines, std::vector<std::string>{""});
}

// Without a sink, lines go to standard output; an error message is prefixed "Error: ".
TEST_F(Formatter, WithoutSinkWritesStandardOutput) {
  struct Case {
    int32_t severity;
    const char* format;
    const char* expected;
  };
  // The prefix appears once per message, so "second" has none. A refused option counts as an error
  // here, while an informational message is printed bare.
  const Case cases[] = {
      {kSeverityError, "bad %d\\nsecond", "Error: bad 5\nsecond\n"},
      {kSeverityInfo, "fine %d", "fine 5\n"},
      {LP_SEVERITY_OPTION_REFUSED, "refused", "Error: refused\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ::testing::internal::CaptureStdout();
    call_message(c.severity, c.format, {int64_t{5}});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected);
  }
}

TEST_F(Formatter, NotesGoToStandardOutputEvenWithSink) {
  RecordingSink sink;
  attach(&sink, nullptr);
  ::testing::internal::CaptureStdout();
  // No values are given, so the five zeroed slots print as 00000 before the sixth specifier is
  // rejected.
  call_message(kSeverityError, "%d%d%d%d%d%d", {});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "LmPrint() Bad format at line 691\n");
  EXPECT_EQ(sink.lines, std::vector<std::string>{"00000" + kTooMany + "%d"});
}

}  // namespace
}  // namespace lp::testing
