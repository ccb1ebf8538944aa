// The key-component rules of flash3_par and llekc_par: where the keys sit, their sums, the
// labelling criterion and the flip rule.
#include "params/key_components.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/three_phase_call.h"

namespace lp::testing::e2e {
namespace {

using KeyComponentsTest = ThreePhaseTest;

TEST_F(KeyComponentsTest, KeyComponentMapFollowsTheComponentNames) {
  Context c(kWaterButanolNitrogen, "PENG-ROB");
  const std::string keys = pad("NITROGEN") + pad("WATER") + pad("WATER") + pad("water");
  const params::KeyComponents k = params::key_components(c.setup, c.n, keys.data(), 4, 40);
  EXPECT_EQ(k.host, (std::vector<int64_t>{2, 0, -1, -1}));  // a component goes to its first key only
  const std::vector<double> host = {0.25, 0.5, 0.125};
  EXPECT_EQ(k.sum(host.data(), false), 0.375);
  const std::vector<double> kernel = c.kernel(host);
  EXPECT_EQ(k.sum(kernel.data(), true), 0.375);
  EXPECT_TRUE(params::labels_by_density("Density", 7));
  EXPECT_FALSE(params::labels_by_density("Densit", 6));
  EXPECT_FALSE(params::key_components_flip(-1, 0.0, 0.5));
  EXPECT_TRUE(params::key_components_flip(-1, 0.0, 0.4));
  EXPECT_TRUE(params::key_components_flip(1, 0.6, 0.0));
  EXPECT_FALSE(params::key_components_flip(0, 1.0, 0.0));
}

// The rule on host compositions: two liquids keep their split state when they flip, a lone
// liquid changes label.
TEST_F(KeyComponentsTest, ALoneLiquidThatFlipsChangesLabel) {
  Context c(kWaterButanolNitrogen, "PENG-ROB");
  const std::string keys = pad("WATER");
  const params::KeyComponents k = params::key_components(c.setup, c.n, keys.data(), 1, 40);
  const std::vector<double> water_rich = {0.9, 0.09, 0.01}, butanol_rich = {0.1, 0.89, 0.01};
  struct Case {
    int s;
    const std::vector<double>*X1, *X2;
    bool flip;
    int state;
  } cases[] = {
      {params::kTwoLiquids, &water_rich, &butanol_rich, true, params::kTwoLiquids},
      {params::kTwoLiquids, &butanol_rich, &water_rich, false, params::kTwoLiquids},
      {params::kLiquid1Only, &water_rich, &butanol_rich, true, params::kLiquid2Only},
      {params::kLiquid1Only, &butanol_rich, &water_rich, false, params::kLiquid1Only},
      {params::kLiquid2Only, &butanol_rich, &water_rich, false, params::kLiquid2Only},
      {params::kLiquid2Only, &butanol_rich, &butanol_rich, true, params::kLiquid1Only},
  };
  for (const Case& e : cases) {
    SCOPED_TRACE(e.s);
    const params::FlipDecision d = params::label_liquids_by_keys(k, e.s, e.X1->data(), e.X2->data());
    EXPECT_EQ(d.flip, e.flip);
    EXPECT_EQ(d.state, e.state);
  }
}

}  // namespace
}  // namespace lp::testing::e2e
