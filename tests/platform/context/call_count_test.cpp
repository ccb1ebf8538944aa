// tp_platform_call_count: one count per call of a thermodynamic entry point (refused calls too),
// a call made inside another counted as part of it, the time spent, and the reset.
#include <gtest/gtest.h>

#include <vector>

#include "platform/context/platform_fixture.h"
#include "thermokernel/call_count.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace {

using CallCountTest = tp_test::PlatformTest;

int64_t calls() { return tp_platform_call_count(nullptr); }

TEST_F(CallCountTest, EveryEntryCallCountsOnceWithItsTime) {
  EXPECT_EQ(calls(), 0);
  const int64_t record = open({"PROPANE", "HEXANE"});
  const std::vector<double> z = {0.4, 0.6};
  TpPhaseProperties p{};
  char message[256] = "";
  for (const int64_t phase : {TP_PHASE_LIQUID, TP_PHASE_VAPOUR})
    ASSERT_EQ(tp_phase_properties(record, phase, 40.0, 5.0, z.data(), 2, &p, nullptr, message, sizeof message), TP_OK)
        << message;
  EXPECT_EQ(calls(), 2);
  // Opening a context and setting up a call are bookkeeping, not thermodynamics.
  setup(record);
  EXPECT_EQ(calls(), 2);
  std::vector<double> K(2);
  const int64_t two = 2, sizes[] = {2};
  const double T = 40.0, P = 5.0;
  int64_t status = TP_STATUS_OK;
  TK_KValues(&T, &P, z.data(), &two, z.data(), &two, K.data(), sizes, &status, &record);
  EXPECT_EQ(status, TP_STATUS_OK);
  EXPECT_EQ(calls(), 3);
  // A refused call still came in.
  EXPECT_EQ(tp_phase_properties(record, 7, 40.0, 5.0, z.data(), 2, &p, nullptr, message, sizeof message), TP_REFUSED);
  EXPECT_EQ(calls(), 4);
  double seconds = -1.0;
  EXPECT_EQ(tp_platform_call_count(&seconds), 4);
  EXPECT_GT(seconds, 0.0);
  // The flash is one call, whatever it calls inside the platform.
  TpFlashResult flash{};
  std::vector<double> y(2), x1(2), x2(2);
  ASSERT_EQ(tp_flash_tp(record, TP_FLASH_VL, 40.0, 5.0, z.data(), 2, &flash, y.data(), x1.data(), x2.data(), message,
                        sizeof message),
            TP_OK)
      << message;
  EXPECT_EQ(tp_platform_call_count(&seconds), 5);
  double later = -1.0;
  TK_KValues(&T, &P, z.data(), &two, z.data(), &two, K.data(), sizes, &status, &record);
  EXPECT_EQ(tp_platform_call_count(&later), 6);
  EXPECT_GT(later, seconds);

  tp_platform_reset();
  EXPECT_EQ(tp_platform_call_count(&seconds), 0);
  EXPECT_EQ(seconds, 0.0);
}

TEST_F(CallCountTest, ACallInsideACountedCallIsPartOfIt) {
  {
    const tp::CountedCall outer;
    const tp::CountedCall inner;
    EXPECT_EQ(calls(), 0);
  }
  EXPECT_EQ(calls(), 1);
  { const tp::CountedCall next; }
  EXPECT_EQ(calls(), 2);
}

}  // namespace
