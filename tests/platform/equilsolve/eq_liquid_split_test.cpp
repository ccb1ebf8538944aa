// EQ_LiquidSplit through its 47 arguments: water and n-hexane at 25 C split (the water-rich
// liquid above 0.99 water), so do the measured water + hydrocarbon pairs (the model's
// solubilities printed beside the measured ones), an IDEAL liquid never splits, a vapour is not
// taken for a second liquid, and bad input gets its own code with the caller's vectors untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../thermomodels/platform_context.h"
#include "reference_data.h"
#include "thermoplatform/platform.h"

namespace {

struct Split {
  int64_t code = -1;
  double beta[3] = {NAN, NAN, NAN};
  std::vector<double> x1, x2;
};

Split split(testctx::OpenContext& c, double T, double P, std::vector<double> z, double r = 0.7) {
  const int64_t n = c.n;
  const std::vector<int64_t> list = c.components();
  Split s;
  s.beta[0] = r;
  s.beta[1] = 1 - r;
  s.beta[2] = 0;
  s.x1.assign(n, -1.0);
  s.x2.assign(n, -1.0);
  std::vector<std::vector<double>> w(35, std::vector<double>(2 * n * n + 2 * n + 2, 0.0));
  EQ_LiquidSplit(&n, &T, &P, &s.beta[0], &s.beta[1], &s.code, list.data(), c.option_words(), z.data(), s.x1.data(),
                 s.x2.data(), w[0].data(), w[1].data(), w[2].data(), w[3].data(), w[4].data(), w[5].data(),
                 w[6].data(), w[7].data(), w[8].data(), w[9].data(), w[10].data(), w[11].data(), w[12].data(),
                 w[13].data(), w[14].data(), w[15].data(), w[16].data(), w[17].data(), w[18].data(), w[19].data(),
                 w[20].data(), w[21].data(), w[22].data(), w[23].data(), w[24].data(), w[25].data(), w[26].data(),
                 w[27].data(), w[28].data(), w[29].data(), w[30].data(), w[31].data(), w[32].data(), w[33].data(),
                 w[34].data(), &s.beta[2]);
  return s;
}

TEST(EqLiquidSplit, WaterAndHexaneAt25CSplit) {
  testctx::OpenContext c({"HEXANE", "WATER"}, "PENG-ROB");  // kernel order: WATER, HEXANE
  const Split s = split(c, 298.15, 101325.0, {0.3, 0.7});
  ASSERT_EQ(s.code, 1);
  EXPECT_NEAR(s.beta[0] + s.beta[1], 1.0, 1e-15);
  EXPECT_GE(s.beta[0], 0.5);
  EXPECT_EQ(s.beta[2], 0.0);
  const std::vector<double>& water_rich = s.x1[0] > s.x2[0] ? s.x1 : s.x2;
  EXPECT_GT(water_rich[0], 0.99);
  EXPECT_NEAR(s.beta[0] * s.x1[0] + s.beta[1] * s.x2[0], 0.3, 1e-9);
}

// Every water + hydrocarbon pair of mixtures/liquid_liquid_298K.csv splits at its temperature
// into two nearly pure liquids. The model's minor-component fractions are printed beside the
// measured ones: a cubic equation with one kij gets their order of magnitude at best, so they are
// reported, not held to the measurements (and kij is not tuned to them).
TEST(EqLiquidSplit, WaterAndHydrocarbonsSplitIntoNearlyPureLiquids) {
  const std::vector<refdata::Solubility> rows = refdata::liquid_liquid_solubilities();
  // One split per pair; its hydrocarbon is the minor component of the water-rich liquid.
  struct Pair {
    std::string system, hydrocarbon;
    double T_K;
  };
  std::vector<Pair> pairs;
  for (const refdata::Solubility& r : rows)
    if (r.phase == "water-rich" &&
        std::none_of(pairs.begin(), pairs.end(), [&](const Pair& p) { return p.system == r.system; }))
      pairs.push_back({r.system, r.solute, r.T_K});
  ASSERT_FALSE(pairs.empty());
  std::printf("%-16s %-14s %-8s %12s %12s  %s\n", "system", "liquid", "solute", "model", "measured", "source");
  for (const Pair& w : pairs) {
    SCOPED_TRACE(w.system);
    testctx::OpenContext c({w.hydrocarbon, "WATER"}, "PENG-ROB");  // kernel order: WATER, the hydrocarbon
    const Split s = split(c, w.T_K, 101325.0, {0.5, 0.5});
    ASSERT_EQ(s.code, 1);
    const std::vector<double>& water_rich = s.x1[0] > s.x2[0] ? s.x1 : s.x2;
    const std::vector<double>& oil_rich = s.x1[0] > s.x2[0] ? s.x2 : s.x1;
    EXPECT_GT(water_rich[0], 0.99);
    EXPECT_GT(oil_rich[1], 0.99);
    for (const refdata::Solubility& r : rows) {
      if (r.system != w.system) continue;
      const double model = r.phase == "water-rich" ? water_rich[1] : oil_rich[0];
      EXPECT_GT(model, 0.0) << r.phase;
      std::printf("%-16s %-14s %-8s %12.3e %12.3e  %s (%s)\n", r.system.c_str(), r.phase.c_str(), r.solute.c_str(),
                  model, r.x, r.source.c_str(), r.kind.c_str());
    }
  }
}

TEST(EqLiquidSplit, OneLiquidAndBadInputLeaveTheCallersValues) {
  testctx::OpenContext ideal({"HEXANE", "WATER"}, "IDEAL");
  const Split one = split(ideal, 298.15, 101325.0, {0.3, 0.7});
  EXPECT_EQ(one.code, 2);
  EXPECT_EQ(one.beta[0], 0.7);
  EXPECT_EQ(one.x1[0], -1.0);
  testctx::OpenContext pr({"HEXANE", "WATER"}, "PENG-ROB");
  const Split bad = split(pr, NAN, 101325.0, {0.3, 0.7});
  EXPECT_GE(bad.code, 3);
  EXPECT_EQ(bad.x2[1], -1.0);
  EXPECT_GE(split(pr, 298.15, 101325.0, {0.0, 0.0}).code, 3);
}

// A liquid above its bubble pressure is still one liquid: the methane-rich phase the stability
// test finds below it is a vapour (Peng-Robinson has a single, vapour-like root there), not a
// second liquid. Code 2, the caller's vectors untouched.
TEST(EqLiquidSplit, AVapourIsNotASecondLiquid) {
  testctx::OpenContext c({"METHANE", "ETHANE", "PROPANE", "N-BUTANE", "PENTANE"}, "PENG-ROB");
  const Split s = split(c, 313.15, 1e6, {0.05, 0.1, 0.2, 0.3, 0.35});
  EXPECT_EQ(s.code, 2);
  EXPECT_EQ(s.beta[0], 0.7);
  EXPECT_EQ(s.x1[0], -1.0);
}

}  // namespace
