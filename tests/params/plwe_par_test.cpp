// pLWE_par end to end through LM55IF_GPLLWE on the stand-in platform: the data set and the host's
// slots reproduce the rigorous liquid and free water at the fit point, the slots are written on
// the first call after a precall only, the tests of the phases present, the end-of-precall
// message, the pressure floor and the stops.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "params/end_to_end.h"
#include "params/monitor_reference.h"
#include "params/stored_move.h"
#include "procif/dataset_store.h"

namespace lp::testing::e2e {
namespace {

using datasets::Member;

const std::vector<std::string> kSystem = {"HEXANE", "WATER", "BENZENE"};

class LweTest : public EndToEndTest {
 protected:
  // Inputs of pLWE_par, 1-based.
  enum Input { kT = 1, kP, kX, kL, kW, kKLW, kHL, kHW, kRhoL, kRhoW, kDenL, kDenW, kML };

  static PackedCall lwe(const Context& c, double T, double P, const std::vector<double>& x, double L, double W) {
    PackedCall call;
    call.record = c.record;
    call.add(T);
    call.add(P);
    call.add(x);
    call.add(L);
    call.add(W);
    for (int k = kKLW; k <= kML; ++k) call.add(-1.0);
    return call;
  }
  double klw_value(double T, double ds) { return evaluate(&LM55IF_GPPKLW, {T, ds}, nullptr, {}, nullptr); }
  static std::vector<Member> members(double ds) {
    std::vector<Member> present;
    for (int m = 0; m < datasets::kMemberCount; ++m)
      if (datasets::find_member(ds, static_cast<Member>(m))) present.push_back(static_cast<Member>(m));
    return present;
  }

  std::vector<double> x = {0.70, 0.02, 0.28};  // host order, as kSystem
  double T = 40.0, P = 2.0, L = 0.6, W = 0.4;
};

TEST_F(LweTest, DataSetAndSlotsReproduceTheRigorousValuesAtTheFitPoint) {
  for_each_state(T, P, {{40.0, 2.0}, {85.0, 1.2}}, [&] {
    Context c(kSystem, "PENG-ROB", "STEAM");
    PackedCall call = lwe(c, T, P, x, L, W);
    call.status = 3;
    call.call(&LM55IF_GPLLWE, LP_ICALL_PRECALL);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    ASSERT_EQ(call.dataset(), 1.0);
    EXPECT_EQ(call.in(kKLW), -1.0);  // the precall (word 0 was not 999) leaves the slots alone
    EXPECT_EQ(members(1.0), (std::vector<Member>{Member::AHL, Member::AVL, Member::MW, Member::AHW, Member::AKLW}));
    EXPECT_EQ(datasets::find_member(1.0, Member::AHL)->extent(1), 1);  // one liquid phase
    EXPECT_EQ(datasets::find_member(1.0, Member::AVL)->extent(1), 2);
    call.call(&LM55IF_GPLLWE, LP_ICALL_NORMAL);  // the first call after the precall writes the slots
    ASSERT_EQ(call.status, LP_STATUS_OK);
    EXPECT_EQ(call.dataset(), 1.0);

    // The models linear in T take the host's T with 273.15f: the monitors at that kelvin temperature.
    c.set_up();
    const MonitorReference m(c);
    const double T_K = T - kOffsetDifference + 273.15, P_Pa = P * 1e5;
    const auto xk = c.kernel(normalised(x));
    const PhaseValues l = m.phase(true, T_K, P_Pa, xk), w = m.free_water(T_K, P_Pa);
    const MonitorReference::WaterPhi phi = m.water_phi(T_K, P_Pa, xk);
    const double KLW = phi.in_liquid / phi.free;
    double MWL = 0;
    for (std::size_t k = 0; k < xk.size(); ++k) MWL += xk[k] * *HS_Real(HS_OFFSETS[305] + static_cast<int64_t>(k) + 1);
    const double Mw = *HS_Real(HS_OFFSETS[305] + c.setup.water_number());
    const double HL = TK_EnthalpyToHost(&l.h), HW = TK_EnthalpyToHost(&w.h);

    EXPECT_NEAR(klw_value(T, 1.0), KLW, 1e-12 * KLW);
    EXPECT_NEAR(call.in(kKLW), KLW, 1e-12 * KLW);
    EXPECT_NEAR(liquid_enthalpy(T, x, 1.0), HL, 1e-12 * std::fabs(HL));
    EXPECT_NEAR(call.in(kHL), HL, 1e-12 * std::fabs(HL));
    EXPECT_NEAR(water_enthalpy(T, 1.0), HW, 1e-12 * std::fabs(HW));
    EXPECT_NEAR(call.in(kHW), HW, 1e-12 * std::fabs(HW));
    EXPECT_NEAR(liquid_density(T, 1.0), MWL / l.v, 1e-12 * MWL / l.v);
    EXPECT_NEAR(call.in(kRhoL), MWL / l.v, 1e-12 * MWL / l.v);
    EXPECT_NEAR(water_density(T, 1.0), Mw / w.v, 1e-7 * Mw / w.v);  // 18.01527976989746 for 18.01528
    EXPECT_NEAR(call.in(kRhoW), Mw / w.v, 1e-7 * Mw / w.v);
    EXPECT_NEAR(call.in(kDenL), 1.0 / l.v, 1e-9 / l.v);
    EXPECT_NEAR(call.in(kDenW), 1.0 / w.v, 1e-9 / w.v);
    EXPECT_NEAR(call.in(kML), MWL, 1e-12 * MWL);
    EXPECT_NEAR(molar_weight(x, 1.0), MWL, 1e-12 * MWL);
    // No K-values of a vapour in this data set.
    int64_t status = 0;
    k_values(T, P, 1.0, c.n, &status);
    EXPECT_EQ(status, LP_STATUS_FAILED);
  });
}

TEST_F(LweTest, SlotsAreWrittenByTheFirstCallAfterThePrecallOnly) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  const std::vector<double> half = {0.35, 0.01, 0.14};  // sums to 0.5
  PackedCall call = lwe(c, T, P, half, L, W);
  call.state[0] = 999.0;  // the precall is the first call
  call.call(&LM55IF_GPLLWE, LP_ICALL_PRECALL);
  ASSERT_EQ(call.status, LP_STATUS_OK);
  EXPECT_EQ(call.state[0], 0.0);
  // The liquid molar weight takes the missing half at 75; the enthalpy is divided by the sum.
  const datasets::Array& mw = *datasets::find_member(1.0, Member::MW);
  const datasets::Array& ahl = *datasets::find_member(1.0, Member::AHL);
  double M = 0, h = 0;
  for (int64_t i = 1; i <= c.n; ++i) {
    const double xi = half[static_cast<std::size_t>(i - 1)];
    M += xi * mw(i);
    h += xi * (ahl(1, i, 1) + ahl(1, i, 2) * T);
  }
  EXPECT_DOUBLE_EQ(call.in(kML), M + 37.5);
  EXPECT_DOUBLE_EQ(call.in(kHL), h / 0.5);
  EXPECT_DOUBLE_EQ(call.in(kDenL), call.in(kRhoL) / (M + 37.5));
  EXPECT_DOUBLE_EQ(call.in(kDenW), call.in(kRhoW) / 18.01527976989746);

  for (int k = kKLW; k <= kML; ++k) call.in(k) = -1.0;
  call.in(kT) = T + 10.0;
  call.call(&LM55IF_GPLLWE, LP_ICALL_NORMAL);
  ASSERT_EQ(call.status, LP_STATUS_OK);
  for (int k = kKLW; k <= kML; ++k) EXPECT_EQ(call.in(k), -1.0) << k;
}

// Each block is tested only when its phases are present: a stored value far from the new one
// negates the number exactly when its block is tested. Molar weights are never tested.
TEST_F(LweTest, OnlyTheParametersOfPhasesPresentAreTested) {
  struct Presence {
    const char* name;
    double L, W;
    bool liquid, water;
  } presences[] = {{"both", 0.6, 0.4, true, true}, {"no liquid", 0.0, 1.0, false, true},
                   {"no free water", 1.0, 1e-5, true, false}, {"neither", 1e-5, 0.0, false, false}};
  const Moved<Presence> moves[] = {
      {"AKLW", Member::AKLW, {2, 1, 1}, [](const Presence& p) { return p.liquid && p.water; }},
      {"AHL", Member::AHL, {1, 3, 2}, [](const Presence& p) { return p.liquid; }},
      {"AVL1", Member::AVL, {1, 1, 1}, [](const Presence& p) { return p.liquid; }},
      {"AHW", Member::AHW, {1, 1, 1}, [](const Presence& p) { return p.water; }},
      {"AVW", Member::AVL, {2, 2, 1}, [](const Presence& p) { return p.water; }},
      {"MW", Member::MW, {1, 1, 1}, [](const Presence&) { return false; }},
  };
  Context c(kSystem, "PENG-ROB", "STEAM");
  for (const Presence& p : presences) {
    SCOPED_TRACE(p.name);
    datasets::reset_store();
    PackedCall call = lwe(c, T, P, x, p.L, p.W);
    call.call(&LM55IF_GPLLWE, LP_ICALL_PRECALL);
    call.call(&LM55IF_GPLLWE, LP_ICALL_NORMAL);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    ASSERT_EQ(call.dataset(), 1.0);
    expect_tested_as_planned(call, &LM55IF_GPLLWE, moves, p);
  }
}

TEST_F(LweTest, EndOfPrecallIsReportedAtPrintLevelTwo) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  PackedCall call = lwe(c, T, P, x, L, W);
  TK_PRINT_LEVEL = 1;
  call.call(&LM55IF_GPLLWE, LP_ICALL_PRECALL);
  EXPECT_EQ(printed("End of Procedure precall"), 0);
  TK_PRINT_LEVEL = 2;
  call.call(&LM55IF_GPLLWE, LP_ICALL_PRECALL);
  EXPECT_EQ(printed("\n     End of Procedure precall: pLWE_par/GPLLWE. ICALL = 1.", 0), 1);
  EXPECT_TRUE(platform_printed("AHL(i,2)"));
  EXPECT_TRUE(platform_printed("Component Molar Weights"));
  EXPECT_FALSE(platform_printed("KLW values"));
  call.call(&LM55IF_GPLLWE, LP_ICALL_NORMAL);
  EXPECT_EQ(printed("End of Procedure precall"), 1);  // not after a normal call
  for (const char* text : {"KLW values", "Liquid 1 Enthalpy", "Free Water Enthalpy", "Liquid 1 Fraction",
                           "Free Water Fraction"})
    EXPECT_TRUE(platform_printed(text)) << text;
}

TEST_F(LweTest, PressureBelowOnePascalIsEvaluatedAtOnePascal) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  PackedCall zero = lwe(c, T, 0.0, x, L, W), one = lwe(c, T, 1e-5, x, L, W);
  zero.call(&LM55IF_GPLLWE, LP_ICALL_PRECALL);
  one.call(&LM55IF_GPLLWE, LP_ICALL_PRECALL);
  ASSERT_EQ(zero.status, LP_STATUS_OK);
  for (Member m : {Member::AKLW, Member::AHL, Member::AVL, Member::AHW}) {
    const datasets::Array &a = *datasets::find_member(1.0, m), &b = *datasets::find_member(2.0, m);
    for (int64_t k = 0; k < a.size(); ++k) EXPECT_EQ(a.data()[k], b.data()[k]) << static_cast<int>(m);
  }
}

// Every way out of a call that ran as the first one ends the first-call work; a normal call
// whose state word names no data set is reported and writes nothing.
TEST_F(LweTest, StopsEndTheFirstCallAndNeverWriteAMissingDataSet) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  PackedCall call = lwe(c, T, P, x, L, W);
  call.call(&LM55IF_GPLLWE, LP_ICALL_PRECALL);
  ASSERT_EQ(call.state[0], 999.0);
  call.record = 987654;  // no such context
  call.call(&LM55IF_GPLLWE, LP_ICALL_NORMAL);
  EXPECT_EQ(call.status, LP_STATUS_FAILED);
  EXPECT_EQ(call.state[0], 0.0);

  for (double word : {0.0, std::numeric_limits<double>::quiet_NaN(), 2.0}) {
    SCOPED_TRACE(word);
    sink.messages.clear();
    const double stored = (*datasets::find_member(1.0, Member::AHW))(1);
    PackedCall lost = lwe(c, T + 10.0, P, x, L, W);
    lost.state[0] = 999.0;
    lost.state[1] = word;
    lost.call(&LM55IF_GPLLWE, LP_ICALL_NORMAL);
    EXPECT_EQ(lost.status, LP_STATUS_FAILED);
    EXPECT_EQ(printed("pLWE_par/GPLLWE not precalled", -1), 1);
    EXPECT_EQ(lost.state[0], 0.0);
    EXPECT_EQ(datasets::store().count, 1);
    EXPECT_EQ((*datasets::find_member(1.0, Member::AHW))(1), stored);
  }
}

}  // namespace
}  // namespace lp::testing::e2e
