// The export guard: exceptions become status 4, and the host's floating-point flags survive.
#include "hostlink/export_guard.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <stdexcept>

#include "hostlink/handshake.h"

namespace {

volatile double g_huge = 1e308;

// Out of line, as a procedure body is: the compiler may not move its arithmetic past the guard.
[[gnu::noinline]] double overflowing_body() { return g_huge * g_huge; }

TEST(ExportGuard, FlagsRaisedInsideAreClearedAndHostFlagsKept) {
  lp::reset_hostlink();
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_INEXACT);  // the host's own flag
  int64_t status = 1;
  const double result = lp::guarded("guard test", &status, overflowing_body);
  EXPECT_TRUE(std::isinf(result));
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_INEXACT);
  EXPECT_EQ(status, 1);
  std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(ExportGuard, ExceptionSetsStatusFourAndReturnsValueInitialised) {
  lp::reset_hostlink();
  int64_t status = 1;
  testing::internal::CaptureStdout();
  const int result = lp::guarded("guard test", &status, []() -> int { throw std::runtime_error("boom"); });
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(status, 4);
  EXPECT_NE(out.find("guard test"), std::string::npos);
  EXPECT_NE(out.find("boom"), std::string::npos);
}

}  // namespace
