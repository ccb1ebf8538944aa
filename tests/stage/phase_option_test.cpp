// The phase option's three-phase selection: property-option word 5 says vapour-liquid-liquid
// while the selection lives and has its old value back on every way out.
#include "stage/phase_option.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "thermoplatform/platform.h"

namespace lp::stage {
namespace {

class PhaseOptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const int64_t words = 16;
    ASSERT_EQ(HS_AllocInt(&words, &handle, &offset), HS_OK);
    *HS_Int(offset + 5) = 2;
  }
  void TearDown() override { HS_Release(&handle); }
  int64_t phase_word() const { return *HS_Int(offset + 5); }
  int64_t handle = 0;
  int64_t offset = 0;
};

TEST_F(PhaseOptionTest, FirstNineteenCharactersDecide) {
  struct Case {
    std::string option;
    bool three_phases;
  };
  const Case cases[] = {
      {"Vapor-Liquid-Liquid", true},      {"Vapor-Liquid-Liquid-Water", true}, {"Vapor-Liquid-LiquidXYZ", true},
      {"", false},                        {"Vapor-Liquid", false},             {"Vapor-Liquid-Liqui", false},
      {"vapor-liquid-liquid", false},     {"VAPOR-LIQUID-LIQUID", false},      {" Vapor-Liquid-Liquid", false},
      {"Vapor Liquid Liquid", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    std::string field = c.option;
    field.resize(40, ' ');
    {
      const ThreePhaseSelection selection(field.data(), 40, offset);
      EXPECT_EQ(phase_word(), c.three_phases ? TK_PHASES_VLL : 2);
    }
    EXPECT_EQ(phase_word(), 2);
  }
  // A field shorter than 19 characters cannot hold the option.
  EXPECT_FALSE(asks_for_three_phases("Vapor-Liquid-Liquid", 18));
}

TEST_F(PhaseOptionTest, RestoredWhenTheCallThrows) {
  *HS_Int(offset + 5) = 7;  // whatever the record held before
  try {
    const ThreePhaseSelection selection("Vapor-Liquid-Liquid", 19, offset);
    EXPECT_EQ(phase_word(), TK_PHASES_VLL);
    throw std::runtime_error("platform failure");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(phase_word(), 7);
}

}  // namespace
}  // namespace lp::stage
