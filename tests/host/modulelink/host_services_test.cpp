#include "modulelink/host_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lpsim {
namespace {

TEST(TerminalMessageSink, JoinsAMessagesLinesAsTheModuleWroteThem) {
  const struct {
    std::vector<std::string> lines;
    const char* joined;
  } cases[] = {
      // Wrapped at a blank: the next line starts with it.
      {{"Procedure Tearing", " to a value"}, "Procedure Tearing to a value"},
      // Wrapped at punctuation: the next line starts with it.
      {{"pFlash2_par-F-K of component 3", ", the feed's"}, "pFlash2_par-F-K of component 3, the feed's"},
      // Lines of their own: one blank between them, none after a line that ends with one.
      {{"first line", "second line", "third"}, "first line second line third"},
      {{"ends with a blank ", "next"}, "ends with a blank next"},
      {{"a quoted", "\"name\""}, "a quoted \"name\""},
      {{"only"}, "only"},
      {{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(joined_message(c.lines), c.joined);
}

TEST(TerminalMessageSink, KeepsTheLastErrorJoined) {
  TerminalMessageSink sink;
  sink.set_quiet(true);
  sink.PrintLine("Procedure Tearing");
  sink.PrintLine(" to a value");
  sink.EndMessage(-1);
  EXPECT_EQ(sink.last_error(), "Procedure Tearing to a value");
  EXPECT_EQ(sink.errors(), 1);
}

}  // namespace
}  // namespace lpsim
