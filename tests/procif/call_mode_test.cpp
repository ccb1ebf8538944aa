// The call mode: 0 values, 3 derivatives, 4 both, anything else nothing.
#include "procif/call_mode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace lp {
namespace {

TEST(CallMode, ValuesDerivativesBothOrNothing) {
  // The rejected modes sit close to valid ones: 1 and 2 share bits with 3, -4 has the magnitude of
  // 4, and the smallest int64_t has no positive counterpart, so only exact equality passes.
  struct Case {
    int64_t mode;
    bool values, derivatives;
  } cases[] = {{0, true, false},  {3, false, true}, {4, true, true},  {1, false, false},
               {2, false, false}, {5, false, false}, {-4, false, false},
               {std::numeric_limits<int64_t>::min(), false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const CallMode m(c.mode);
    EXPECT_EQ(m.values, c.values);
    EXPECT_EQ(m.derivatives, c.derivatives);
  }
}

}  // namespace
}  // namespace lp
