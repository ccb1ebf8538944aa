// What pFlash3_par (LM55IF_GPL3PF) and flash3_par (LM55IF_GPL3PFKC, labelling by density) share,
// end to end on the platform: the precall's data set and the host's slots reproduce the rigorous
// values of all three phases, normal calls sign their movement, a reversed density order flips
// every liquid quantity, and the stops leave the data sets alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hostlink/messages.h"
#include "params/three_phase_call.h"
#include "procif/allocation_faults.h"
#include "procif/dataset_store.h"

namespace lp::testing::e2e {
namespace {

struct Procedure {
  const char* name;
  LM55IF_Procedure* entry;
  const char* criterion;   // nullptr: GPL3PF
  bool sign_follows;       // the sign changes at each refresh beyond tolerance
  const char* allocation_failure;
};

const Procedure kProcedures[] = {
    {"pFlash3_par", &LM55IF_GPL3PF, nullptr, false, "Allocation  failure: pFlash3_par. System Error Code = 12."},
    {"flash3_par", &LM55IF_GPL3PFKC, "Density", true,
     "Allocation failure in gpl3pfkc, system error code = 12"},
};

class ThreePhaseBoth : public ThreePhaseTest, public ::testing::WithParamInterface<Procedure> {
 protected:
  PackedCall make(const Context& c, const ThreePhaseState& s, int64_t itol = 0) {
    return three_phase(c, s, itol, GetParam().criterion);
  }
  void call(PackedCall& p, int64_t icall) { p.call(GetParam().entry, icall); }
  void time(double t) { options.answers[LP_OPTION_TIME] = {0, 0, t}; }
  ThreePhaseState s;
};

TEST_P(ThreePhaseBoth, PrecallDataSetAndSlotsReproduceTheRigorousValuesOfTheThreePhases) {
  Context c(kWaterButanolNitrogen, "PENG-ROB");
  PackedCall p = make(c, s);
  call(p, LP_ICALL_PRECALL);
  ASSERT_EQ(p.status, LP_STATUS_OK);
  EXPECT_EQ(p.dataset(), 1.0);
  EXPECT_EQ(p.state[16], 1.0);
  EXPECT_EQ(p.state[0], 999.0);
  EXPECT_EQ(p.outputs[2], 0.0);  // no absent liquid
  EXPECT_EQ(p.outputs[3], 0.0);
  EXPECT_TRUE(p.gaps_intact());

  const ThreePhaseReference at = reference(c, s.T - kOffsetDifference, s);
  const int64_t n = c.n;
  const std::vector<double> K1 = p.vec(kK1, n), K2 = p.vec(kK2, n);
  for (std::size_t i = 0; i < K1.size(); ++i) {
    EXPECT_NEAR(K1[i], at.l1.K[i], 1e-12 * at.l1.K[i]) << i;
    EXPECT_NEAR(K2[i], at.l2.K[i], 1e-12 * at.l2.K[i]) << i;
  }
  EXPECT_NEAR(p.in(kHL1), at.l1.HL, 1e-12 * std::fabs(at.l1.HL));
  EXPECT_NEAR(p.in(kHL2), at.l2.HL, 1e-12 * std::fabs(at.l2.HL));
  EXPECT_NEAR(p.in(kHV3), at.l1.HV, 1e-12 * std::fabs(at.l1.HV));
  EXPECT_NEAR(p.in(kRHOL1), at.l1.rhoL, 1e-12 * at.l1.rhoL);
  EXPECT_NEAR(p.in(kRHOL2), at.l2.rhoL, 1e-12 * at.l2.rhoL);
  EXPECT_NEAR(p.in(kDENL1), at.l1.rhoL / at.l1.MWL, 1e-12 * at.l1.rhoL / at.l1.MWL);
  EXPECT_NEAR(p.in(kDENL2), at.l2.rhoL / at.l2.MWL, 1e-12 * at.l2.rhoL / at.l2.MWL);
  EXPECT_NEAR(p.in(kDENV), at.l1.denV, 1e-12 * at.l1.denV);
  EXPECT_NEAR(p.in(kMWL1), at.l1.MWL, 1e-12 * at.l1.MWL);
  EXPECT_NEAR(p.in(kMWL2), at.l2.MWL, 1e-12 * at.l2.MWL);
  EXPECT_NEAR(p.in(kMWV3), at.l1.MWV, 1e-12 * at.l1.MWV);
  EXPECT_LT(p.in(kRHOL1), p.in(kRHOL2));  // the butanol-rich liquid is the lighter one

  expect_data_set_reproduces(c, s, 1.0);
}

TEST_P(ThreePhaseBoth, NormalCallsSignMovementAndReleaseEndsEverything) {
  Context c(kWaterButanolNitrogen, "PENG-ROB");
  PackedCall p = make(c, s);
  call(p, LP_ICALL_PRECALL);
  ASSERT_EQ(p.dataset(), 1.0);
  call(p, LP_ICALL_NORMAL);  // the first normal call, at the same state
  EXPECT_EQ(p.status, LP_STATUS_OK);
  EXPECT_EQ(p.dataset(), 1.0);
  EXPECT_EQ(p.state[0], 0.0);

  ThreePhaseState moved = s;
  moved.T = s.T + 5.0;
  p.in(kT3) = moved.T;
  call(p, LP_ICALL_NORMAL);
  EXPECT_EQ(p.status, LP_STATUS_OK);
  EXPECT_EQ(p.dataset(), -1.0);
  expect_data_set_reproduces(c, moved, p.dataset());

  // Moved again: pFlash3_par returns -1 once more, flash3_par changes the sign back.
  moved.T += 5.0;
  p.in(kT3) = moved.T;
  call(p, LP_ICALL_NORMAL);
  EXPECT_EQ(p.dataset(), GetParam().sign_follows ? 1.0 : -1.0);
  call(p, LP_ICALL_NORMAL);  // standing still keeps the sign the host passed back (flash3_par) or resets it
  EXPECT_EQ(p.dataset(), 1.0);

  call(p, LP_ICALL_RELEASE);
  EXPECT_EQ(p.status, LP_STATUS_OK);
  EXPECT_EQ(datasets::store().count, 0);
  int64_t status = 0;
  k_values_of(1, s.T, s.P, 1.0, c.n, &status);
  EXPECT_EQ(status, LP_STATUS_FAILED);
}

// The host hands back the liquids with their labels exchanged (the density order reversed
// since the last call at the same split state): the procedure flips them back, so every liquid-1
// quantity is again the butanol-rich liquid's, in the host's slots and in the data set.
TEST_P(ThreePhaseBoth, ReversedDensityOrderFlipsEveryLiquidQuantity) {
  for (int64_t level : {0, 2}) {
    SCOPED_TRACE(level);
    datasets::reset_store();
    sink.messages.clear();
    time(1.0);
    Context c(kWaterButanolNitrogen, "PENG-ROB");
    PackedCall p = make(c, s);
    call(p, LP_ICALL_PRECALL);
    call(p, LP_ICALL_NORMAL);  // the first normal call starts the history: liquid 1 the lighter
    ASSERT_EQ(p.status, LP_STATUS_OK);
    const std::vector<double> K1 = p.vec(kK1, c.n), K2 = p.vec(kK2, c.n);
    const double HL1 = p.in(kHL1), HL2 = p.in(kHL2), RHO1 = p.in(kRHOL1), RHO2 = p.in(kRHOL2);
    const double DEN1 = p.in(kDENL1), DEN2 = p.in(kDENL2), MW1 = p.in(kMWL1), MW2 = p.in(kMWL2);

    TK_PRINT_LEVEL = level;
    ThreePhaseState swapped = s;
    std::swap(swapped.x1, swapped.x2);
    swapped.FL1 = 0.2;
    swapped.FL2 = 0.4;
    for (std::size_t i = 0; i < swapped.x1.size(); ++i) {
      p.in(kX1, static_cast<int>(i)) = swapped.x1[i];
      p.in(kX2, static_cast<int>(i)) = swapped.x2[i];
    }
    p.in(kFL1) = swapped.FL1;
    p.in(kFL2) = swapped.FL2;
    call(p, LP_ICALL_NORMAL);
    TK_PRINT_LEVEL = 0;
    EXPECT_EQ(p.status, level >= 2 ? 2 : 1);
    EXPECT_EQ(printed("pFlash3_par-W-Liquid phases have flipped around", lp::kSeverityInfo), level >= 2 ? 1 : 0);
    EXPECT_EQ(p.vec(kX1, c.n), s.x1);
    EXPECT_EQ(p.vec(kX2, c.n), s.x2);
    EXPECT_EQ(p.in(kFL1), 0.4);
    EXPECT_EQ(p.in(kFL2), 0.2);
    const std::vector<double> K1_now = p.vec(kK1, c.n), K2_now = p.vec(kK2, c.n);
    for (std::size_t i = 0; i < K1.size(); ++i) {
      EXPECT_NEAR(K1_now[i], K1[i], 1e-12 * K1[i]) << i;
      EXPECT_NEAR(K2_now[i], K2[i], 1e-12 * K2[i]) << i;
    }
    EXPECT_NEAR(p.in(kHL1), HL1, 1e-12 * std::fabs(HL1));
    EXPECT_NEAR(p.in(kHL2), HL2, 1e-12 * std::fabs(HL2));
    EXPECT_NEAR(p.in(kRHOL1), RHO1, 1e-12 * RHO1);
    EXPECT_NEAR(p.in(kRHOL2), RHO2, 1e-12 * RHO2);
    EXPECT_NEAR(p.in(kDENL1), DEN1, 1e-12 * DEN1);
    EXPECT_NEAR(p.in(kDENL2), DEN2, 1e-12 * DEN2);
    EXPECT_NEAR(p.in(kMWL1), MW1, 1e-12 * MW1);
    EXPECT_NEAR(p.in(kMWL2), MW2, 1e-12 * MW2);
    // Liquid index 1 of the data set is the butanol-rich liquid's still, so nothing moved.
    EXPECT_EQ(p.dataset(), 1.0);
    expect_data_set_reproduces(c, s, 1.0);
  }
}

TEST_P(ThreePhaseBoth, StopsReportAndLeaveTheDataSetAlone) {
  Context c(kWaterButanolNitrogen, "PENG-ROB");
  {
    SCOPED_TRACE("allocation failure");
    PackedCall p = make(c, s);
    allocation_faults().fail_after = 1;
    call(p, LP_ICALL_PRECALL);
    reset_allocation_faults();
    EXPECT_EQ(p.status, LP_STATUS_FAILED);
    EXPECT_EQ(printed(GetParam().allocation_failure, lp::kSeverityError), 1);
  }
  datasets::reset_store();
  PackedCall p = make(c, s);
  call(p, LP_ICALL_PRECALL);
  ASSERT_EQ(p.status, LP_STATUS_OK);
  const std::vector<double> K_before = k_values_of(1, s.T, s.P, 1.0, c.n);
  for (int64_t length : {2, -1}) {
    SCOPED_TRACE("a vector length that is not the context's, on the first call");
    sink.messages.clear();
    PackedCall q = make(c, s);
    q.state = p.state;
    q.state[0] = 999.0;
    q.sizes[0] = length;  // X1
    call(q, LP_ICALL_NORMAL);
    EXPECT_EQ(q.status, LP_STATUS_FAILED);
    EXPECT_EQ(printed(std::string(GetParam().name) + "-F-Vector length " + std::to_string(length) + " does not match"),
              1);
  }
  {
    SCOPED_TRACE("unknown host call record: the call ends, the first-call marker is cleared");
    PackedCall q = make(c, s);
    q.state = p.state;
    q.record = 987654;
    q.in(kT3) = s.T + 30.0;
    call(q, LP_ICALL_NORMAL);
    EXPECT_EQ(q.status, LP_STATUS_FAILED);
    EXPECT_EQ(q.state[0], 0.0);
  }
  {
    SCOPED_TRACE("a liquid without composition on a normal call");
    PackedCall q = make(c, s);
    q.state = p.state;
    q.state[0] = 0.0;
    for (int i = 0; i < 3; ++i) q.in(kX2, i) = 0.0;
    q.in(kT3) = s.T + 30.0;
    call(q, LP_ICALL_NORMAL);
    EXPECT_EQ(q.status, LP_STATUS_FAILED);
  }
  EXPECT_EQ(k_values_of(1, s.T, s.P, 1.0, c.n), K_before);
}

INSTANTIATE_TEST_SUITE_P(Procedures, ThreePhaseBoth, ::testing::ValuesIn(kProcedures),
                         [](const ::testing::TestParamInfo<Procedure>& info) { return std::string(info.param.name); });

// A host whose liquid and vapour vectors are declared with lengths that differ: each vector is an
// allocation of exactly its declared length, so that a read or write past one shows under the
// sanitizer. The call on the first-call marker is refused before any composition work: the
// identical-liquids test, the guard of an empty liquid, the vapour mixed from the liquids.
struct UnequalLengths {
  const char* name;
  int64_t nx1, nx2, ny;
  bool x2_empty, y_empty;
};
const UnequalLengths kUnequalLengths[] = {
    {"X2 shorter than X1", 2, 1, 2, false, false},
    {"empty X2 longer than X1", 2, 3, 2, true, false},
    {"empty Y longer than the liquids", 2, 2, 3, false, true},
};

TEST_F(ThreePhaseTest, UnequalVectorLengthsAreRefusedBeforeTheFirstCallsCompositionWork) {
  Context c(kWaterButanolNitrogen, "PENG-ROB");
  for (const bool by_keys : {false, true})
    for (const UnequalLengths& k : kUnequalLengths) {
      SCOPED_TRACE(std::string(by_keys ? "flash3_par, " : "pFlash3_par, ") + k.name);
      sink.messages.clear();
      std::vector<double> X1(static_cast<std::size_t>(k.nx1), 0.5);
      std::vector<double> X2(static_cast<std::size_t>(k.nx2), k.x2_empty ? 0.0 : 1.0 / static_cast<double>(k.nx2));
      std::vector<double> Y(static_cast<std::size_t>(k.ny), k.y_empty ? 0.0 : 1.0 / static_cast<double>(k.ny));
      std::vector<double> K1(static_cast<std::size_t>(k.nx1), -1.0), K2 = K1;
      const std::vector<double> X1_in = X1, X2_in = X2, Y_in = Y;
      double T = 40.0, P = 3.0, FL1 = 0.3, FL2 = 0.3, out[11] = {}, dsno = 0.0, abs1 = 0.0, abs2 = 0.0;
      std::vector<double> state(24, 0.0);
      state[0] = 999.0;  // the first call of an instance
      const int64_t itol = 0, nkeys = 0, reserved = 0, icall = LP_ICALL_PRECALL;
      int64_t status = LP_STATUS_OK;
      if (by_keys) {
        const std::string criterion = pad("Density"), keys = pad("");
        GPL3PFKC(&T, &P, X1.data(), &k.nx1, X2.data(), &k.nx2, Y.data(), &k.ny, &FL1, &FL2, K1.data(), &k.nx1,
                 K2.data(), &k.nx1, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7], &out[8],
                 &out[9], &out[10], &itol, criterion.data(), keys.data(), &nkeys, &dsno, &abs1, &abs2, &status,
                 &c.record, state.data(), &reserved, &icall, 40, 40);
      } else {
        GPL3PF(&T, &P, X1.data(), &k.nx1, X2.data(), &k.nx2, Y.data(), &k.ny, &FL1, &FL2, K1.data(), &k.nx1,
               K2.data(), &k.nx1, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7], &out[8],
               &out[9], &out[10], &itol, &dsno, &abs1, &abs2, &status, &c.record, state.data(), &reserved, &icall);
      }
      EXPECT_EQ(status, LP_STATUS_FAILED);
      EXPECT_EQ(printed("-F-Vector length", lp::kSeverityError), 1);
      EXPECT_EQ(X1, X1_in);
      EXPECT_EQ(X2, X2_in);
      EXPECT_EQ(Y, Y_in);
      EXPECT_EQ(datasets::store().count, 0);
    }
}

}  // namespace
}  // namespace lp::testing::e2e
