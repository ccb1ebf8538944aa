// Binary parameters as the models use them: the table's values, and the constant for water with
// hydrocarbons heavier than propane, which the table lacks.
#include "thermomodels/component_set.h"

#include <gtest/gtest.h>

namespace {

double kij(const char* a, const char* b) { return thermo::pair_kij(*tp::find_component(a), *tp::find_component(b)); }

TEST(ComponentSet, WaterWithHeavierHydrocarbonsGetsTheDocumentedConstant) {
  for (const char* hc : {"N-BUTANE", "I-BUTANE", "PENTANE", "HEXANE", "HEPTANE", "OCTANE", "DECANE", "BENZENE", "TOLUENE"}) {
    EXPECT_EQ(kij("WATER", hc), thermo::kWaterHeavyHydrocarbonKij) << hc;
    EXPECT_EQ(kij(hc, "WATER"), thermo::kWaterHeavyHydrocarbonKij) << hc;
  }
  EXPECT_EQ(kij("WATER", "PROPANE"), 0.55);      // sourced
  EXPECT_EQ(kij("WATER", "METHANOL"), -0.0778);  // sourced, not a hydrocarbon
  EXPECT_EQ(kij("WATER", "ACETONE"), 0.0);       // no value, not a hydrocarbon
  EXPECT_EQ(kij("PROPANE", "OCTANE"), 0.0);      // sourced as exactly 0
  EXPECT_EQ(kij("HEXANE", "HEPTANE"), -0.0078);
}

TEST(ComponentSet, SetCarriesDataInTheGivenOrderAndKijOnlyWhenAsked) {
  const tp::ComponentRecord* r[] = {tp::find_component("HEXANE"), tp::find_component("WATER")};
  const thermo::ComponentSet with = thermo::make_component_set(r, true);
  EXPECT_EQ(with.n, 2);
  EXPECT_EQ(with.water, 1);
  EXPECT_DOUBLE_EQ(with.mw[0], 86.17536);
  EXPECT_DOUBLE_EQ(with.ideal_gas[1].hf_J_per_kmol, -241826e3);
  EXPECT_DOUBLE_EQ(with.pr.one_minus_kij[1], 1.0 - thermo::kWaterHeavyHydrocarbonKij);
  const thermo::ComponentSet without = thermo::make_component_set(r, false);
  EXPECT_DOUBLE_EQ(without.pr.one_minus_kij[1], 1.0);
}

}  // namespace
