// pFlash2w_par end to end through LM55IF_GPL2PW on the stand-in platform: the host's slots and
// the evaluation procedures reproduce the rigorous values at the fit point (free water included),
// the free-water K-value of water at the normal boiling point, the tests of the phases present
// only, the first call's resets and bubble-point flash with free water, and the stops.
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

const std::vector<std::string> kSystem = {"HEXANE", "WATER", "PROPANE"};

class Flash2wTest : public EndToEndTest {
 protected:
  // Inputs of pFlash2w_par, 1-based (in place of pFlash2_par's).
  enum Input { kT = 1, kP, kX, kY, kL1, kLw, kK, kKw, kHL1, kHW, kHV, kRhoL1, kRhoW, kDenL1, kDenW, kDenV, kMWL1, kMWV };

  static PackedCall flash2w(const Context& c, double T, double P, const std::vector<double>& x,
                            const std::vector<double>& y, double L1, double Lw) {
    PackedCall call;
    call.record = c.record;
    call.add(T);
    call.add(P);
    call.add(x);
    call.add(y);
    call.add(L1);
    call.add(Lw);
    call.add(std::vector<double>(x.size(), -1.0));
    for (int k = kKw; k <= kMWV; ++k) call.add(-1.0);
    return call;
  }
  double pkvalues_wat(double T, double P, double ds) { return evaluate(&LM55IF_GPP0KW, {T, P, ds}, nullptr, {}, nullptr); }
  // A kernel-order vector in host order.
  static std::vector<double> host(const Context& c, const std::vector<double>& kernel) {
    std::vector<double> h(kernel.size());
    for (int64_t k = 0; k < c.n; ++k)
      h[static_cast<std::size_t>(c.setup.component_map()[k] - 1)] = kernel[static_cast<std::size_t>(k)];
    return h;
  }

  std::vector<double> x = {0.85, 0.01, 0.14};  // host order, as kSystem
  std::vector<double> y = {0.20, 0.10, 0.70};
  double T = 60.0, P = 3.0, L1 = 0.5, Lw = 0.2;
};

TEST_F(Flash2wTest, PrecallReproducesTheRigorousValuesAtTheFitPoint) {
  for_each_state(T, P, {{60.0, 3.0}, {95.0, 1.5}}, [&] {
    Context c(kSystem, "PENG-ROB", "STEAM");
    const int64_t n = c.n;
    PackedCall call = flash2w(c, T, P, x, y, L1, Lw);
    call.status = 3;
    call.call(&LM55IF_GPL2PW, LP_ICALL_PRECALL);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    ASSERT_EQ(call.dataset(), 1.0);
    EXPECT_EQ(call.state[1], 1.0);
    EXPECT_TRUE(call.gaps_intact());
    for (Member m : {Member::AKVL, Member::AKVW, Member::AHL, Member::AHW, Member::AVL, Member::MW, Member::AHV,
                     Member::AVV})
      EXPECT_NE(datasets::find_member(1.0, m), nullptr) << static_cast<int>(m);
    EXPECT_EQ(datasets::find_member(1.0, Member::AVL)->extent(1), 2);

    // The host's slots and data set 1: the fresh models at the state, which reproduce the monitors
    // at the module's kelvin temperature (T + 273.15 in single precision) to round-off.
    auto reference = [&](double T_host) {
      c.set_up();
      struct {
        std::vector<double> K;
        double Kw, HL1, HV, HW, VL1, VV, VW, MWL1, MWV, Mw;
      } r;
      const MonitorReference m(c);
      const double T_K = T_host + 273.1499938964844, P_Pa = P * 1e5;
      const auto xk = c.kernel(normalised(x)), yk = c.kernel(normalised(y));
      const PhaseValues l = m.phase(true, T_K, P_Pa, xk), v = m.phase(false, T_K, P_Pa, yk);
      const PhaseValues w = m.free_water(T_K, P_Pa);
      const MonitorReference::WaterPhi phi_w = m.water_phi(T_K, P_Pa, xk);
      const auto water = static_cast<std::size_t>(c.setup.water_number() - 1);
      std::vector<double> K(l.phi.size());
      for (std::size_t k = 0; k < K.size(); ++k) K[k] = (k == water ? phi_w.in_liquid : l.phi[k]) / v.phi[k];
      r.K = host(c, K);
      r.Kw = phi_w.free / v.phi[water];
      r.HL1 = TK_EnthalpyToHost(&l.h);
      r.HV = TK_EnthalpyToHost(&v.h);
      r.HW = TK_EnthalpyToHost(&w.h);
      r.VL1 = l.v, r.VV = v.v, r.VW = w.v;
      r.MWL1 = r.MWV = 0;
      for (std::size_t k = 0; k < xk.size(); ++k) {
        const double M = *HS_Real(HS_OFFSETS[305] + static_cast<int64_t>(k) + 1);
        r.MWL1 += xk[k] * M;
        r.MWV += yk[k] * M;
      }
      r.Mw = *HS_Real(HS_OFFSETS[305] + c.setup.water_number());
      return r;
    };
    const auto at = reference(T);
    const std::vector<double> K = call.vec(kK, n);
    for (std::size_t i = 0; i < K.size(); ++i) EXPECT_NEAR(K[i], at.K[i], 1e-12 * at.K[i]) << i;
    EXPECT_NEAR(call.in(kKw), at.Kw, 1e-12 * at.Kw);
    EXPECT_NEAR(call.in(kHL1), at.HL1, 1e-12 * std::fabs(at.HL1));
    EXPECT_NEAR(call.in(kHW), at.HW, 1e-12 * std::fabs(at.HW));
    EXPECT_NEAR(call.in(kHV), at.HV, 1e-12 * std::fabs(at.HV));
    EXPECT_NEAR(call.in(kRhoL1), at.MWL1 / at.VL1, 1e-12 * at.MWL1 / at.VL1);
    EXPECT_NEAR(call.in(kRhoW), at.Mw / at.VW, 1e-7 * at.Mw / at.VW);  // 18.01527976989746 for 18.01528
    EXPECT_NEAR(call.in(kDenL1), 1.0 / at.VL1, 1e-12 / at.VL1);
    EXPECT_NEAR(call.in(kDenW), 1.0 / at.VW, 1e-12 / at.VW);
    EXPECT_NEAR(call.in(kDenV), 1.0 / at.VV, 1e-12 / at.VV);
    EXPECT_NEAR(call.in(kMWL1), at.MWL1, 1e-12 * at.MWL1);
    EXPECT_NEAR(call.in(kMWV), at.MWV, 1e-12 * at.MWV);

    // The evaluation procedures on data set 1.
    EXPECT_NEAR(pkvalues_wat(T, P, 1.0), at.Kw, 1e-12 * at.Kw);
    EXPECT_NEAR(water_enthalpy(T, 1.0), at.HW, 1e-12 * std::fabs(at.HW));
    EXPECT_NEAR(water_density(T, 1.0), at.Mw / at.VW, 1e-7 * at.Mw / at.VW);
    const std::vector<double> KL = k_values(T, P, 1.0, n);
    for (std::size_t i = 0; i < KL.size(); ++i) EXPECT_NEAR(KL[i], at.K[i], 1e-12 * at.K[i]) << i;
    EXPECT_NEAR(liquid_enthalpy(T, x, 1.0), at.HL1, 1e-12 * std::fabs(at.HL1));
    EXPECT_NEAR(vapour_enthalpy(T, P, y, 1.0), at.HV, 1e-12 * std::fabs(at.HV));
    EXPECT_NEAR(liquid_density(T, 1.0), at.MWL1 / at.VL1, 1e-12 * at.MWL1 / at.VL1);
  });
}

// At the normal boiling point the free-water K-value is the platform's own (TK_KValuesWater) for
// either property method.
TEST_F(Flash2wTest, FreeWaterKValueAtTheNormalBoilingPointIsThePlatformsOwn) {
  for (const char* method : {"PENG-ROB", "IDEAL"}) {
    SCOPED_TRACE(method);
    datasets::reset_store();
    Context c({"WATER", "HEXANE"}, method, "STEAM");
    const std::vector<double> x1 = {0.001, 0.999}, yw = {1.0, 0.0};
    PackedCall call = flash2w(c, 100.0, 1.01325, x1, yw, 0.3, 0.3);
    call.call(&LM55IF_GPL2PW, LP_ICALL_PRECALL);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    const double T = 100.0 - kOffsetDifference, P = 1.01325;  // the platform's 273.15 onto the module's kelvin
    const int64_t n = 2;
    double K = 0, dK_dT = 0;
    int64_t status = LP_STATUS_OK;
    TK_KValuesWater(&T, &P, x1.data(), &n, yw.data(), &n, &K, &dK_dT, &status, &c.record);
    ASSERT_EQ(status, LP_STATUS_OK);
    EXPECT_NEAR(call.in(kKw), K, 1e-12 * K);
  }
}

// Water boils at 100 degrees C under 1.01325 bar: the free-water K-value of water over its own
// vapour is 1, within the saturation line of IAPWS-IF97 (saturation pressure 0.101418 MPa at
// 373.15 K, so K = 1.01418 / 1.01325), whatever the property method of the vapour: the platform
// takes IF97's saturation line onto the method's vapour for the free-water fugacity. (Paired
// with IF97's own liquid fugacity the K-value was 0.99445 with PENG-ROB and 0.98587 with IDEAL.)
TEST_F(Flash2wTest, FreeWaterKValueIsOneAtTheNormalBoilingPoint) {
  for (const char* method : {"PENG-ROB", "IDEAL"}) {
    SCOPED_TRACE(method);
    datasets::reset_store();
    Context c({"WATER", "HEXANE"}, method, "STEAM");
    PackedCall call = flash2w(c, 100.0, 1.01325, {0.001, 0.999}, {1.0, 0.0}, 0.3, 0.3);
    call.call(&LM55IF_GPL2PW, LP_ICALL_PRECALL);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    EXPECT_NEAR(call.in(kKw), 0.101418 / 0.101325, 5e-4);
    EXPECT_NEAR(pkvalues_wat(100.0, 1.01325, 1.0), 0.101418 / 0.101325, 5e-4);
  }
}

// Each block is tested only when its phases are present: a stored value far from the new one
// negates the number exactly when its block is tested. Molar weights are never tested.
TEST_F(Flash2wTest, OnlyTheParametersOfPhasesPresentAreTested) {
  struct Presence {
    const char* name;
    double L1, Lw;
    bool liquid1, water, vapour;
  } presences[] = {{"all three", 0.5, 0.2, true, true, true},
                   {"no liquid 1", 0.0, 0.3, false, true, true},
                   {"no free water", 0.6, 0.0, true, false, true},
                   {"no vapour", 0.6, 0.4, true, true, false}};
  const Moved<Presence> moves[] = {
      {"AHL", Member::AHL, {1, 2, 1}, [](const Presence& p) { return p.liquid1; }},
      {"AVL1", Member::AVL, {1, 2, 1}, [](const Presence& p) { return p.liquid1; }},
      {"AHW", Member::AHW, {2, 1, 1}, [](const Presence& p) { return p.water; }},
      {"AVW", Member::AVL, {2, 1, 1}, [](const Presence& p) { return p.water; }},
      {"AHV", Member::AHV, {3, 2, 1}, [](const Presence& p) { return p.vapour; }},
      {"AKVL1", Member::AKVL, {1, 3, 1}, [](const Presence& p) { return p.vapour && p.liquid1; }},
      {"AVV", Member::AVV, {1, 1, 1}, [](const Presence& p) { return p.vapour; }},
      {"AKVL2", Member::AKVW, {1, 1, 1}, [](const Presence& p) { return p.vapour && p.water; }},
      {"MW", Member::MW, {2, 1, 1}, [](const Presence&) { return false; }},
  };
  Context c(kSystem, "PENG-ROB", "STEAM");
  for (const Presence& p : presences) {
    SCOPED_TRACE(p.name);
    datasets::reset_store();
    PackedCall call = flash2w(c, T, P, x, y, p.L1, p.Lw);
    call.call(&LM55IF_GPL2PW, LP_ICALL_PRECALL);
    call.call(&LM55IF_GPL2PW, LP_ICALL_NORMAL);  // the first call after the precall: its own work
    call.call(&LM55IF_GPL2PW, LP_ICALL_NORMAL);  // from here on the inputs stand still
    ASSERT_EQ(call.status, LP_STATUS_OK);
    ASSERT_EQ(call.dataset(), 1.0);
    expect_tested_as_planned(call, &LM55IF_GPL2PW, moves, p);
  }
}

// ---- The first call -------------------------------------------------------------------------------

TEST_F(Flash2wTest, FirstCallResetsAndCompletesTheCompositions) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  const int64_t n = c.n;
  {
    SCOPED_TRACE("y all zero: uniform, flashed, then K x");
    PackedCall call = flash2w(c, T, P, x, {0, 0, 0}, L1, Lw);
    call.state[0] = 999.0;  // the precall is the first call
    call.call(&LM55IF_GPL2PW, LP_ICALL_PRECALL);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    EXPECT_EQ(call.state[0], 0.0);
    EXPECT_EQ(call.in(kP), P);  // a pressure was given
    const auto K = call.vec(kK, n), ys = call.vec(kY, n);
    for (std::size_t i = 0; i < ys.size(); ++i) EXPECT_DOUBLE_EQ(ys[i], K[i] * x[i]) << i;
  }
  {
    SCOPED_TRACE("x all zero: uniform, then y / K");
    PackedCall call = flash2w(c, T, P, {0, 0, 0}, y, L1, Lw);
    call.state[0] = 999.0;
    call.call(&LM55IF_GPL2PW, LP_ICALL_PRECALL);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    EXPECT_EQ(call.state[0], 0.0);
    const auto K = call.vec(kK, n), xs = call.vec(kX, n);
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_DOUBLE_EQ(xs[i], y[i] / K[i]) << i;
    EXPECT_EQ(call.vec(kY, n), y);
    call.call(&LM55IF_GPL2PW, LP_ICALL_NORMAL);  // later calls leave the compositions alone
    EXPECT_DOUBLE_EQ(call.in(kX), y[0] / K[0]);
  }
  {
    SCOPED_TRACE("L1 + Lw = 1: no vapour, so the vapour is flashed and then K x");
    PackedCall call = flash2w(c, T, P, x, y, 0.6, 0.4);
    call.state[0] = 999.0;
    call.call(&LM55IF_GPL2PW, LP_ICALL_PRECALL);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    const auto K = call.vec(kK, n), ys = call.vec(kY, n);
    for (std::size_t i = 0; i < ys.size(); ++i) EXPECT_DOUBLE_EQ(ys[i], K[i] * x[i]) << i;
  }
  {
    SCOPED_TRACE("a vapour present and given: kept");
    PackedCall call = flash2w(c, T, P, x, y, 0.6, 0.39);
    call.state[0] = 999.0;
    call.call(&LM55IF_GPL2PW, LP_ICALL_PRECALL);
    EXPECT_EQ(call.vec(kY, n), y);
    EXPECT_EQ(call.vec(kX, n), x);
  }
}

// Hexane over free water at 60 degrees C (the water of the liquid given forms the free water):
// the liquids are immiscible, so the bubble pressure is the sum of the vapour pressures, 0.7637 bar (hexane, NIST webbook Antoine fit) + 0.19946 bar
// (water, IF97) = 0.963 bar. A vapour-liquid flash without free water would give hexane's alone.
TEST_F(Flash2wTest, UnspecifiedPressureBecomesTheBubblePressureWithFreeWater) {
  Context c({"HEXANE", "WATER"}, "PENG-ROB", "STEAM");
  PackedCall call = flash2w(c, 60.0, 0.0012339999666437507, {0.9, 0.1}, {0.5, 0.5}, 0.7, 0.3);
  call.state[0] = 999.0;
  call.call(&LM55IF_GPL2PW, LP_ICALL_PRECALL);
  ASSERT_EQ(call.status, LP_STATUS_OK);
  EXPECT_NEAR(call.in(kP), 0.963, 0.03 * 0.963);
  // The vapour holds water at its share of the pressure: K_w of free water times x_w = 1.
  EXPECT_NEAR(call.in(kKw) * call.in(kP), 0.19946, 0.02 * 0.19946);
}

// The first-call work ends with the call once the bubble-point flash has run, also when the call
// stops there; a call abandoned at its setup leaves it to the next call.
TEST_F(Flash2wTest, FirstCallMarkerSurvivesAnAbandonedSetupOnly) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  PackedCall call = flash2w(c, T, P, x, y, L1, Lw);
  call.call(&LM55IF_GPL2PW, LP_ICALL_PRECALL);
  ASSERT_EQ(call.state[0], 999.0);
  call.record = 987654;  // no such context
  call.call(&LM55IF_GPL2PW, LP_ICALL_NORMAL);
  EXPECT_EQ(call.status, LP_STATUS_FAILED);
  EXPECT_EQ(call.state[0], 999.0);  // the first-call work is still to do
  call.record = c.record;
  call.status = LP_STATUS_FAILED;
  call.call(&LM55IF_GPL2PW, LP_ICALL_NORMAL);
  EXPECT_EQ(call.status, LP_STATUS_OK);
  EXPECT_EQ(call.state[0], 0.0);

  // A liquid whose amounts sum to a positive total but that no flash or vapour can follow.
  PackedCall odd = flash2w(c, T, P, {0.5, 0.5, -0.9999}, y, 0.6, 0.4);
  odd.state[0] = 999.0;
  odd.call(&LM55IF_GPL2PW, LP_ICALL_PRECALL);
  EXPECT_EQ(odd.status, LP_STATUS_FAILED);
  EXPECT_EQ(odd.state[0], 0.0);
  EXPECT_EQ(datasets::store().count, 1);
}

// ---- Stops ------------------------------------------------------------------------------------------

// A first call with a negative vector length is refused before the empty compositions are reset
// (a reset over a negative count would run off the end of the host's vector): status 4, the
// lengths reported, every slot and guard as the host left them.
TEST_F(Flash2wTest, NegativeLengthsAreRefusedBeforeTheFirstCallResetsTheCompositions) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  for (const int entry : {0, 1}) {  // the length of x, of y
    SCOPED_TRACE(entry == 0 ? "x" : "y");
    sink.messages.clear();
    PackedCall call = flash2w(c, T, P, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, L1, Lw);
    call.state[0] = 999.0;  // the first call after the precall
    call.sizes[static_cast<std::size_t>(entry)] = -1;
    const std::vector<double> slots = call.slots;
    call.call(&LM55IF_GPL2PW, LP_ICALL_NORMAL);
    EXPECT_EQ(call.status, LP_STATUS_FAILED);
    EXPECT_EQ(printed("pFlash2w_par-F-Vector length -1 does not match the property context (3 components).", -1), 1);
    EXPECT_EQ(call.slots, slots);
    EXPECT_TRUE(call.gaps_intact());
  }
}


TEST_F(Flash2wTest, PrintsUnderItsLabelsAtLevelTwo) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  PackedCall call = flash2w(c, T, P, x, y, L1, Lw);
  call.call(&LM55IF_GPL2PW, LP_ICALL_PRECALL);
  EXPECT_TRUE(platform_lines.empty());
  TK_PRINT_LEVEL = 2;
  call.call(&LM55IF_GPL2PW, LP_ICALL_NORMAL);
  for (const char* text : {"pFlash2w_par/Liq", "pFlash2w_par/Vap", "AKVL2(3)", "AVW(2)", "AKVL1(,3)",
                           "Molar weights", "K Values/Free Water", "Free Water Fraction", "Free Water Enthalpy"})
    EXPECT_TRUE(platform_printed(text)) << text;
}

}  // namespace
}  // namespace lp::testing::e2e
