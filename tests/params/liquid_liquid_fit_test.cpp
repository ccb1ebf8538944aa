// The arithmetic the liquid-liquid procedures share: the tangent of 1/Kd that a flip stores.
#include "params/liquid_liquid_fit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lp::params::lle {
namespace {

// After a flip the data set holds a' + b'*T: at T it is 1/Kd, and its slope is that of 1/Kd.
TEST(RelineariseInverse, GivesTheTangentOfTheReciprocal) {
  struct Case {
    double a, b, T;
  } cases[] = {{2845.0, -12.0, 25.0}, {1e-10, 3e-12, 40.0}, {0.5, 0.01, -10.0}, {3e14, -2e12, 80.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.a);
    double a = k.a, b = k.b;
    relinearise_inverse(a, b, k.T);
    const auto inverse = [&](double T) { return 1.0 / (k.a + k.b * T); };
    EXPECT_NEAR(a + b * k.T, inverse(k.T), 1e-14 * inverse(k.T));
    const double h = 1e-4 * (1.0 + std::fabs(k.T));
    const double slope = (inverse(k.T + h) - inverse(k.T - h)) / (2 * h);
    EXPECT_NEAR(b, slope, 1e-6 * std::fabs(slope));
  }
  // A coefficient at or below zero is taken at the floor, as KLL is inverted: finite values.
  double a = -1.0, b = 0.5;
  relinearise_inverse(a, b, 1.0);  // Kd = -0.5 at T
  EXPECT_TRUE(std::isfinite(a));
  EXPECT_TRUE(std::isfinite(b));
  EXPECT_DOUBLE_EQ(b, -0.5 / (kKllFloor * kKllFloor));
}

}  // namespace
}  // namespace lp::params::lle
