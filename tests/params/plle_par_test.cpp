// pLLE_par end to end through LM55IF_GPLLLE on the stand-in platform (water, n-hexane and benzene
// at 25 C: two liquids), and the behaviour it shares with llekc_par under the "Density"
// criterion, run for both: the precall's data set reproduces the rigorous liquids at the fit
// point through the evaluation procedures, a reversed density order flips the labels, movement
// signs the data-set number, release and missing precalls, bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "params/liquid_liquid_call.h"
#include "procif/allocation_faults.h"
#include "procif/dataset_store.h"

namespace lp::testing::e2e {
namespace {

struct Procedure {
  const char* name;
  LM55IF_Procedure* entry;
  const char* crit;  // llekc_par's criterion; nullptr for pLLE_par
};
const Procedure kBoth[] = {{"pLLE_par/GPLLLE", &LM55IF_GPLLLE, nullptr}, {"llekc_par", &LM55IF_GPLLLEKC, "Density"}};

class PlleTest : public TwoLiquidsTest {
 protected:
  PackedCall call_of(const Procedure& p, const std::vector<double>& x1, const std::vector<double>& x2, double FL1,
                     double FL2) {
    return liquids(*c, kT_C, kP_bar, x1, x2, FL1, FL2, p.crit);
  }
};

// At two temperatures (the fixture's liquids, split at 25 C, fitted also at 40 C).
TEST_F(PlleTest, PrecallDataSetReproducesTheRigorousLiquidsAtTheFitPoint) {
  for (const double T : {kT_C, kT_C + 15.0})
  for (const Procedure& p : kBoth) {
    SCOPED_TRACE(::testing::Message() << p.name << " at " << T << " C");
    datasets::reset_store();
    PackedCall call = liquids(*c, T, kP_bar, light, heavy, share, 1.0 - share, p.crit);
    call.call(p.entry, LP_ICALL_PRECALL);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    ASSERT_EQ(call.dataset(), 1.0);
    EXPECT_EQ(call.state[16], 1.0);
    EXPECT_TRUE(call.gaps_intact());

    // The models take the host's degrees Celsius with the module's kelvin offset: the references
    // at the host temperature naming the same kelvin temperature.
    const double Ts = T - kOffsetDifference;
    const LiquidReference L1 = liquid(*c, Ts, kP_bar, light), L2 = liquid(*c, Ts, kP_bar, heavy);
    const std::vector<double> KLL = call.vec(kKLL, c->n);
    const std::vector<double> K = kll_values(T, 1.0, c->n);
    for (std::size_t i = 0; i < KLL.size(); ++i) {
      const double Kd = std::max(L1.phi[i] / L2.phi[i], 1e-10);  // liquid 2 over liquid 1, floored
      EXPECT_NEAR(KLL[i], Kd, 1e-12 * Kd) << i;
      EXPECT_NEAR(K[i], KLL[i], 1e-12 * KLL[i]) << i;
    }
    // Equal fugacities at the split: water's coefficient is its concentration ratio.
    if (T == kT_C) EXPECT_NEAR(KLL[0], heavy[0] / light[0], 1e-6 * KLL[0]);

    EXPECT_NEAR(call.in(kHL1), L1.H, 1e-12 * std::fabs(L1.H));
    EXPECT_NEAR(call.in(kHL2), L2.H, 1e-12 * std::fabs(L2.H));
    EXPECT_NEAR(call.in(kRHOL1), L1.rho, 1e-12 * L1.rho);
    EXPECT_NEAR(call.in(kRHOL2), L2.rho, 1e-12 * L2.rho);
    EXPECT_NEAR(enthalpy_of(1, T, light, 1.0), L1.H, 1e-12 * std::fabs(L1.H));
    EXPECT_NEAR(enthalpy_of(2, T, heavy, 1.0), L2.H, 1e-12 * std::fabs(L2.H));
    EXPECT_NEAR(density_of(1, T, 1.0), L1.rho, 1e-12 * L1.rho);
    EXPECT_NEAR(density_of(2, T, 1.0), L2.rho, 1e-12 * L2.rho);
    const double MW1 = molar_weight(light, 1.0), MW2 = molar_weight(heavy, 1.0);
    EXPECT_NEAR(call.in(kMWL1), MW1, 1e-12 * MW1);
    EXPECT_NEAR(call.in(kMWL2), MW2, 1e-12 * MW2);
    EXPECT_NEAR(call.in(kDENL1), call.in(kRHOL1) / MW1, 1e-12 * call.in(kDENL1));
    EXPECT_NEAR(call.in(kDENL2), call.in(kRHOL2) / MW2, 1e-12 * call.in(kDENL2));
    EXPECT_NEAR(MW2, 18.01528, 0.05);  // nearly pure water (benzene and hexane dissolve in it at 1e-4)
    // Nothing else was rewritten.
    EXPECT_EQ(call.vec(kX1, c->n), light);
    EXPECT_EQ(call.in(kFL1), share);
  }
}

// The first normal call after the precall starts the split history; a call whose liquids come
// in the other order (the density order reversed) exchanges them back, parameters included.
TEST_F(PlleTest, ReversedDensityOrderFlipsTheLiquidsBack) {
  for (const Procedure& p : kBoth) {
    SCOPED_TRACE(p.name);
    datasets::reset_store();
    TK_PRINT_LEVEL = 2;
    PackedCall call = call_of(p, light, heavy, share, 1.0 - share);
    call.call(p.entry, LP_ICALL_PRECALL);
    ASSERT_EQ(call.state[0], 999.0);
    call.call(p.entry, LP_ICALL_NORMAL);  // first call: the history starts with the light liquid as liquid 1
    ASSERT_EQ(call.state[0], 0.0);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    const std::vector<double> K_before = call.vec(kKLL, c->n);
    const double H1 = call.in(kHL1), rho1 = call.in(kRHOL1), MW1 = call.in(kMWL1);

    PackedCall swapped = call_of(p, heavy, light, 1.0 - share, share);
    swapped.state = call.state;
    swapped.outputs = call.outputs;
    sink.messages.clear();
    swapped.call(p.entry, LP_ICALL_NORMAL);
    EXPECT_EQ(swapped.status, LP_STATUS_WARNING);
    EXPECT_EQ(printed("Liquid phases have flipped", 0), 1);
    EXPECT_EQ(swapped.vec(kX1, c->n), light);
    EXPECT_EQ(swapped.vec(kX2, c->n), heavy);
    EXPECT_EQ(swapped.in(kFL1), share);
    EXPECT_NEAR(swapped.in(kHL1), H1, 1e-12 * std::fabs(H1));
    EXPECT_NEAR(swapped.in(kRHOL1), rho1, 1e-12 * rho1);
    EXPECT_EQ(swapped.in(kMWL1), MW1);
    // Water's coefficient is the inverse of the swapped fit's, so it is back where it was; the
    // data set gives exactly the inverted coefficients at T (the tangent of 1/Kd).
    const std::vector<double> K = swapped.vec(kKLL, c->n);
    EXPECT_NEAR(K[0], K_before[0], 1e-6 * K_before[0]);
    const std::vector<double> K_set = kll_values(kT_C, 1.0, c->n);
    for (std::size_t i = 0; i < K.size(); ++i) EXPECT_NEAR(K_set[i], K[i], 1e-12 * K[i]) << i;
    const LiquidReference L1 = liquid(*c, kT_C - kOffsetDifference, kP_bar, light);
    EXPECT_NEAR(enthalpy_of(1, kT_C, light, 1.0), L1.H, 1e-12 * std::fabs(L1.H));
    EXPECT_NEAR(density_of(1, kT_C, 1.0), L1.rho, 1e-12 * L1.rho);

    // Without a history (a precall) a new pair is labelled lighter first.
    PackedCall fresh = call_of(p, heavy, light, 1.0 - share, share);
    fresh.call(p.entry, LP_ICALL_PRECALL);
    EXPECT_EQ(fresh.vec(kX1, c->n), light);
    EXPECT_EQ(fresh.in(kFL2), 1.0 - share);
    TK_PRINT_LEVEL = 0;
  }
}

// Two distinct liquids of one density (the composition moved along a direction that leaves the
// density as it is) are reported whatever the print level, with status 2.
TEST_F(PlleTest, TwoLiquidsOfEqualDensityAreReported) {
  const double eps = 2e-5, rho = liquid(*c, kT_C, kP_bar, light).rho;
  const auto moved = [&](const std::vector<double>& d, double f) {
    std::vector<double> x = light;
    for (std::size_t i = 0; i < x.size(); ++i) x[i] += f * d[i];
    return x;
  };
  const std::vector<double> d1 = {eps, -eps, 0.0}, d2 = {eps, 0.0, -eps};
  const double g1 = liquid(*c, kT_C, kP_bar, moved(d1, 1)).rho - rho;
  const double g2 = liquid(*c, kT_C, kP_bar, moved(d2, 1)).rho - rho;
  std::vector<double> d(3);
  double size = 0;
  for (std::size_t i = 0; i < 3; ++i) size += std::fabs(d[i] = g2 * d1[i] - g1 * d2[i]);
  const std::vector<double> other = moved(d, 1e-4 / size);  // 1e-4 apart in all, the same density
  for (const Procedure& p : kBoth) {
    SCOPED_TRACE(p.name);
    sink.messages.clear();
    PackedCall call = call_of(p, light, other, 0.5, 0.5);
    call.call(p.entry, LP_ICALL_PRECALL);
    EXPECT_EQ(call.status, LP_STATUS_WARNING);
    ASSERT_LT(std::fabs(call.in(kRHOL1) - call.in(kRHOL2)), 1e-5);
    EXPECT_EQ(printed("-W-Liquid 1 and Liquid 2 mass densities are equal and both liquid phases are present", 0), 1);
  }
}

// A host pressure below one pascal reaches the kernel as one pascal, which SALPAR evaluates at
// 10 Pa: the same fit as a call at 10 Pa.
TEST_F(PlleTest, PressureBelowOnePascalIsFittedAt10Pa) {
  for (const Procedure& p : kBoth) {
    SCOPED_TRACE(p.name);
    datasets::reset_store();
    PackedCall call = call_of(p, light, heavy, share, 1.0 - share);
    call.in(kLP) = 0.0;
    call.call(p.entry, LP_ICALL_PRECALL);
    EXPECT_EQ(call.status, LP_STATUS_OK);
    const std::vector<double> K = call.vec(kKLL, c->n);
    call.in(kLP) = 1e-4;  // 10 Pa
    call.call(p.entry, LP_ICALL_NORMAL);
    EXPECT_EQ(call.dataset(), 1.0);
    const std::vector<double> K10 = call.vec(kKLL, c->n);
    for (std::size_t i = 0; i < K.size(); ++i) EXPECT_NEAR(K10[i], K[i], 1e-12 * K[i]) << i;
  }
}

// With one component a normal call recomputes none of the host's values; a flip that the history
// calls for exchanges only the parameters, and llekc_par also inverts the KLL it was given.
TEST_F(PlleTest, OneComponentFlipLeavesTheHostValues) {
  Context water({"WATER"}, "PENG-ROB");
  for (const Procedure& p : kBoth) {
    SCOPED_TRACE(p.name);
    TK_PRINT_LEVEL = 2;
    sink.messages.clear();
    PackedCall call = liquids(water, kT_C, kP_bar, {1.0}, {0.5}, 0.5, 0.5, p.crit);
    call.in(kKLL) = 4.0;
    call.in(kRHOL1) = 900.0;  // denser than liquid 2 now, lighter at the last change: reversed
    call.in(kRHOL2) = 800.0;
    call.state[10] = 2.0;
    call.state[12] = 800.0;
    call.state[14] = 900.0;
    const std::vector<double> before = call.slots;
    call.call(p.entry, LP_ICALL_PRECALL);
    EXPECT_EQ(call.status, LP_STATUS_WARNING);
    EXPECT_EQ(printed("Liquid phases have flipped", 0), 1);
    std::vector<double> expected = before;
    if (p.crit) expected[static_cast<std::size_t>(call.offsets[kKLL - 1] - 1)] = 0.25;
    EXPECT_EQ(call.slots, expected);
    TK_PRINT_LEVEL = 0;
  }
}

TEST_F(PlleTest, MovementBeyondToleranceNegatesTheNumberAndTheSetTakesTheNewFit) {
  PackedCall call = call_of(kBoth[0], light, heavy, share, 1.0 - share);
  call.call(&LM55IF_GPLLLE, LP_ICALL_PRECALL);
  call.call(&LM55IF_GPLLLE, LP_ICALL_NORMAL);
  EXPECT_EQ(call.dataset(), 1.0);
  for (double T : {26.0, 27.0}) {
    call.in(kLT) = T;
    call.call(&LM55IF_GPLLLE, LP_ICALL_NORMAL);
    EXPECT_EQ(call.dataset(), -1.0);  // negative for each call that moved, not alternating
    const std::vector<double> K = kll_values(T, -1.0, c->n), KLL = call.vec(kKLL, c->n);
    for (std::size_t i = 0; i < K.size(); ++i) EXPECT_NEAR(K[i], KLL[i], 1e-12 * KLL[i]);
  }
  call.call(&LM55IF_GPLLLE, LP_ICALL_NORMAL);
  EXPECT_EQ(call.dataset(), 1.0);
}

// The split is ordered so that the solver's liquid-1 fraction stays on the side of 0.5 where the
// host's share was; then the labelling by density has its say: without a history (a precall) the
// lighter liquid becomes liquid 1, with a history that knows the heavier as liquid 1 it stays.
TEST_F(PlleTest, SplitOfALoneLiquidKeepsTheSideOfTheHostsShareUntilTheLabelsDecide) {
  const std::vector<double> z = {0.3, 0.55, 0.15};  // about 70 % hexane-rich liquid
  struct Case {
    const char* what;
    double FL1, FL2;
    bool heavy_first_history;
    bool hexane_rich_first, flip;
  } cases[] = {{"liquid 1, major phase first", 1.0, 0.0, false, true, false},
               {"liquid 2, minor phase first, relabelled lighter first", 0.0, 1.0, false, true, true},
               {"liquid 2, minor phase first, kept by the history", 0.0, 1.0, true, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TK_PRINT_LEVEL = 2;
    sink.messages.clear();
    PackedCall call = liquids(*c, kT_C, kP_bar, z, z, k.FL1, k.FL2);
    if (k.heavy_first_history) {  // the committed history: two liquids, the heavy one liquid 1
      call.state[10] = 2.0;
      call.state[12] = liquid(*c, kT_C, kP_bar, heavy).rho;
      call.state[14] = liquid(*c, kT_C, kP_bar, light).rho;
    }
    call.call(&LM55IF_GPLLLE, LP_ICALL_PRECALL);
    EXPECT_EQ(call.status, k.flip ? 2 : 1);
    EXPECT_EQ(printed("pLLE_par/GPLLLE: Liquid phase split established.(Return code from EQ_LiquidSplit is 1).", 0),
              1);
    EXPECT_EQ(printed("pLLE_par/GPLLLE-W-Liquid phases have flipped.", 0), k.flip ? 1 : 0);
    const std::vector<double> X1 = call.vec(kX1, c->n), X2 = call.vec(kX2, c->n);
    EXPECT_EQ(X1[0] < X2[0], k.hexane_rich_first);
    // Both are liquids of the split: one fraction closes the balance of every component.
    const double beta = (z[0] - X2[0]) / (X1[0] - X2[0]);
    EXPECT_EQ(beta > 0.5, k.hexane_rich_first);
    for (int i = 1; i < 3; ++i) EXPECT_NEAR(beta * X1[i] + (1 - beta) * X2[i], z[i], 1e-9);
    // pLLE_par leaves the fractions where the host put them (exchanged by a flip).
    EXPECT_EQ(call.in(kFL1), k.flip ? k.FL2 : k.FL1);
    TK_PRINT_LEVEL = 0;
  }
}

TEST_F(PlleTest, LoneLiquidThatDoesNotSplitLendsItsCompositionToTheOther) {
  Context miscible({"HEXANE", "BENZENE"}, "PENG-ROB");
  const std::vector<double> x = {0.7, 0.3}, other = {0.2, 0.2};
  TK_PRINT_LEVEL = 2;
  PackedCall call = liquids(miscible, kT_C, kP_bar, x, other, 1.0, 0.0);
  call.call(&LM55IF_GPLLLE, LP_ICALL_PRECALL);
  ASSERT_EQ(call.status, LP_STATUS_OK);
  EXPECT_EQ(printed("pLLE_par/GPLLLE: Single Liquid phase established.(Return code from EQ_LiquidSplit is 2).", 0), 1);
  EXPECT_EQ(call.vec(kX1, 2), x);
  const std::vector<double> X2 = call.vec(kX2, 2);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(X2[i], x[i] / 1.1);
  // The same mole fractions; the missing tenth of the estimate weighs 75 kg/kmol.
  const double M = molar_weight(x, 1.0);
  EXPECT_NEAR(call.in(kMWL1), M, 1e-12 * M);
  EXPECT_NEAR(call.in(kMWL2), M + 75.0 * (1.0 - 1.0 / 1.1), 1e-12 * M);
  TK_PRINT_LEVEL = 0;

  // Only liquid 2 present: liquid 1 from it.
  PackedCall second = liquids(miscible, kT_C, kP_bar, x, x, 0.0, 1.0);
  second.call(&LM55IF_GPLLLE, LP_ICALL_PRECALL);
  const std::vector<double> X1 = second.vec(kX1, 2);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_DOUBLE_EQ(X1[i], x[i] / 1.1);
}

TEST_F(PlleTest, BadInputIsRefusedAndTheDataSetKept) {
  for (const Procedure& p : kBoth) {
    SCOPED_TRACE(p.name);
    datasets::reset_store();
    PackedCall good = call_of(p, light, heavy, share, 1.0 - share);
    good.call(p.entry, LP_ICALL_PRECALL);
    const std::vector<double> K = kll_values(kT_C, 1.0, c->n);

    struct Case {
      const char* what;
      const char* message;
      void (*spoil)(PackedCall&);
    } cases[] = {
        {"short X2", "-F-Vector length 2 does not match", [](PackedCall& k) { k.sizes[1] = 2; }},
        {"short KLL", "-F-Vector length 1 does not match", [](PackedCall& k) { k.sizes[2] = 1; }},
        {"NaN temperature", "-F-Temperature, pressure and liquid fractions", [](PackedCall& k) { k.in(kLT) = NAN; }},
        {"infinite fraction", "-F-Temperature, pressure and liquid fractions",
         [](PackedCall& k) { k.in(kFL2) = INFINITY; }},
        {"zero liquid 2", "", [](PackedCall& k) {
           for (int i = 0; i < 3; ++i) k.in(kX2, i) = 0.0;
         }},
        {"unknown context", "", [](PackedCall& k) { k.record = 987654; }},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.what);
      PackedCall call = good;
      k.spoil(call);
      sink.messages.clear();
      call.call(p.entry, LP_ICALL_NORMAL);
      EXPECT_EQ(call.status, LP_STATUS_FAILED);
      if (*k.message) {
        EXPECT_EQ(printed(k.message, -1), 1);
      }
      EXPECT_EQ(kll_values(kT_C + 3.0, 1.0, c->n).size(), K.size());
      EXPECT_EQ(kll_values(kT_C, 1.0, c->n), K);
    }
  }
}

TEST_F(PlleTest, AllocationFailureInThePrecallIsReported) {
  const char* texts[] = {"Allocation  failure: pLLE_par/GPLLLE. System Error Code = 12.",
                         "Allocation failure in gplllekc, system error code = 12"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(kBoth[k].name);
    for (int64_t before : {0, 1, 2}) {  // the data set itself, then its members
      datasets::reset_store();
      allocation_faults().fail_after = before;
      sink.messages.clear();
      PackedCall call = call_of(kBoth[k], light, heavy, share, 1.0 - share);
      call.call(kBoth[k].entry, LP_ICALL_PRECALL);
      reset_allocation_faults();
      EXPECT_EQ(call.status, LP_STATUS_FAILED);
      EXPECT_EQ(printed(texts[k], -1), 1);
    }
  }
}

}  // namespace
}  // namespace lp::testing::e2e
