// Wrapping of lines longer than 256 characters.
#include <string>
#include <vector>

#include "hostlink/host_doubles.h"
#include "hostlink/messages.h"

namespace lp::testing {
namespace {

std::string repeat(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

struct WrapCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

std::vector<WrapCase> wrap_cases() {
  const std::string words = repeat("word ", 59) + "word";  // 299 characters, blanks at 4, 9, ... 294
  const std::string letters(300, 'a');
  const std::string quoted = "ab cd\"" + repeat("q ", 200);  // blanks after the quote are inside it
  const std::string punctuated = repeat("abc,", 75);
  return {
      // Cut at the last blank before position 256; the continuation starts with that blank.
      {"at_last_blank", words, {words.substr(0, 254), words.substr(254)}},
      // No blank or punctuation: exactly 256 characters.
      {"letters_only", letters, {letters.substr(0, 256), letters.substr(256)}},
      // The blank at 2 is the only cut point outside quotes; the next line has none above
      // position 0 and is cut at 256.
      {"not_inside_quotes", quoted, {"ab", quoted.substr(2, 256), quoted.substr(258)}},
      // Without blanks, the last other punctuation is the cut point.
      {"at_last_punctuation", punctuated, {punctuated.substr(0, 255), punctuated.substr(255)}},
  };
}

class WrapTable : public HostlinkTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTable, SplitsWhereExpected) {
  const WrapCase& c = GetParam();
  RecordingSink sink;
  attach(&sink, nullptr);
  LmPrint(kSeverityInfo, c.text.c_str());
  EXPECT_EQ(sink.lines, c.lines);
  for (const std::string& line : sink.lines) EXPECT_LE(line.size(), 256u);
}

INSTANTIATE_TEST_SUITE_P(Cases, WrapTable, ::testing::ValuesIn(wrap_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lp::testing
