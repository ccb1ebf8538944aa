// Liquid-liquid split by Peng-Robinson: water and n-hexane at 25 C form two liquids, the
// water-rich one above 0.99 water; miscible and single-component feeds do not split; a solver
// held to too few iterations reports that it failed.
#include "equilsolve/liquid_split.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "thermomodels/component_set.h"
#include "thermomodels/phase_models.h"
#include "thermoplatform/platform.h"

namespace {

// Component order follows the order of ids, so with WATER listed first, index 0 of every
// composition below is water.
thermo::ComponentSet set_of(std::vector<const char*> ids) {
  std::vector<const tp::ComponentRecord*> r;
  for (const char* id : ids) r.push_back(tp::find_component(id));
  return thermo::make_component_set(r, true);
}

// The returned function keeps a reference to set but copies T and P, so the set must outlive it.
// It asks for the liquid phase at every composition it is given.
thermo::LnPhiFunction pr_liquid(const thermo::ComponentSet& set, double T, double P) {
  return [&set, T, P](std::span<const double> x, std::vector<double>& ln_phi) {
    ln_phi = thermo::ln_fugacity_coefficients<double>(set, TK_METHOD_PENG_ROB, thermo::Phase::liquid, T, P, x);
  };
}

TEST(LiquidSplit, WaterAndHexaneAt25CSplitIntoTwoLiquids) {
  const thermo::ComponentSet set = set_of({"WATER", "HEXANE"});
  const auto f = pr_liquid(set, 298.15, 1e5);
  for (double zw : {0.2, 0.5, 0.9}) {
    SCOPED_TRACE(zw);
    const std::vector<double> z{zw, 1.0 - zw};
    const thermo::SplitResult r = thermo::liquid_split(z, f);
    ASSERT_EQ(r.code, thermo::kSplit);
    EXPECT_GE(r.beta1, 0.5);
    EXPECT_LT(r.tm_min, 0.0);
    // The larger liquid comes first (beta1 is at least 0.5), so the feed decides which one is
    // water-rich: at zw = 0.2 it is x2, at 0.9 it is x1.
    const std::vector<double>& water_rich = r.x1[0] > r.x2[0] ? r.x1 : r.x2;
    const std::vector<double>& oil_rich = r.x1[0] > r.x2[0] ? r.x2 : r.x1;
    EXPECT_GT(water_rich[0], 0.99);
    EXPECT_GT(oil_rich[1], 0.99);
    // Equal fugacities and the material balance.
    std::vector<double> l1, l2;
    f(r.x1, l1);
    f(r.x2, l2);
    for (int i = 0; i < 2; ++i) {
      // ln x + ln phi is ln(fugacity / P), and both liquids share P, so equal sums mean equal
      // fugacities.
      EXPECT_NEAR(std::log(r.x1[i]) + l1[i], std::log(r.x2[i]) + l2[i], 1e-9);
      EXPECT_NEAR(r.beta1 * r.x1[i] + (1 - r.beta1) * r.x2[i], z[i], 1e-9);
    }
  }
}

TEST(LiquidSplit, MiscibleAndSingleComponentFeedsDoNotSplit) {
  const thermo::ComponentSet hc = set_of({"HEXANE", "HEPTANE", "BENZENE"});
  const std::vector<double> z{0.3, 0.3, 0.4};
  const thermo::SplitResult r = thermo::liquid_split(z, pr_liquid(hc, 300.0, 1e5));
  EXPECT_EQ(r.code, thermo::kNoSplit);
  // Without a split x1 still holds the feed, unchanged to the last bit.
  EXPECT_EQ(r.x1, z);
  const thermo::ComponentSet water_hexane = set_of({"WATER", "HEXANE"});
  // A zero fraction must be accepted as input, though its logarithm is not finite.
  const std::vector<double> pure{1.0, 0.0};
  EXPECT_EQ(thermo::liquid_split(pure, pr_liquid(water_hexane, 298.15, 1e5)).code, thermo::kNoSplit);
}

TEST(LiquidSplit, TooFewIterationsOrBadFeedReportFailure) {
  const thermo::ComponentSet set = set_of({"WATER", "HEXANE"});
  thermo::SplitOptions tight;
  // The same feed, T and P converge under the default options in the first test, so only this
  // limit causes the failure.
  tight.max_iterations = 2;
  const std::vector<double> z{0.5, 0.5};
  EXPECT_EQ(thermo::liquid_split(z, pr_liquid(set, 298.15, 1e5), tight).code, thermo::kSplitNotConverged);
  const std::vector<double> bad{NAN, 0.5};
  EXPECT_EQ(thermo::liquid_split(bad, pr_liquid(set, 298.15, 1e5)).code, thermo::kSplitBadInput);
}

TEST(LiquidSplit, RachfordRiceFindsTheRootBetweenTheAsymptotes) {
  // At beta = 0.5 the terms z (K - 1) / (1 + beta (K - 1)) are 1.5 / 2.5 = 0.6 and -0.375 / 0.625
  // = -0.6, which cancel. The asymptotes lie at -1/3 and 4/3.
  const std::vector<double> z{0.5, 0.5}, K{4.0, 0.25};
  double beta = 0.1;
  ASSERT_TRUE(thermo::rachford_rice(z, K, beta));
  EXPECT_NEAR(beta, 0.5, 1e-12);
  // With both K above 1 the sum stays positive from beta = 0 (1.5) to beta = 1 (about 0.58), so no
  // root lies in that range.
  const std::vector<double> one_side{2.0, 3.0};
  EXPECT_FALSE(thermo::rachford_rice(z, one_side, beta));
}

}  // namespace
