// SALPAR: the residual rule in all its branches, the mass-fraction weights, the K-value fit and
// its clamps, the pressure floor, the solids warning, and the words and blocks it must give back
// on every way out; then the fit against the platform's own monitors.
#include "rigorous/salpar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "hoststore/store.h"
#include "rigorous/prescribed_thermo.h"
#include "rigorous/rigorous_fixture.h"

namespace lp::testing {
namespace {

using rigorous::KFit;
using rigorous::request;
using rigorous::RequestFlags;
using rigorous::SalparInput;
using rigorous::SalparResult;
using rigorous::Work;

const std::vector<std::string> kLight = {"PROPANE", "METHANE", "N-BUTANE"};

class SalparTest : public RigorousTest {
 protected:
  // Kernel-order compositions of liquid 1 (x), liquid 2 and vapour (y), and the call's input.
  SalparInput input(const Context& c, RequestFlags flags, double T, double P) {
    c.put(rigorous::Work::kLiquid1, x);
    c.put(rigorous::Work::kLiquid2, x2);
    c.put(rigorous::Work::kVapour, y);
    SalparInput in;
    in.T_K = T;
    in.P_Pa = P;
    in.n = c.n;
    in.flags = flags;
    in.components = c.setup.components;
    in.x1 = rigorous::work_offset(Work::kLiquid1);
    in.x2 = rigorous::work_offset(Work::kLiquid2);
    in.y = rigorous::work_offset(Work::kVapour);
    in.options = c.setup.options;
    in.context_number = c.setup.context_number();
    return in;
  }
  // SALPAR at T, P; without_liquid_derivative sets option words 2 and 3 to 1 and 0 for the call
  // (the prescribed liquid then gives no dH/dT and leaves its records alone), restored after it.
  void fit(Context& c, RequestFlags flags, double T, double P, SalparResult& r, bool without_liquid_derivative) {
    int64_t* words = c.setup.option_record();
    const int64_t saved2 = words[2], saved3 = words[3];
    if (without_liquid_derivative) {
      words[2] = 1;
      words[3] = 0;
    }
    int64_t status = LP_STATUS_OK;
    rigorous::salpar(input(c, flags, T, P), r, status);
    c.setup.option_record()[2] = saved2;
    c.setup.option_record()[3] = saved3;
  }
  // SALPAR at T, P on the fixture's compositions, which must succeed.
  SalparResult fitted(const Context& c, RequestFlags flags, double T, double P) {
    SalparResult r(c.n);
    int64_t status = LP_STATUS_OK;
    rigorous::salpar(input(c, flags, T, P), r, status);
    EXPECT_EQ(status, LP_STATUS_OK);
    return r;
  }
  static double M(int64_t k) { return *HS_Real(HS_OFFSETS[305] + k); }  // kernel component k (1-based)
  std::vector<double> weights(const std::vector<double>& z) const {
    double Mz = 0;
    for (std::size_t i = 0; i < z.size(); ++i) Mz += z[i] * M(static_cast<int64_t>(i) + 1);
    std::vector<double> w;
    for (std::size_t i = 0; i < z.size(); ++i) w.push_back(M(static_cast<int64_t>(i) + 1) / Mz);
    return w;
  }

  std::vector<double> x = {0.2, 0.3, 0.5}, x2 = {0.6, 0.3, 0.1}, y = {0.7, 0.2, 0.1};
};

// ---- The residual rule ------------------------------------------------------------------------

class ResidualRuleTest : public SalparTest, public ::testing::WithParamInterface<Records> {};

TEST_P(ResidualRuleTest, ComponentModelsCarryTheMixtureDeparture) {
  Context c(kLight, "PENG-ROB");
  use_prescribed(c.n);
  prescribed().records = GetParam();
  const double T = 320.0, P = 2.0e6;
  const double dP = 0.001 * P;
  const Prescribed& p = prescribed();
  const PhaseModel &V = p.vapour, &L = p.liquid;
  const auto wy = weights(y), wx = weights(x);

  for (const int64_t entropy : {1, 2}) {
    SCOPED_TRACE(entropy == 2 ? "entropy requested" : "enthalpy and volume");
    SalparResult r(c.n);
    int64_t status = LP_STATUS_OK;
    rigorous::salpar(input(c, request(entropy, 0, 0, entropy), T, P), r, status);
    ASSERT_EQ(status, LP_STATUS_OK);
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      const double H0 = p.H0[i] + p.CP[i] * T, S0 = p.S0[i] + p.CP[i] * std::log(T);
      // Liquid enthalpy: the departure and its T derivative shared by mass-fraction weights.
      EXPECT_NEAR(r.hl1_b[i], p.CP[i] + wx[i] * L.dHres(T), 1e-8 * std::fabs(r.hl1_b[i]));
      EXPECT_NEAR(r.hl1_a[i] + r.hl1_b[i] * T, H0 + wx[i] * L.Hres(T, P), 1e-8 * std::fabs(H0));
      if (entropy == 1) {
        EXPECT_NEAR(r.hv_d[i], p.CP[i] + wy[i] * V.dHres(T), 1e-8 * std::fabs(r.hv_d[i]));
        EXPECT_NEAR(r.hv_e[i], wy[i] * V.hP, 1e-6 * std::fabs(V.hP));
        EXPECT_NEAR(r.hv_c[i] + r.hv_d[i] * T + r.hv_e[i] * P, H0 + wy[i] * V.Hres(T, P), 1e-8 * std::fabs(H0));
      } else {
        EXPECT_NEAR(r.sv_b[i], p.CP[i] + wy[i] * V.sT, 1e-9 * std::fabs(r.sv_b[i]));
        EXPECT_NEAR(r.sv_c[i], wy[i] * V.sP * P, 1e-6 * std::fabs(V.sP * P));
        EXPECT_NEAR(r.sv_a[i] + r.sv_b[i] * std::log(T) + r.sv_c[i] * std::log(P), S0 + wy[i] * V.Sres(T, P),
                    1e-8 * std::fabs(S0));
        EXPECT_NEAR(r.sl1_b[i], p.CP[i] + wx[i] * L.sT, 1e-9 * std::fabs(r.sl1_b[i]));
        EXPECT_NEAR(r.sl1_a[i] + r.sl1_b[i] * std::log(T), S0 + wx[i] * L.Sres(T, P), 1e-8 * std::fabs(S0));
      }
    }
    // The weights share the departure exactly: sum over y of w*e is the mixture's dHres/dP.
    if (entropy == 1) {
      double sum = 0;
      for (std::size_t i = 0; i < 3; ++i) sum += y[i] * r.hv_e[i];
      EXPECT_NEAR(sum, (V.Hres(T, P + dP) - V.Hres(T, P)) / dP, 1e-9);
    }
  }
}

std::string records_name(const ::testing::TestParamInfo<Records>& info) {
  switch (info.param) {
    case Records::Departure: return "departure_record";
    case Records::MixtureAndIdealGas: return "mixture_and_ideal_gas_records";
    case Records::MixtureOnly: return "mixture_record_only";
  }
  return "unknown";
}

INSTANTIATE_TEST_SUITE_P(EveryBranch, ResidualRuleTest,
                         ::testing::Values(Records::Departure, Records::MixtureAndIdealGas, Records::MixtureOnly),
                         records_name);

TEST_F(SalparTest, ForwardDifferenceHeatCapacityWhenTheLiquidMonitorGivesNoDerivative) {
  Context c(kLight, "PENG-ROB");
  use_prescribed(c.n);
  prescribed().records = Records::MixtureOnly;
  const double T = 300.0, P = 1.0e5;
  SalparResult r(c.n);
  fit(c, request(1, 0, 0, 0), T, P, r, true);
  const PhaseModel& L = prescribed().liquid;
  const double forward = L.Hres(T + 1.0, P) - L.Hres(T, P);  // differs from dHres(T) by hTT
  const auto wx = weights(x);
  for (std::size_t i = 0; i < 3; ++i) { EXPECT_NEAR(r.hl1_b[i], prescribed().CP[i] + wx[i] * forward, 1e-7); }
  int at_warmer = 0;
  for (const MonitorCall& call : prescribed().calls) at_warmer += call.phase == 'L' && call.T == T + 1.0;
  EXPECT_EQ(at_warmer, 1);
}

TEST_F(SalparTest, LiquidVolumePerMassWithTheEmptyPhaseDivisor) {
  Context c(kLight, "PENG-ROB");
  use_prescribed(c.n);
  const double T = 310.0, P = 3.0e5;
  const PhaseModel& L = prescribed().liquid;
  double Mx = 0;
  for (std::size_t i = 0; i < 3; ++i) Mx += x[i] * M(static_cast<int64_t>(i) + 1);
  struct Case {
    double s1, divisor;
  } cases[] = {{1.0, Mx}, {0.0, 75.0}, {0.4, 0.4 * Mx + 0.6 * 75.0}, {1.5, 1.5 * Mx}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.s1);
    SalparInput in = input(c, request(1, 0, 0, 0), T, P);
    in.s1 = k.s1;
    SalparResult r(c.n);
    int64_t status = LP_STATUS_OK;
    rigorous::salpar(in, r, status);
    EXPECT_NEAR(r.vl1_b, (L.v0 / P) / k.divisor, 1e-15);
    EXPECT_NEAR(r.vl1_a + r.vl1_b * T, L.V(T, P) / k.divisor, 1e-12);
  }
}

TEST_F(SalparTest, APhaseWithoutCompositionSharesItsDepartureEqually) {
  Context c(kLight, "PENG-ROB");
  use_prescribed(c.n);
  x = {0.0, 0.0, 0.0};
  SalparResult r(c.n);
  int64_t status = LP_STATUS_OK;
  rigorous::salpar(input(c, request(1, 0, 0, 0), 300.0, 1e5), r, status);
  const PhaseModel& L = prescribed().liquid;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(std::isfinite(r.hl1_a[i]) && std::isfinite(r.hl1_b[i]));
    EXPECT_NEAR(r.hl1_b[i], prescribed().CP[i] + L.dHres(300.0), 1e-8);
  }
  EXPECT_NEAR(r.vl1_b, (L.v0 / 1e5) / 75.0, 1e-15);  // no molar weight of its own: the empty phase's
}

// ---- The K-value fit ----------------------------------------------------------------------------

TEST(KValueFit, ReproducesTheRigorousValueAndClampsItsCoefficients) {
  const double T = 300.0;
  struct Case {
    const char* what;
    double P, phi_a, phi_a_dP, dphi_a, phi_b, phi_b_dP, dphi_b;
    double A, B, C;  // expected; NaN: not checked
    bool reproduces;
  };
  const double nan = std::nan("");
  const double P = 1.0e6, dP = 1000.0;
  // dphi_a chosen for B = -T^2 (dphi_a - K dphi_b)/phi_b/K with phi_b = 1, dphi_b = 0.
  const Case cases[] = {
      {"in range", P, 2.0, 2.0 * (1 + 2e-9 * dP), 2.0 * 3000.0 / (T * T), 1.0, 1.0, 0.0, nan, -3000.0, nan, true},
      {"B above -100", P, 2.0, 2.0, 2.0 * 50.0 / (T * T), 1.0, 1.0, 0.0, nan, -100.0, nan, false},
      {"B below -1e5", P, 2.0, 2.0, 2.0 * 2e5 / (T * T), 1.0, 1.0, 0.0, nan, -1e5, nan, false},
      {"C above 1e-5", P, 2.0, 2.0 * (1 + 1e-4 * dP), 2.0 * 3000.0 / (T * T), 1.0, 1.0, 0.0, nan, -3000.0, 1e-5,
       false},
      // B is divided by the floored K: -3000 * 1e-14 / 1e-10, raised to -100.
      {"K below 1e-10", P, 1e-14, 1e-14, 1e-14 * 3000.0 / (T * T), 1.0, 1.0, 0.0, nan, -100.0, nan, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const KFit f = rigorous::fit_k_value(T, k.P, dP, k.phi_a, k.phi_a_dP, k.dphi_a, k.phi_b, k.phi_b_dP, k.dphi_b);
    if (!std::isnan(k.B)) { EXPECT_NEAR(f.B, k.B, 1e-9 * std::fabs(k.B)); }
    if (!std::isnan(k.C)) { EXPECT_DOUBLE_EQ(f.C, k.C); }
    EXPECT_LE(f.C, 1e-5);
    const double K = std::exp(f.A + f.B / T + f.C * k.P) / k.P;
    if (k.reproduces) { EXPECT_NEAR(K, k.phi_a / k.phi_b, 1e-12 * K); }
    // Whatever the clamps, the model gives max(K, 1e-10) at the fit point.
    EXPECT_NEAR(K, std::max(k.phi_a / k.phi_b, 1e-10), 1e-9 * K);
  }
  const KFit fixed = rigorous::fixed_k_value(P);
  EXPECT_DOUBLE_EQ(fixed.A, std::log(1e-10 * P));
  EXPECT_EQ(fixed.B, 0.0);
  EXPECT_EQ(fixed.C, 0.0);
}

TEST_F(SalparTest, LiquidOverVapourFitAndTheFixedComponent) {
  // Kernel order is the database order: METHANE, PROPANE, N-BUTANE; propane is held fixed.
  Context c(kLight, "PENG-ROB", nullptr, {TP_FLAG_NONVOLATILE, 0, 0});
  use_prescribed(c.n);
  const double T = 280.0, P = 5.0e5;
  SalparResult r(c.n);
  int64_t status = LP_STATUS_OK;
  rigorous::salpar(input(c, request(1, 0, 0, 1), T, P), r, status);
  const Prescribed& p = prescribed();
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int64_t k = static_cast<int64_t>(i);
    if (HS_Int(c.setup.map)[i] == 1) {  // host position 1 is propane
      EXPECT_DOUBLE_EQ(r.k1_A[i], std::log(1e-10 * P));
      EXPECT_EQ(r.k1_B[i], 0.0);
      EXPECT_EQ(r.k1_C[i], 0.0);
      continue;
    }
    const double K = p.liquid.phi(k, T, P) / p.vapour.phi(k, T, P);
    EXPECT_NEAR(std::exp(r.k1_A[i] + r.k1_B[i] / T + r.k1_C[i] * P) / P, K, 1e-12 * K);
    EXPECT_NEAR(r.k1_B[i], p.liquid.b[i] - p.vapour.b[i], 1e-8);
    // A one-sided difference over dP = 500 Pa: off by about (cL^2 - cV^2) dP / 2.
    EXPECT_NEAR(r.k1_C[i], 1.0 / P + p.liquid.c[i] - p.vapour.c[i], 5e-8);
  }
}

// ---- Pressure floor and step --------------------------------------------------------------------

TEST_F(SalparTest, PressureFloorAndPressureStep) {
  struct Case {
    double P;
    int64_t level;
    double used, perturbed;
    int64_t status;
    int warnings;
  } cases[] = {{5.0, 2, 10.0, 20.0, 2, 1},       {5.0, 1, 10.0, 20.0, 1, 0},        {10.009, 2, 10.0, 20.0, 2, 1},
               {10.01, 2, 10.01, 20.01, 1, 0},   {5000.0, 2, 5000.0, 5010.0, 1, 0}, {1.0e6, 0, 1.0e6, 1.001e6, 1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.P);
    SCOPED_TRACE(k.level);
    Context c(kLight, "PENG-ROB");
    use_prescribed(c.n);
    sink.messages.clear();
    TK_PRINT_LEVEL = k.level;
    SalparResult r(c.n);
    int64_t status = LP_STATUS_OK;
    rigorous::salpar(input(c, request(0, 0, 0, 1), 300.0, k.P), r, status);
    EXPECT_EQ(status, k.status);
    EXPECT_EQ(printed("SALPAR-W-Input pressure < 10 Pa, local property\n         parameters evaluated at 10 Pa.", 0),
              k.warnings);
    const auto& calls = prescribed().calls;
    ASSERT_GE(calls.size(), 3u);
    EXPECT_DOUBLE_EQ(calls[1].P, k.perturbed);  // the vapour at P + dP, then at P
    EXPECT_DOUBLE_EQ(calls[2].P, k.used);
    TK_PRINT_LEVEL = 0;
  }
}

// A state that is not a number gives no parameters: no monitor is called, nothing is returned
// as fitted, and the call reports failure instead of handing back parameters made of NaN.
TEST_F(SalparTest, NonFiniteStateIsRefused) {
  const double nan = std::nan(""), inf = HUGE_VAL;
  struct Case {
    double T, P;
  } cases[] = {{nan, 1e5}, {300.0, nan}, {inf, 1e5}, {300.0, inf}, {-inf, 1e5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.T);
    SCOPED_TRACE(k.P);
    Context c(kLight, "PENG-ROB");
    use_prescribed(c.n);
    sink.messages.clear();
    const int64_t blocks = tp::store_live_blocks();
    SalparResult r(c.n);
    int64_t status = LP_STATUS_OK;
    rigorous::salpar(input(c, request(1, 0, 0, 1), k.T, k.P), r, status);
    EXPECT_EQ(status, LP_STATUS_FAILED);
    EXPECT_EQ(printed("SALPAR-F-Temperature and pressure must be finite numbers.", -1), 1);
    EXPECT_TRUE(prescribed().calls.empty());
    EXPECT_EQ(tp::store_live_blocks(), blocks);
  }
}

// ---- The solids warning -------------------------------------------------------------------------

TEST_F(SalparTest, SolidsWarningOncePerLoadedModule) {
  const char* warning = "SALPAR-W-Simulation contains the following solid components\n         which are not salts:";
  {
    Context c(kLight, "PENG-ROB", nullptr, {0, TP_FLAG_SOLID, 0});  // methane marked solid
    use_prescribed(c.n);
    TK_PRINT_LEVEL = 1;
    for (int call = 0; call < 2; ++call) {
      SCOPED_TRACE(call);
      SalparResult r(c.n);
      int64_t status = LP_STATUS_OK;
      rigorous::salpar(input(c, request(1, 0, 0, 1), 300.0, 1e5), r, status);
      EXPECT_EQ(status, call == 0 ? 2 : 1);
    }
    EXPECT_EQ(printed(warning, 0), 1);
    EXPECT_EQ(printed("          METHANE", 0), 1);
    EXPECT_EQ(printed("This is not supported, and may cause a failure in KINETRA.", 0), 1);
  }
  // At print level 0 the warning is not given, and not given later either.
  rigorous::reset_bridge();
  sink.messages.clear();
  Context c(kLight, "PENG-ROB", nullptr, {0, TP_FLAG_SOLID, 0});
  use_prescribed(c.n);
  for (const int64_t level : {0, 1}) {
    TK_PRINT_LEVEL = level;
    SalparResult r(c.n);
    int64_t status = LP_STATUS_OK;
    rigorous::salpar(input(c, request(1, 0, 0, 1), 300.0, 1e5), r, status);
    EXPECT_EQ(status, LP_STATUS_OK);
  }
  EXPECT_EQ(printed(warning), 0);
}

// ---- Every way out gives back the option words, the ideal-gas cache and the blocks ---------------

TEST_F(SalparTest, OptionWordsCacheAndBlocksRestoredOnEveryWayOut) {
  enum class Way { Success, FreeWater, ChemistryFails, MonitorThrows, NoRoom };
  for (const Way way : {Way::Success, Way::FreeWater, Way::ChemistryFails, Way::MonitorThrows, Way::NoRoom}) {
    SCOPED_TRACE(static_cast<int>(way));
    Context c({"PROPANE", "WATER", "N-BUTANE"}, "PENG-ROB", "STEAM");
    use_prescribed(c.n);
    int64_t* words = c.setup.option_record();
    const int64_t word0 = words[0], word5 = words[5], word6 = words[6];
    ASSERT_NE(words[4], word0);  // the free-water method differs from the property method
    TM_IG_SAVE[1] = 1;
    const int64_t blocks = tp::store_live_blocks();
    SalparInput in = input(c, way == Way::Success ? request(1, 1, 0, 1) : request(1, 0, 1, 1), 350.0, 2e5);
    if (way == Way::ChemistryFails) c.setup.option_record()[6] = 987654;  // names no open context
    if (way == Way::MonitorThrows) prescribed().throw_in_vapour = true;
    if (way == Way::NoRoom) in.n = int64_t{1} << 40;
    SalparResult r(3);
    int64_t status = LP_STATUS_OK;
    bool threw = false;
    try {
      rigorous::salpar(in, r, status);
    } catch (const std::runtime_error&) {
      threw = true;
    }
    words = c.setup.option_record();
    words[6] = word6;
    EXPECT_EQ(threw, way == Way::MonitorThrows);
    EXPECT_EQ(status, way == Way::Success || way == Way::FreeWater || way == Way::MonitorThrows ? 1 : 4);
    EXPECT_EQ(words[0], word0);
    EXPECT_EQ(words[5], word5);
    EXPECT_EQ(TM_IG_SAVE[1], 0);
    EXPECT_EQ(tp::store_live_blocks(), blocks);
  }
}

TEST_F(SalparTest, FreeWaterUsesTheFreeWaterMethodAndThePhaseSetOfThree) {
  Context c({"PROPANE", "WATER", "N-BUTANE"}, "PENG-ROB", "STEAM");
  use_prescribed(c.n);
  const int64_t method = c.setup.option_record()[0], water_method = c.setup.option_record()[4];
  SalparResult r(c.n);
  int64_t status = LP_STATUS_OK;
  rigorous::salpar(input(c, request(1, 0, 1, 0), 350.0, 2e5), r, status);
  ASSERT_EQ(status, LP_STATUS_OK);
  int pure_water_calls = 0;
  for (const MonitorCall& call : prescribed().calls) {
    if (call.phase == 'L' && call.option0 == water_method) {
      ++pure_water_calls;
      EXPECT_EQ(call.option5, TK_PHASES_VLL);
    }
    if (call.phase == 'V' || call.phase == 'W') { EXPECT_EQ(call.option0, method); }
  }
  EXPECT_EQ(pure_water_calls, 1);
  // Kd of water between liquid 1 and free water: phi_L1,w = 0.25 from the water monitor.
  const double T = 350.0, phi_w = 0.5 * std::exp(-1000.0 / T), dphi_w = phi_w * 1000.0 / (T * T);
  const double Kd = 0.25 / phi_w;
  EXPECT_NEAR(r.kd_J[0], (0.0 - Kd * dphi_w) / phi_w, 1e-9 * std::fabs(r.kd_J[0]));
  EXPECT_NEAR(r.kd_I[0] + r.kd_J[0] * T, Kd, 1e-9 * Kd);
}

TEST_F(SalparTest, FreeWaterHeatCapacityOver1KWhenItsMethodGivesNoDerivative) {
  for (const bool derivative : {true, false}) {
    SCOPED_TRACE(derivative);
    Context c({"PROPANE", "WATER", "N-BUTANE"}, "PENG-ROB", "STEAM");
    use_prescribed(c.n);
    const double T = 330.0, P = 1.5e5;
    SalparResult r(c.n);
    fit(c, request(0, 0, 1, 0), T, P, r, !derivative);
    const PhaseModel& L = prescribed().liquid;
    const double dHres = derivative ? L.dHres(T) : L.Hres(T + 1.0, P) - L.Hres(T, P);
    const std::size_t w = 0;  // water is first in kernel order
    EXPECT_NEAR(r.hl2_b[0], prescribed().CP[w] + dHres, 1e-7);
    EXPECT_NEAR(r.hl2_a[0] + r.hl2_b[0] * T, prescribed().H0[w] + prescribed().CP[w] * T + L.Hres(T, P), 1e-4);
  }
}

// ---- Against the platform's monitors -----------------------------------------------------------

// The local models reproduce the monitors at the fit point, and their slopes the monitors'
// derivatives (central differences for what the fit takes as one-sided differences).
TEST_F(SalparTest, FitReproducesThePlatformMonitors) {
  for (const char* method : {"PENG-ROB", "IDEAL"}) {
    SCOPED_TRACE(method);
    Context c({"N-BUTANE", "METHANE", "ETHANE", "PROPANE"}, method);
    const int64_t n = c.n;
    x = {0.05, 0.10, 0.30, 0.55};  // kernel order METHANE, ETHANE, PROPANE, N-BUTANE
    y = {0.60, 0.25, 0.10, 0.05};
    x2 = x;
    const double T = 260.0, P = 8.0e5;
    const SalparResult r = fitted(c, request(1, 0, 0, 1), T, P);

    auto monitor = [&](bool liquid, double TT, double PP, std::vector<double>& phi, double& H, double& V) {
      c.put(rigorous::Work::kLiquid1, liquid ? x : y);
      phi.assign(static_cast<std::size_t>(n), 0.0);
      std::vector<double> dphi(static_cast<std::size_t>(n));
      double s = 0, g = 0, dh = 0, ds = 0, dg = 0, dv = 0;
      const int64_t c1 = 1, c0 = 0, h1 = c.setup.context_number();
      int64_t error = 0;
      if (liquid)
        TM_LiquidThermo(&TT, &PP, rigorous::work_vector(Work::kLiquid1), rigorous::work_vector(Work::kLiquid1), &n, c.setup.component_list(),
                        c.setup.option_record(), &HS_USER_CONTROL[7], &h1, &c1, &c1, &c0, &c0, &c1, phi.data(), &H, &s,
                        &g, &V, dphi.data(), &dh, &ds, &dg, &dv, &error);
      else
        TM_VaporThermo(&TT, &PP, rigorous::work_vector(Work::kLiquid1), &n, c.setup.component_list(), c.setup.option_record(),
                       &HS_USER_CONTROL[7], &h1, &c1, &c1, &c0, &c0, &c1, phi.data(), &H, &s, &g, &V, dphi.data(),
                       &dh, &ds, &dg, &dv, &error);
      ASSERT_EQ(error, 0);
    };
    struct State {
      std::vector<double> phiL, phiV;
      double HL = 0, VL = 0, HV = 0, VV = 0;
    };
    auto at = [&](double TT, double PP) {
      State s;
      monitor(true, TT, PP, s.phiL, s.HL, s.VL);
      monitor(false, TT, PP, s.phiV, s.HV, s.VV);
      return s;
    };
    const State o = at(T, P);
    const double dT = 0.01, dPc = 50.0;
    const State tp = at(T + dT, P), tm = at(T - dT, P), pp = at(T, P + dPc), pm = at(T, P - dPc);
    // IDEAL gives the liquid enthalpy no T derivative: the fit takes it over 1 K.
    const bool forward = c.setup.option_record()[2] != 0 && c.setup.option_record()[3] == 0;
    const State t1 = at(T + 1.0, P);

    double HL = 0, CpL = 0, HV = 0, CpV = 0, dHVdP = 0, Mx = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const double K = o.phiL[i] / o.phiV[i];
      EXPECT_NEAR(std::exp(r.k1_A[i] + r.k1_B[i] / T + r.k1_C[i] * P) / P, K, 1e-9 * K);
      const double dlnK_dT = (std::log(tp.phiL[i] / tp.phiV[i]) - std::log(tm.phiL[i] / tm.phiV[i])) / (2 * dT);
      if (r.k1_B[i] > -1e5 && r.k1_B[i] < -100) { EXPECT_NEAR(-r.k1_B[i] / (T * T), dlnK_dT, 1e-5 * std::fabs(dlnK_dT)); }
      const double dlnK_dP = (std::log(pp.phiL[i] / pp.phiV[i]) - std::log(pm.phiL[i] / pm.phiV[i])) / (2 * dPc);
      if (r.k1_C[i] < 1e-5) { EXPECT_NEAR(r.k1_C[i] - 1.0 / P, dlnK_dP, 2e-3 * std::fabs(dlnK_dP) + 1e-12); }
      HL += x[i] * (r.hl1_a[i] + r.hl1_b[i] * T);
      CpL += x[i] * r.hl1_b[i];
      HV += y[i] * (r.hv_c[i] + r.hv_d[i] * T + r.hv_e[i] * P);
      CpV += y[i] * r.hv_d[i];
      dHVdP += y[i] * r.hv_e[i];
      Mx += x[i] * r.mw[i];
    }
    EXPECT_NEAR(HL, o.HL, 1e-9 * std::fabs(o.HL));
    EXPECT_NEAR(CpL, forward ? t1.HL - o.HL : (tp.HL - tm.HL) / (2 * dT), 1e-5 * std::fabs(CpL));
    EXPECT_NEAR(HV, o.HV, 1e-9 * std::fabs(o.HV));
    EXPECT_NEAR(CpV, (tp.HV - tm.HV) / (2 * dT), 1e-5 * std::fabs(CpV));
    EXPECT_NEAR(dHVdP, (pp.HV - pm.HV) / (2 * dPc), 2e-3 * std::fabs(dHVdP) + 1e-9);
    // Volumes: liquid per mass linear in T; vapour P*V/T linear in T and P.
    EXPECT_NEAR((r.vl1_a + r.vl1_b * T) * Mx, o.VL, 1e-10 * o.VL);
    EXPECT_NEAR(r.vl1_b * Mx, (tp.VL - tm.VL) / (2 * dT), 1e-5 * std::fabs(r.vl1_b * Mx) + 1e-15);
    auto pvt = [&](double TT, double PP) { return r.vv_0 + r.vv_T * TT + r.vv_P * PP; };
    EXPECT_NEAR(pvt(T, P), P * o.VV / T, 1e-10 * P * o.VV / T);
    EXPECT_NEAR(r.vv_T, ((P * tp.VV / (T + dT)) - (P * tm.VV / (T - dT))) / (2 * dT),
                1e-5 * std::fabs(r.vv_T) + 1e-12 * pvt(T, P) / T);
    // The pressure slope from a difference over 0.1 % of P: within 0.5 % of the central one. The
    // ideal gas has none; under PENG-ROB it is some 3 % of (P*V/T)/P here, so a wrong sign shows.
    EXPECT_NEAR(r.vv_P, ((P + dPc) * pp.VV - (P - dPc) * pm.VV) / T / (2 * dPc),
                5e-3 * std::fabs(r.vv_P) + 1e-9 * pvt(T, P) / P);
    if (std::string(method) == "PENG-ROB") { EXPECT_LT(r.vv_P, -0.01 * pvt(T, P) / P); }
  }
}

// Free water: the K-value of water over the vapour, the entropy and the specific volume of the
// free-water phase, against the platform's free-water and pure-water monitors. Each slope is
// checked against a central difference of the monitors' values (the fit takes one-sided ones).
TEST_F(SalparTest, FreeWaterFitReproducesThePlatformMonitors) {
  for (const char* method : {"PENG-ROB", "IDEAL"}) {
    SCOPED_TRACE(method);
    Context c({"PROPANE", "WATER", "N-BUTANE"}, method, "STEAM");
    const int64_t n = c.n;
    // Kernel order is the database's: WATER, PROPANE, N-BUTANE.
    const int64_t water = TU_WaterIndex(c.setup.component_list(), &n);
    ASSERT_EQ(water, 1);
    x = {0.001, 0.299, 0.70};
    y = {0.05, 0.60, 0.35};
    x2 = x;
    const double T = 350.0, P = 3.0e5;
    const SalparResult r = fitted(c, request(0, 0, 2, 1), T, P);

    const int64_t h1 = c.setup.context_number(), one = 1, code3 = 3, code1 = 1, code0 = 0, none = 0;
    const double unit = 1.0;
    // ln K of water: the free-water fugacity coefficient over water's in the vapour y.
    auto ln_K = [&](double TT, double PP) {
      double phi_free = 0, dphi_free = 0, spare[2] = {0, 0};
      int64_t error = 0;
      TM_WaterThermo(&TT, &PP, &unit, &none, &water, &none, c.setup.option_record(), &HS_USER_CONTROL[7], &h1,
                     &code1, &phi_free, &dphi_free, &spare[0], &spare[1], &error);
      EXPECT_EQ(error, 0);
      c.put(rigorous::Work::kVapour, y);
      std::vector<double> phi(static_cast<std::size_t>(n)), dphi(static_cast<std::size_t>(n));
      double h = 0, s = 0, g = 0, v = 0, dh = 0, ds = 0, dg = 0, dv = 0;
      TM_VaporThermo(&TT, &PP, rigorous::work_vector(Work::kVapour), &n, c.setup.component_list(), c.setup.option_record(),
                     &HS_USER_CONTROL[7], &h1, &code1, &code0, &code0, &code0, &code0, phi.data(), &h, &s, &g, &v,
                     dphi.data(), &dh, &ds, &dg, &dv, &error);
      EXPECT_EQ(error, 0);
      return std::log(phi_free / phi[0]);
    };
    // Entropy [J/(kmol K)] and volume [m3/kmol] of pure water under the free-water method.
    struct PureWater {
      double s, v;
    };
    auto pure_water = [&](double TT) {
      int64_t* words = c.setup.option_record();
      const int64_t word0 = words[0], word5 = words[5];
      words[0] = words[4];
      words[5] = TK_PHASES_VLL;
      double phi = 0, h = 0, s = 0, g = 0, v = 0, dphi = 0, dh = 0, ds = 0, dg = 0, dv = 0;
      int64_t error = 0;
      TM_LiquidThermo(&TT, &P, &unit, &unit, &one, &water, words, &HS_USER_CONTROL[7], &h1, &code0, &code0, &code3,
                      &code0, &code3, &phi, &h, &s, &g, &v, &dphi, &dh, &ds, &dg, &dv, &error);
      EXPECT_EQ(error, 0);
      words[0] = word0;
      words[5] = word5;
      return PureWater{s, v};
    };

    const double dT = 0.01, dPc = 50.0;
    const double A = r.k2_A[0], B = r.k2_B[0], C = r.k2_C[0];
    ASSERT_GT(B, -1e5);
    ASSERT_LT(B, -100.0);
    ASSERT_LT(C, 1e-5);
    EXPECT_NEAR(A + B / T + C * P - std::log(P), ln_K(T, P), 1e-9);
    const double dlnK_dT = (ln_K(T + dT, P) - ln_K(T - dT, P)) / (2 * dT);
    EXPECT_NEAR(-B / (T * T), dlnK_dT, 1e-5 * std::fabs(dlnK_dT));
    // K of free water falls as 1/P; the fit's C holds that 1/P and the small remainder.
    const double dlnK_dP = (ln_K(T, P + dPc) - ln_K(T, P - dPc)) / (2 * dPc);
    EXPECT_NEAR(C - 1.0 / P, dlnK_dP, 2e-3 * std::fabs(dlnK_dP) + 1e-12);
    EXPECT_LT(dlnK_dP, -0.9 / P);

    const PureWater at = pure_water(T), warmer = pure_water(T + dT), cooler = pure_water(T - dT);
    EXPECT_NEAR(r.sw_a + r.sw_b * std::log(T), at.s, 1e-9 * std::fabs(at.s));
    const double ds_dT = (warmer.s - cooler.s) / (2 * dT);
    EXPECT_NEAR(r.sw_b / T, ds_dT, 1e-5 * std::fabs(ds_dT));
    const double M = rigorous::kWaterMolarWeight;
    EXPECT_NEAR(r.vl2_a + r.vl2_b * T, at.v / M, 1e-10 * at.v / M);
    const double dv_dT = (warmer.v - cooler.v) / (2 * dT) / M;
    EXPECT_NEAR(r.vl2_b, dv_dT, 1e-4 * std::fabs(dv_dT));
    EXPECT_GT(r.vl2_b, 0.0);  // water expands above 4 C
  }
}

}  // namespace
}  // namespace lp::testing
