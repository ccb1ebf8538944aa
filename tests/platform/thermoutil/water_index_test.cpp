// TU_WaterIndex: water's kernel number among a component list.
#include <gtest/gtest.h>

#include "platform/context/platform_fixture.h"
#include "thermoplatform/platform.h"

namespace {

using WaterIndexTest = tp_test::PlatformTest;

TEST_F(WaterIndexTest, FindsWaterInFullAndReducedLists) {
  // The list handed out is in kernel order, so water opened first still ends up as number 3.
  const tp_test::Offsets o = setup(open({"WATER", "METHANE", "HEXANE"}));  // rotated: water is kernel 3
  const int64_t n = 3, one = 1, water_only[1] = {3}, no_water[2] = {1, 2};
  EXPECT_EQ(TU_WaterIndex(HS_Int(o.list), &n), 3);
  // The setup leaves the same number in the settings, so both sources must agree.
  EXPECT_EQ(*HS_Int(o.settings + 38), 3);
  // A reduced list holds kernel numbers: the result is the entry 3, not its position 1.
  EXPECT_EQ(TU_WaterIndex(water_only, &one), 3);
  const int64_t two = 2;
  EXPECT_EQ(TU_WaterIndex(no_water, &two), 0);
}

TEST_F(WaterIndexTest, ContextsWithoutWaterGiveZero) {
  const tp_test::Offsets o = setup(open({"HEXANE", "METHANE"}));
  const int64_t n = 2;
  EXPECT_EQ(TU_WaterIndex(HS_Int(o.list), &n), 0);
  EXPECT_EQ(*HS_Int(o.settings + 38), 0);
}

}  // namespace
