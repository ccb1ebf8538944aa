// The export guard: exceptions become status 4, and the host's floating-point flags survive.
#include "hostlink/export_guard.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <stdexcept>
#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "hostlink/handshake.h"

namespace {

volatile double g_huge = 1e308;

// Out of line, as a procedure body is: the compiler may not move its arithmetic past the guard.
[[gnu::noinline]] double overflowing_body() { return g_huge * g_huge; }

TEST(ExportGuard, FlagsRaisedInsideAreClearedAndHostFlagsKept) {
  lp::reset_hostlink();
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_INEXACT);  // the host's own flag
  int64_t status = LP_STATUS_OK;
  const double result = lp::guarded("guard test", &status, overflowing_body);
  EXPECT_TRUE(std::isinf(result));
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_INEXACT);
  EXPECT_EQ(status, LP_STATUS_OK);
  std::feclearexcept(FE_ALL_EXCEPT);
}

#if defined(__x86_64__)
// The flags live in two registers; each must come back as it was, not merged into the other.
volatile long double g_long_one = 1.0L, g_long_zero = 0.0L, g_long_huge = 1e4000L;
volatile double g_zero = 0.0;

[[gnu::noinline]] double body_raising_in_both_registers() {
  const long double overflow = g_long_huge * g_long_huge;  // x87: overflow
  const double invalid = g_zero / g_zero;                  // SSE: invalid
  return static_cast<double>(overflow > 0 ? 1.0L : 0.0L) + (std::isnan(invalid) ? 1.0 : 0.0);
}

unsigned x87_flags() {
  unsigned short word;
  __asm__ volatile("fnstsw %0" : "=am"(word));
  return word & 0x3Fu;
}

TEST(ExportGuard, EachFlagRegisterComesBackAsItWas) {
  lp::reset_hostlink();
  std::feclearexcept(FE_ALL_EXCEPT);
  const long double divided = g_long_one / g_long_zero;  // the host's x87 flag: divide by zero
  EXPECT_TRUE(std::isinf(static_cast<double>(divided)));
  std::feraiseexcept(FE_INEXACT);  // raised in the SSE register as well
  const unsigned sse_before = _mm_getcsr() & 0x3Fu, x87_before = x87_flags();
  ASSERT_NE(x87_before & FE_DIVBYZERO, 0u);
  int64_t status = LP_STATUS_OK;
  EXPECT_EQ(lp::guarded("guard test", &status, body_raising_in_both_registers), 2.0);
  EXPECT_EQ(_mm_getcsr() & 0x3Fu, sse_before);
  EXPECT_EQ(x87_flags(), x87_before);
  EXPECT_EQ(status, LP_STATUS_OK);
  std::feclearexcept(FE_ALL_EXCEPT);
}
#endif

TEST(ExportGuard, ExceptionSetsStatusFourAndReturnsValueInitialised) {
  lp::reset_hostlink();
  int64_t status = LP_STATUS_OK;
  testing::internal::CaptureStdout();
  const int result = lp::guarded("guard test", &status, []() -> int { throw std::runtime_error("boom"); });
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(status, LP_STATUS_FAILED);
  EXPECT_NE(out.find("guard test"), std::string::npos);
  EXPECT_NE(out.find("boom"), std::string::npos);
}

}  // namespace
