// The tolerance test: scale, deviation and running maximum.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "hostlink/host_doubles.h"
#include "hostlink/options.h"

namespace lp::testing {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ToleranceCase {
  const char* name;
  double time, relative, absolute;  // the host's answers (steady or dynamic pair per the time)
  double stored, fresh, max_before;
  double max_after;
};

const ToleranceCase kCases[] = {
    {"zero_stored_zero_tolerances", 0, 0, 0, 0, 1e-11, 0, 0.1},
    // Relative and absolute tolerances of a pair differ, so that one read for the other shows.
    {"moved_beyond_tolerance", 0, 1e-5, 1e-4, 100, 100.002, 0, 0.002 / (100 * 1e-5 + 1e-4)},
    {"dynamic_pair", 5, 2e-5, 3e-4, 100, 100.002, 0, 0.002 / (100 * 2e-5 + 3e-4)},
    {"keeps_larger_maximum", 0, 1e-5, 1e-5, 100, 100.002, 3, 3},
    {"nan_leaves_maximum", 0, 1e-5, 1e-5, 1, kNaN, 0.5, 0.5},
    {"negative_stored_uses_magnitude", 0, 0.1, 0, -10, -9, 0, 1},
};

class ToleranceTable : public HostlinkTest, public ::testing::WithParamInterface<ToleranceCase> {};

TEST_P(ToleranceTable, UpdatesRunningMaximum) {
  const ToleranceCase& c = GetParam();
  TableOptionsHandler host;
  const bool dynamic = c.time > 0;
  host.answers[LP_OPTION_TIME] = {0, 0, c.time, nullptr};
  // The pair not selected by the time answers nonsense: using it would show.
  host.answers[dynamic ? LP_OPTION_RELATIVE_TOLERANCE : LP_OPTION_RELATIVE_TOLERANCE_INITIAL] = {0, 0, c.relative,
                                                                                                 nullptr};
  host.answers[dynamic ? LP_OPTION_ABSOLUTE_TOLERANCE : LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL] = {0, 0, c.absolute,
                                                                                                 nullptr};
  host.answers[dynamic ? LP_OPTION_RELATIVE_TOLERANCE_INITIAL : LP_OPTION_RELATIVE_TOLERANCE] = {0, 0, 1e6, nullptr};
  host.answers[dynamic ? LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL : LP_OPTION_ABSOLUTE_TOLERANCE] = {0, 0, 1e6, nullptr};
  attach(nullptr, &host);
  double running_max = c.max_before;
  tolerance_test(&c.stored, &c.fresh, &running_max);
  EXPECT_NEAR(running_max, c.max_after, 1e-9 * std::fabs(c.max_after));
  EXPECT_EQ(host.asked,
            dynamic ? (std::vector<int32_t>{LP_OPTION_TIME, LP_OPTION_RELATIVE_TOLERANCE, LP_OPTION_ABSOLUTE_TOLERANCE})
                    : (std::vector<int32_t>{LP_OPTION_TIME, LP_OPTION_RELATIVE_TOLERANCE_INITIAL,
                                            LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ToleranceTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With the built-in answers on, the tolerances come from the built-in table and the host is not
// asked: the host's answers here are nonsense that would show. Both built-in pairs are 1e-5 and
// 1e-5, so the result does not depend on which one the time selects (the table above tells the
// pairs apart).
TEST_F(HostlinkTest, ToleranceWithBuiltinAnswersAsksNoHost) {
  TableOptionsHandler host;
  for (const int32_t code : {LP_OPTION_TIME, LP_OPTION_RELATIVE_TOLERANCE_INITIAL, LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL,
                             LP_OPTION_ABSOLUTE_TOLERANCE, LP_OPTION_RELATIVE_TOLERANCE})
    host.answers[code] = {0, 0, 1e6, nullptr};
  attach(nullptr, &host);
  const int64_t on = 1;
  GPLSETAH(&on);
  const double stored = 100, fresh = 100.002;
  double running_max = 0;
  tolerance_test(&stored, &fresh, &running_max);
  EXPECT_NEAR(running_max, 0.002 / (100 * 1e-5 + 1e-5), 1e-9);
  EXPECT_TRUE(host.asked.empty());
}

// The running maximum is the largest deviation |fresh - stored| / scale exactly, as the division
// gives it, also for deviations a few ulp on either side of the maximum so far (where a test that
// skips the division for changes that cannot raise the maximum would go wrong first), over
// running maxima from below the scale floor to large ones, and with infinite changes.
TEST(ToleranceRunningMaximum, EqualsTheLargestDividedDeviation) {
  const Tolerances tolerances{1e-5, 1e-7};
  for (const double start : {0.0, 1e-12, 3e-10, 0.37, 1.0, 2.5e3, 1e290}) {
    for (const double stored : {0.0, 1e-9, 1.0, -7.25, 3.3e4}) {
      double scale = std::fabs(stored) * tolerances.relative + tolerances.absolute;
      if (scale < 1e-10) scale = 1e-10;
      double running_max = start, expected = start;
      for (int step = -6; step <= 6; ++step) {
        // A change whose deviation lies within a few ulp of the maximum so far.
        const double target = std::nextafter(expected, step < 0 ? 0.0 : HUGE_VAL) * (1.0 + step * 0x1p-52);
        const double fresh = stored + target * scale;
        tolerance_test(tolerances, stored, fresh, &running_max);
        const double deviation = std::fabs(fresh - stored) / scale;
        if (deviation > expected) expected = deviation;
        ASSERT_EQ(running_max, expected) << "start " << start << ", stored " << stored << ", step " << step;
      }
      tolerance_test(tolerances, stored, HUGE_VAL, &running_max);
      EXPECT_EQ(running_max, HUGE_VAL);
    }
  }
}

}  // namespace
}  // namespace lp::testing
