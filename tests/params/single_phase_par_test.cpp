// pLiquid_par, pVapor_par and pWat_par through their entry points: the members each data set
// holds, the rigorous values the evaluation procedures reproduce there, the sign of movement,
// the status they leave alone, the component list pWat_par gives back, and the stops.
#include <gtest/gtest.h>

#include <cmath>

#include "params/end_to_end.h"
#include "params/monitor_reference.h"
#include "procif/dataset_store.h"

namespace lp::testing::e2e {
namespace {

using datasets::Member;


class SinglePhaseTest : public EndToEndTest {
 protected:
  // T, P, composition (pLiquid_par, pVapor_par) or T, P (pWat_par).
  static PackedCall single(const Context& c, double T, double P, const std::vector<double>* z) {
    PackedCall call;
    call.record = c.record;
    call.add(T);
    call.add(P);
    if (z) call.add(*z);
    return call;
  }
  static std::vector<Member> members(double ds) {
    std::vector<Member> present;
    for (int m = 0; m < datasets::kMemberCount; ++m)
      if (datasets::find_member(ds, static_cast<Member>(m))) present.push_back(static_cast<Member>(m));
    return present;
  }
  std::vector<double> x = {0.45, 0.05, 0.40, 0.10};
  std::vector<double> y = {0.25, 0.55, 0.05, 0.15};
};

const std::vector<std::string> kLight = {"PROPANE", "METHANE", "N-BUTANE", "ETHANE"};

TEST_F(SinglePhaseTest, LiquidDataSetReproducesTheRigorousLiquid) {
  struct State {
    const char* method;
    double T, P;
  };
  for (const State& st : {State{"PENG-ROB", -30.0, 15.0}, State{"PENG-ROB", 20.0, 60.0}, State{"IDEAL", -30.0, 15.0}}) {
    const char* method = st.method;
    const double T = st.T, P = st.P;
    SCOPED_TRACE(std::string(method) + " at " + std::to_string(T) + " C");
    datasets::reset_store();
    Context c(kLight, method);
    PackedCall call = single(c, T, P, &x);
    call.status = 0;  // left as the host set it
    call.call(&LM55IF_GPLLPR, LP_ICALL_PRECALL);
    EXPECT_EQ(call.status, 0);
    ASSERT_EQ(call.dataset(), 1.0);
    EXPECT_EQ(members(1.0), (std::vector<Member>{Member::AHL, Member::AVL, Member::MW}));
    const RigorousState at = rigorous(c, T - kOffsetDifference, P, x, y);
    EXPECT_NEAR(liquid_enthalpy(T, x, 1.0), at.HL, 1e-12 * std::fabs(at.HL));
    EXPECT_NEAR(liquid_density(T, 1.0), at.rhoL, 1e-12 * at.rhoL);
    EXPECT_NEAR(molar_weight(x, 1.0), at.MWL, 1e-12 * at.MWL);
    int64_t status = 0;
    k_values(T, P, 1.0, c.n, &status);  // no K-values in a liquid data set
    EXPECT_EQ(status, LP_STATUS_FAILED);
  }
}

TEST_F(SinglePhaseTest, VapourDataSetReproducesTheRigorousVapour) {
  for (const auto& [T, P] : {std::pair{40.0, 20.0}, std::pair{150.0, 2.0}}) {
    SCOPED_TRACE(T);
    datasets::reset_store();
    Context c(kLight, "PENG-ROB");
    PackedCall call = single(c, T, P, &y);
    call.call(&LM55IF_GPLVPR, LP_ICALL_PRECALL);
    ASSERT_EQ(call.dataset(), 1.0);
    EXPECT_EQ(members(1.0), (std::vector<Member>{Member::AHV, Member::AVV}));
    const RigorousState at = rigorous(c, T - kOffsetDifference, P, x, y);
    EXPECT_NEAR(vapour_enthalpy(T, P, y, 1.0), at.HV, 1e-12 * std::fabs(at.HV));
    EXPECT_NEAR(vapour_density(T, P, 1.0), at.denV, 1e-12 * at.denV);
  }
}

// pWat_par's data set reproduces the platform's free water (IF97 with STEAM) at its fit point, at
// two states: the enthalpy to round-off, the density within the single-precision molar weight.
TEST_F(SinglePhaseTest, FreeWaterDataSetReproducesThePlatformAtTheFitPoint) {
  double T = 0, P = 0;
  for_each_state(T, P, {{25.0, 1.0}, {90.0, 3.0}}, [&] {
    Context c({"PROPANE", "WATER", "METHANE"}, "PENG-ROB", "STEAM");
    PackedCall call = single(c, T, P, nullptr);
    call.call(&LM55IF_GPLWPR, LP_ICALL_PRECALL);
    ASSERT_EQ(call.dataset(), 1.0);
    c.set_up();
    const PhaseValues w = MonitorReference(c).free_water(T + 273.1499938964844, P * 1e5);
    const double H = TK_EnthalpyToHost(&w.h), Mw = *HS_Real(HS_OFFSETS[305] + c.setup.water_number());
    EXPECT_NEAR(water_enthalpy(T, 1.0), H, 1e-12 * std::fabs(H));
    EXPECT_NEAR(water_density(T, 1.0), Mw / w.v, 1e-7 * Mw / w.v);  // 18.01527976989746 for 18.01528
  });
}

TEST_F(SinglePhaseTest, FreeWaterDataSetAgainstTheSteamTables) {
  Context c({"PROPANE", "WATER", "METHANE"}, "PENG-ROB", "STEAM");
  const std::vector<int64_t> list = c.list();
  PackedCall call = single(c, 25.0, 1.0, nullptr);
  call.call(&LM55IF_GPLWPR, LP_ICALL_PRECALL);
  ASSERT_EQ(call.dataset(), 1.0);
  EXPECT_EQ(members(1.0), (std::vector<Member>{Member::AVL, Member::AHW}));
  EXPECT_EQ(datasets::find_member(1.0, Member::AVL)->extent(1), 2);
  c.set_up();
  EXPECT_EQ(c.list(), list);  // the call's component list as it was
  // Liquid water at 25 degrees C and 1 bar: 997.05 kg/m3 (IAPWS-95 and IF97 tables).
  EXPECT_NEAR(water_density(25.0, 1.0), 997.05, 0.01);
  // Its specific heat capacity, 4.1813 kJ/(kg K), is the enthalpy slope per kg: IF97's own
  // enthalpy difference from 25 to 26 degrees C, 4.1817 kJ/kg.
  const double slope = water_enthalpy(26.0, 1.0) - water_enthalpy(25.0, 1.0);  // GJ/kmol per K
  EXPECT_NEAR(slope * 1e6 / 18.015268, 4.1813, 0.001);
}

TEST_F(SinglePhaseTest, NormalCallsSignMovementAndKeepTheHostStatus) {
  Context c(kLight, "PENG-ROB");
  struct Procedure {
    const char* name;
    LM55IF_Procedure* entry;
    const std::vector<double>* z;
  } procedures[] = {{"pLiquid_par", &LM55IF_GPLLPR, &x}, {"pVapor_par", &LM55IF_GPLVPR, &y}};
  for (const Procedure& p : procedures) {
    SCOPED_TRACE(p.name);
    PackedCall call = single(c, 60.0, 30.0, p.z);
    call.call(p.entry, LP_ICALL_PRECALL);
    const double number = call.dataset();
    call.status = 0;
    call.call(p.entry, LP_ICALL_NORMAL);
    EXPECT_EQ(call.dataset(), number);
    EXPECT_EQ(call.status, 0);
    call.in(1) = 61.0;
    call.call(p.entry, LP_ICALL_NORMAL);
    EXPECT_EQ(call.dataset(), -number);
    EXPECT_EQ(call.status, 0);
  }
}

}  // namespace
}  // namespace lp::testing::e2e
