// pFlash3_par's own behaviour through LM55IF_GPL3PF: a lone liquid tested for a split and the
// split liquids ordered by the solver's fraction, the absent liquid estimated from the vapour,
// the bubble point of the first call without vapour, the relaxation of the K-values against an
// oscillating temperature, a single component, and equal liquid densities.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "hostlink/messages.h"
#include "params/three_phase_call.h"
#include "procif/dataset_store.h"

namespace lp::testing::e2e {
namespace {

enum Host { kWater = 0, kButanol = 1, kNitrogen = 2 };

class Flash3Test : public ThreePhaseTest {
 protected:
  // The history of a call that had this split state already, so that no flip intervenes.
  static void history(PackedCall& p, int previous_state, double rho1 = 900.0, double rho2 = 700.0) {
    for (int base : {0, 8}) {
      p.state[base + 1] = 0.0;
      p.state[base + 2] = previous_state;
      p.state[base + 3] = p.state[base + 4] = rho1;
      p.state[base + 5] = p.state[base + 6] = rho2;
    }
  }
  static double sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }
  // A case of its own: no data set, no message yet; one liquid composition given for both.
  ThreePhaseState fresh_case(const std::vector<double>& x, double FL1, double FL2) {
    datasets::reset_store();
    sink.messages.clear();
    ThreePhaseState one = s;
    one.x1 = one.x2 = x;
    one.FL1 = FL1;
    one.FL2 = FL2;
    return one;
  }
  ThreePhaseState s;
};

// A liquid of water and butanol alone splits into a butanol-rich liquid (the solver's liquid 1,
// the larger) and a water-rich one. Given as liquid 1 (host share r = 1) the solver's liquid 1
// stays liquid 1; given as liquid 2 (r = 0) the two are exchanged, so the solver's liquid 1
// stays on the side of liquid 2.
TEST_F(Flash3Test, ALoneLiquidThatSplitsGivesBothLiquidsOrderedByTheHostsShare) {
  struct Case {
    const char* name;
    double FL1, FL2;
    Host rich_in_liquid1;
    double rho1, rho2;  // densities of the history: the order the labels end in
  } cases[] = {{"liquid 1 alone", 0.6, 0.0, kButanol, 700.0, 900.0}, {"liquid 2 alone", 0.0, 0.6, kWater, 900.0, 700.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const ThreePhaseState one = fresh_case({0.5, 0.5, 0.0}, k.FL1, k.FL2);
    Context c(kWaterButanolNitrogen, "PENG-ROB");
    PackedCall p = three_phase(c, one);
    history(p, 2, k.rho1, k.rho2);  // two liquids before, in the order they end in: no flip now
    TK_PRINT_LEVEL = 2;
    p.call(&LM55IF_GPL3PF, LP_ICALL_PRECALL);
    TK_PRINT_LEVEL = 0;
    ASSERT_EQ(p.status, LP_STATUS_OK);
    EXPECT_EQ(printed("pFlash3_par: Liquid phase split established.(Return code from EQ_LiquidSplit is 1).",
                      lp::kSeverityInfo),
              1);
    const std::vector<double> X1 = p.vec(kX1, c.n), X2 = p.vec(kX2, c.n);
    const Host other = k.rich_in_liquid1 == kButanol ? kWater : kButanol;
    EXPECT_GT(X1[k.rich_in_liquid1], 0.85);
    EXPECT_GT(X2[other], 0.85);
    EXPECT_NEAR(sum(X1), 1.0, 1e-12);
    EXPECT_NEAR(sum(X2), 1.0, 1e-12);
    EXPECT_EQ(p.in(kFL1), k.FL1);  // the fractions are the host's
    EXPECT_EQ(p.in(kFL2), k.FL2);
    EXPECT_EQ(p.outputs[2], 0.0);  // both liquids present now
    EXPECT_EQ(p.outputs[3], 0.0);
    // Liquid 1 of the data set is the liquid now labelled liquid 1.
    ThreePhaseState split = one;
    split.x1 = X1;
    split.x2 = X2;
    expect_data_set_reproduces(c, split, 1.0);
  }
}

// A lone liquid that does not split: the absent liquid is estimated from the vapour with its own
// K-values, Y / K / 1.1 (no liquid at all: Y / K for both), and marked.
TEST_F(Flash3Test, AnAbsentLiquidIsEstimatedFromTheVapourAndMarked) {
  struct Case {
    const char* name;
    double FL1, FL2;
    int state;
    double margin1, margin2;  // 0: the liquid is present and left as given
    double abs1, abs2;
  } cases[] = {
      {"liquid 1 alone", 0.5, 0.0, 1, 0.0, 1.1, 0.0, 0.1},
      {"liquid 2 alone", 0.0, 0.5, -1, 1.1, 0.0, 0.1, 0.0},
      {"no liquid", 0.0, 0.0, 0, 1.0, 1.0, 0.0, 0.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const ThreePhaseState one = fresh_case({0.02, 0.98, 0.0}, k.FL1, k.FL2);  // butanol, a little water: one liquid
    Context c(kWaterButanolNitrogen, "PENG-ROB");
    PackedCall p = three_phase(c, one);
    history(p, k.state);
    TK_PRINT_LEVEL = 2;
    p.call(&LM55IF_GPL3PF, LP_ICALL_PRECALL);
    TK_PRINT_LEVEL = 0;
    ASSERT_EQ(p.status, LP_STATUS_OK);
    EXPECT_EQ(printed("pFlash3_par: Single Liquid phase established.(Return code from EQ_LiquidSplit is 2)."),
              k.state == 0 ? 0 : 1);
    EXPECT_EQ(p.outputs[2], k.abs1);
    EXPECT_EQ(p.outputs[3], k.abs2);
    const std::vector<double> K1 = p.vec(kK1, c.n), K2 = p.vec(kK2, c.n), X1 = p.vec(kX1, c.n), X2 = p.vec(kX2, c.n);
    for (std::size_t i = 0; i < one.y.size(); ++i) {
      EXPECT_EQ(X1[i], k.margin1 == 0.0 ? one.x1[i] : std::min(1.0, one.y[i] / K1[i] / k.margin1)) << i;
      EXPECT_EQ(X2[i], k.margin2 == 0.0 ? one.x2[i] : std::min(1.0, one.y[i] / K2[i] / k.margin2)) << i;
    }
  }
}

// The first call of a liquid system (FL1 + FL2 = 1) at the pressure 0.001234 bar: P comes back
// as the bubble pressure, where the fitted K-values put the vapour estimate K1 * X1 on a sum of 1.
// At a given pressure only the vapour is replaced.
TEST_F(Flash3Test, FirstCallWithoutVapourFindsTheBubblePoint) {
  for (double P : {0.001234, 2.0}) {
    SCOPED_TRACE(P);
    datasets::reset_store();
    Context c(kWaterButanolNitrogen, "PENG-ROB");
    ThreePhaseState liquid = s;
    liquid.P = P;
    liquid.x1 = {0.02, 0.98, 0.0};  // one liquid: no split
    liquid.FL1 = 1.0;
    liquid.FL2 = 0.0;
    PackedCall p = three_phase(c, liquid);
    history(p, 1);
    p.state[0] = 999.0;  // the precall is the first call
    p.call(&LM55IF_GPL3PF, LP_ICALL_PRECALL);
    ASSERT_EQ(p.status, LP_STATUS_OK);
    const std::vector<double> Y = p.vec(kY3, c.n), K1 = p.vec(kK1, c.n);
    for (std::size_t i = 0; i < Y.size(); ++i) EXPECT_EQ(Y[i], std::min(1.0, K1[i] * liquid.x1[i])) << i;
    if (P == 2.0) {
      EXPECT_EQ(p.in(kP3), 2.0);
      EXPECT_LT(sum(Y), 0.5);  // far above its bubble pressure
    } else {
      EXPECT_GT(p.in(kP3), 0.01);
      EXPECT_LT(p.in(kP3), 1.0);
      EXPECT_NEAR(sum(Y), 1.0, 1e-6);
    }
  }
}

// The first call completes what the host left empty: a liquid without composition takes the
// other liquid's, an empty vapour 1/n each; the fit is made there (one liquid now, which does
// not split).
TEST_F(Flash3Test, FirstCallFillsEmptyCompositions) {
  const std::vector<double> butanol_rich = {0.05, 0.95, 0.0}, water = {1.0, 0.0, 0.0}, none = {0.0, 0.0, 0.0};
  const std::vector<double> third = {1.0 / 3, 1.0 / 3, 1.0 / 3};
  struct Case {
    const char* name;
    std::vector<double> x1, x2, y, x1_fit, x2_fit, y_fit;
  } cases[] = {
      {"liquid 1 empty", none, water, s.y, water, water, s.y},
      {"liquid 2 empty", butanol_rich, none, s.y, butanol_rich, butanol_rich, s.y},
      {"vapour empty", butanol_rich, water, none, butanol_rich, water, third},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    datasets::reset_store();
    Context c(kWaterButanolNitrogen, "PENG-ROB");
    ThreePhaseState given = s;
    given.x1 = k.x1;
    given.x2 = k.x2;
    given.y = k.y;
    PackedCall p = three_phase(c, given);
    history(p, k.x1_fit == k.x2_fit ? 1 : 2, 700.0, 900.0);
    p.state[0] = 999.0;
    p.call(&LM55IF_GPL3PF, LP_ICALL_PRECALL);
    ASSERT_EQ(p.status, LP_STATUS_OK);
    EXPECT_EQ(p.vec(kY3, c.n), k.y_fit);
    ThreePhaseState fit = s;
    fit.x1 = k.x1_fit;
    fit.x2 = k.x2_fit;
    fit.y = k.y_fit;
    expect_data_set_reproduces(c, fit, 1.0);
  }
}

// Relaxation on: the weight rises by 0.2 at each turn of the temperature, to at most 0.99, and
// falls by 0.05 while it keeps its direction; the stored K-values are relaxed by it toward the
// stored ones, while the host's K-values are the fresh fit's.
TEST_F(Flash3Test, KValuesAreRelaxedAgainstAnOscillatingTemperature) {
  Context c(kWaterButanolNitrogen, "PENG-ROB");
  PackedCall p = three_phase(c, s, 1);
  p.call(&LM55IF_GPL3PF, LP_ICALL_PRECALL);
  p.call(&LM55IF_GPL3PF, LP_ICALL_NORMAL);  // the first call starts the history at T, weight 0
  EXPECT_EQ(p.state[17], s.T);
  EXPECT_EQ(p.state[18], s.T);
  EXPECT_EQ(p.state[19], 0.0);
  const double up = 0.20000000298023224, down = 0.05000000074505806, ceiling = 0.9900000095367432;
  struct Step {
    double T, weight;
  } steps[] = {{41, 0.0}, {39, up}, {41, 2 * up}, {39, 3 * up}, {41, 4 * up}, {39, ceiling}, {38, ceiling - down},
               {37, ceiling - 2 * down}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.T);
    // ln K is linear in the parameters: the relaxed K at the fit point is a weighted geometric
    // mean of the fresh one and the one stored before.
    const double T_fit = step.T;  // the evaluation procedures' kelvin is the fit's
    const std::vector<double> K_before = k_values_of(1, T_fit, s.P, 1.0, c.n);
    p.in(kT3) = step.T;
    p.call(&LM55IF_GPL3PF, LP_ICALL_NORMAL);
    EXPECT_NEAR(p.state[19], step.weight, 1e-15);
    const std::vector<double> fresh = p.vec(kK1, c.n), stored = k_values_of(1, T_fit, s.P, 1.0, c.n);
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      const double expected = std::exp((1 - step.weight) * std::log(fresh[i]) + step.weight * std::log(K_before[i]));
      EXPECT_NEAR(stored[i], expected, 1e-12 * expected) << i;
    }
  }
  // Off: no weight, and the history stands.
  PackedCall q = three_phase(c, s, 0);
  q.call(&LM55IF_GPL3PF, LP_ICALL_PRECALL);
  q.call(&LM55IF_GPL3PF, LP_ICALL_NORMAL);
  q.in(kT3) = 45.0;
  q.call(&LM55IF_GPL3PF, LP_ICALL_NORMAL);
  EXPECT_EQ(q.state[17], 0.0);
  EXPECT_EQ(q.state[19], 0.0);
}

// One component: only the first call computes the host's current-state values.
TEST_F(Flash3Test, ASingleComponentIsEvaluatedOnTheFirstCallOnly) {
  Context c({"BUTANOL"}, "PENG-ROB");
  ThreePhaseState one;
  one.x1 = one.x2 = {1.0};
  one.y = {1.0};
  PackedCall p = three_phase(c, one);
  p.call(&LM55IF_GPL3PF, LP_ICALL_PRECALL);
  ASSERT_EQ(p.status, LP_STATUS_OK);
  EXPECT_EQ(p.in(kK1), -1.0);  // the precall is not the first call here
  p.call(&LM55IF_GPL3PF, LP_ICALL_NORMAL);
  EXPECT_GT(p.in(kK1), 0.0);
  EXPECT_GT(p.in(kRHOL1), 0.0);
  for (int k : {kK1, kK2, kHL1, kHL2, kHV3, kRHOL1, kRHOL2, kDENL1, kDENL2, kDENV, kMWL1, kMWL2, kMWV3})
    p.in(k) = -1.0;
  p.call(&LM55IF_GPL3PF, LP_ICALL_NORMAL);
  EXPECT_EQ(p.status, LP_STATUS_OK);
  for (int k : {kK1, kK2, kHL1, kHL2, kHV3, kRHOL1, kRHOL2, kDENL1, kDENL2, kDENV, kMWL1, kMWL2, kMWV3})
    EXPECT_EQ(p.in(k), -1.0) << k;
}

// Two liquids of the same mass density: a gas-like methane "liquid" at 0.1 bar given twice, the
// two host vectors 2e-5 apart (two liquids, yet densities within 1e-5 kg/m3). Reported at print
// level 0 too, with status 2.
TEST_F(Flash3Test, EqualLiquidDensitiesAreReportedWhateverThePrintLevel) {
  Context c({"METHANE"}, "PENG-ROB");
  ThreePhaseState one;
  one.T = 30.0;
  one.P = 0.1;
  one.x1 = {1.0};
  one.x2 = {1.0 + 2e-5};
  one.y = {1.0};
  PackedCall p = three_phase(c, one);
  p.state[0] = 999.0;
  p.call(&LM55IF_GPL3PF, LP_ICALL_PRECALL);
  EXPECT_EQ(p.status, LP_STATUS_WARNING);
  EXPECT_NEAR(p.in(kRHOL1), p.in(kRHOL2), 1e-5);
  EXPECT_EQ(printed("pFlash3_par-W-Liquid 1 and Liquid 2 mass densities are equal and both liquid phases are present",
                    lp::kSeverityInfo),
            1);
  EXPECT_EQ(p.dataset(), 1.0);
}

}  // namespace
}  // namespace lp::testing::e2e
