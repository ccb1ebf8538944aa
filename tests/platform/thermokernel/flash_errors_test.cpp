// TK_FlashErrorHandler: the module status and report for each flash result.
#include <gtest/gtest.h>

#include <string>

#include "platform/context/platform_fixture.h"
#include "thermoplatform/platform.h"

namespace {

using FlashErrorTest = tp_test::PlatformTest;

// Runs a table of flash results through the handler. Result 0 leaves the status alone, 1 raises it
// to 2 but never lowers a 4, and -1 and 2 set it to 4. The loose-convergence warning needs print
// level 1, while failures are reported even at level 0.
TEST_F(FlashErrorTest, StatusAndReportFollowTheFlashResult) {
  struct Case {
    int64_t flash, status_before, print_level, status_after;
    const char* report;  // nullptr: nothing printed
  };
  const Case cases[] = {
      {0, 1, 2, 1, nullptr},
      {1, 1, 0, 2, nullptr},
      {1, 1, 1, 2, "Bubble point flash-W-flash converged only loosely (flash status 1)"},
      {1, 4, 1, 4, "Bubble point flash-W-"},
      {-1, 1, 0, 4, "Bubble point flash-F-flash failed (flash status -1)"},
      {2, 2, 0, 4, "Bubble point flash-F-flash failed (flash status 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flash " << c.flash << " level " << c.print_level);
    lines.clear();
    // The print level is a global, so it is set anew for each case.
    TK_PRINT_LEVEL = c.print_level;
    int64_t status = c.status_before;
    // 18 is the length of the text "Bubble point flash" and must change with it.
    TK_FlashErrorHandler(&c.flash, "Bubble point flash", &status, 18);
    EXPECT_EQ(status, c.status_after);
    if (c.report == nullptr)
      EXPECT_TRUE(lines.empty()) << printed();
    else
      EXPECT_NE(printed().find(c.report), std::string::npos) << printed();
  }
}

}  // namespace
