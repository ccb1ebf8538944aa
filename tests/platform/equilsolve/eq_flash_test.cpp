// EQ_Flash bubble points: pure-component saturation, Raoult's law, immiscible water and
// n-hexane by free water and by the liquid split, methane-propane against the measured isotherm
// of mixtures/vle_methane_propane.csv, and the failure statuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "../thermomodels/platform_context.h"
#include "bubble_flash.h"
#include "critical_point.h"
#include "reference_data.h"
#include "thermomodels/if97.h"
#include "thermomodels/component_set.h"
#include "thermomodels/phase_models.h"
#include "thermoplatform/platform.h"

namespace {

using bubble_flash::bubble;
using bubble_flash::Flash;

TEST(EqFlash, PurePropaneBubblesAtItsMeasuredVapourPressure) {
  testctx::OpenContext c({"PROPANE"}, "PENG-ROB");
  const Flash f = bubble(c, 298.15, {1.0}, 2);
  ASSERT_EQ(f.flash_status, 0);
  EXPECT_NEAR(f.P / 951900.0, 1.0, 0.01);  // NIST Chemistry WebBook: 0.9519 MPa at 298.15 K
  EXPECT_NEAR(f.y[0], 1.0, 1e-12);
  EXPECT_NEAR(f.phil[0], f.phiv[0], 1e-8);
}

TEST(EqFlash, IdealMethodGivesRaoultsLaw) {
  testctx::OpenContext c({"BENZENE", "HEXANE"}, "IDEAL");
  const double T = 330.0;
  // Kernel order is the database order: HEXANE (row 11) before BENZENE (row 15).
  const std::vector<double> x{0.4, 0.6};
  const Flash f = bubble(c, T, x, 2);
  ASSERT_EQ(f.flash_status, 0);
  const double p_hex = std::exp(104.65 - 6995.5 / T - 12.702 * std::log(T) + 1.2381e-05 * T * T);
  const double p_bz = std::exp(83.107 - 6486.2 / T - 9.2194 * std::log(T) + 6.9844e-06 * T * T);
  EXPECT_NEAR(f.P, 0.4 * p_hex + 0.6 * p_bz, 1e-6 * f.P);
  EXPECT_NEAR(f.y[0], 0.4 * p_hex / f.P, 1e-8);
  EXPECT_NEAR(f.K[1], p_bz / f.P, 1e-8);
}

// Immiscible liquids boil where their vapour pressures add up: water 3.1699 kPa at 25 C (IAPWS)
// and n-hexane about 20.2 kPa (CRC Handbook). With free water (phase set 12) the water is IF97;
// with the liquid split (phase set 3) both liquids are Peng-Robinson.
TEST(EqFlash, WaterAndHexaneBoilAtTheSumOfTheirVapourPressures) {
  testctx::OpenContext c({"HEXANE", "WATER"}, "PENG-ROB", "STEAM");
  const double T = 298.15;
  const std::vector<double> x{0.5, 0.5};  // kernel order: WATER, HEXANE
  const Flash fw = bubble(c, T, x, 12);
  ASSERT_EQ(fw.flash_status, 0);
  EXPECT_NEAR(fw.P / (3169.9 + 20200.0), 1.0, 0.02);
  EXPECT_NEAR(fw.y[0] * fw.P / thermo::if97::saturation_pressure_Pa(T), 1.0, 0.01);
  EXPECT_DOUBLE_EQ(fw.beta2, 0.5);
  EXPECT_EQ(fw.x2[0], 1.0);
  const Flash ll = bubble(c, T, x, 3);
  ASSERT_EQ(ll.flash_status, 0);
  EXPECT_NEAR(ll.P / fw.P, 1.0, 0.05);
  EXPECT_GT(ll.beta2, 0.3);
  EXPECT_GT(std::max(ll.x1[0], ll.x2[0]), 0.99);
  const Flash vl = bubble(c, T, x, 2);  // one liquid forced: far above the true bubble point
  ASSERT_EQ(vl.flash_status, 0);
  EXPECT_GT(vl.P, 2.0 * ll.P);
  // IDEAL with STEAM free water: the same sum, with n-hexane by its vapour-pressure correlation.
  testctx::OpenContext ideal({"HEXANE", "WATER"}, "IDEAL", "STEAM");
  const Flash iw = bubble(ideal, T, x, 12);
  ASSERT_EQ(iw.flash_status, 0);
  EXPECT_NEAR(iw.P / (3169.9 + 20200.0), 1.0, 0.02);
}

// Methane + propane by Peng-Robinson (the table's kij 0.0119) at every measured bubble point of
// mixtures/vle_methane_propane.csv (May et al. 2015, about 243.6 K): within 5 % in pressure and
// 0.02 in the vapour's methane fraction, where the model itself is off by up to about 3 % and
// 0.015; more points at a fault. Both phases have one fugacity per component.
TEST(EqFlash, MethanePropaneBubblePointsMatchTheMeasuredIsotherm) {
  testctx::OpenContext c({"PROPANE", "METHANE"}, "PENG-ROB");  // kernel order: METHANE, PROPANE
  const std::vector<refdata::BubblePoint> measured = refdata::methane_propane_bubble_points();
  ASSERT_FALSE(measured.empty());
  for (const refdata::BubblePoint& m : measured) {
    SCOPED_TRACE(testing::Message() << "T " << m.T_K << " K, x(methane) " << m.x1);
    const Flash f = bubble(c, m.T_K, {m.x1, 1.0 - m.x1}, 2);
    ASSERT_EQ(f.flash_status, 0);
    EXPECT_NEAR(f.P / m.P_Pa, 1.0, 0.05) << "PR " << f.P << " Pa, measured " << m.P_Pa << " Pa";
    EXPECT_NEAR(f.y[0], m.y1, 0.02);
    EXPECT_NEAR(f.y[0] + f.y[1], 1.0, 1e-12);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(f.K[i], f.phil[i] / f.phiv[i], 1e-7 * f.K[i]);
  }
}

// Along the measured isotherm up to close below the mixture's critical point, every bubble point
// is a vapour of its own: the pressure rises with methane and the vapour stays methane-richer
// than the liquid. A start that creeps onto the trivial solution y = x within the iteration limit
// is not reported as a (loosely) converged bubble point.
TEST(EqFlash, MethanePropaneBubbleCurveRisesUpToTheCriticalRegion) {
  testctx::OpenContext c({"PROPANE", "METHANE"}, "PENG-ROB");  // kernel order: METHANE, PROPANE
  const double T = refdata::methane_propane_bubble_points().front().T_K;
  double last = 0.0;
  for (int k = 60; k <= 152; ++k) {
    const double x = 0.005 * k;
    SCOPED_TRACE(x);
    const Flash f = bubble(c, T, {x, 1.0 - x}, 2);
    ASSERT_LE(f.flash_status, 1);
    EXPECT_GT(f.P, last);
    EXPECT_GT(f.y[0] - x, 0.1);
    last = f.P;
  }
}

// At 310.93 K (100 F) the dilute end meets propane's measured vapour pressure, about 1.30 MPa
// (188.6 psia; NIST Chemistry WebBook), and the bubble pressure rises with methane.
TEST(EqFlash, MethanePropaneDiluteEndMeetsPropanesVapourPressure) {
  testctx::OpenContext c({"PROPANE", "METHANE"}, "PENG-ROB");  // kernel order: METHANE, PROPANE
  const double T = 310.93;
  const Flash dilute = bubble(c, T, {1e-6, 1.0 - 1e-6}, 2);
  ASSERT_EQ(dilute.flash_status, 0);
  EXPECT_NEAR(dilute.P / 1.30e6, 1.0, 0.02);
  double last = dilute.P;
  for (double x : {0.1, 0.2, 0.3}) {
    SCOPED_TRACE(x);
    const Flash f = bubble(c, T, {x, 1.0 - x}, 2);
    ASSERT_EQ(f.flash_status, 0);
    EXPECT_GT(f.P, last);
    last = f.P;
    EXPECT_GT(f.y[0], x);
  }
}

TEST(EqFlash, FailuresGiveAClearStatus) {
  testctx::OpenContext c({"PROPANE", "METHANE"}, "PENG-ROB");  // kernel order: METHANE, PROPANE
  // Methane alone at 300 K is above its critical temperature: there is no bubble point.
  const Flash none = bubble(c, 300.0, {1.0, 0.0}, 2);
  EXPECT_GE(none.flash_status, 2);
  EXPECT_TRUE(std::isnan(none.P));  // outputs untouched
  EXPECT_EQ(bubble(c, 300.0, {0.5, 0.5}, 7).flash_status, 4);        // unknown phase set
  EXPECT_EQ(bubble(c, 300.0, {0.5, 0.5}, 2, 1).flash_status, 4);     // not a bubble-point flash
  EXPECT_EQ(bubble(c, NAN, {0.5, 0.5}, 2).flash_status, 4);
  EXPECT_EQ(bubble(c, 300.0, {0.0, 0.0}, 2).flash_status, 4);
  int64_t module_status = TP_STATUS_OK;
  const int64_t failed = none.flash_status;
  TK_FlashErrorHandler(&failed, "bubble point      ", &module_status, 18);
  EXPECT_EQ(module_status, TP_STATUS_FAILED);
}

}  // namespace

namespace {

// Up to the critical region: the bubble curve of each binary is found at every x1 up to 0.01
// short of its critical composition (Gibbs's criteria, refdata::critical_point), with no refusal on the way, a
// pressure that rises towards the critical pressure and a vapour richer in the lighter
// component; past the critical composition the flash refuses: status 3, no bubble point.
TEST(EqFlash, BubbleCurvesReachTheCriticalRegion) {
  struct Binary {
    std::vector<std::string> ids;  // kernel (database) order: the lighter first
    double T;
  };
  for (const Binary& b : {Binary{{"METHANE", "PROPANE"}, 300.0}, Binary{{"METHANE", "N-BUTANE"}, 310.9},
                          Binary{{"ETHANE", "HEPTANE"}, 338.7}, Binary{{"NITROGEN", "METHANE"}, 150.0}}) {
    SCOPED_TRACE(b.ids[0] + " + " + b.ids[1]);
    testctx::OpenContext c({b.ids[1], b.ids[0]}, "PENG-ROB");  // host order reversed: the feed is in kernel order
    const tp::ComponentRecord* records[] = {tp::find_component(b.ids[0]), tp::find_component(b.ids[1])};
    const thermo::ComponentSet set = thermo::make_component_set(records, true);
    // Start the critical-point search from the last point of a coarse curve.
    double x_start = 0.3, P_start = 0.0;
    for (double x = 0.3; x < 0.99; x += 0.05) {
      const Flash f = bubble(c, b.T, {x, 1.0 - x}, 2);
      if (f.flash_status != 0) break;
      x_start = x;
      P_start = f.P;
    }
    ASSERT_GT(P_start, 0.0);
    // The critical point by Gibbs's criteria on the platform's Peng-Robinson fugacities.
    const refdata::CriticalPoint cp = refdata::critical_point(
        [&](double x, double P) {
          const std::vector<double> z = {x, 1.0 - x};
          return std::log(x) +
                 thermo::ln_fugacity_coefficients<double>(set, TK_METHOD_PENG_ROB, thermo::Phase::liquid, b.T, P, z)[0];
        },
        x_start, P_start);
    ASSERT_TRUE(cp.converged);
    std::printf("%s + %s at %.1f K: critical x1 = %.4f, P = %.4f MPa\n", b.ids[0].c_str(), b.ids[1].c_str(), b.T,
                cp.x1, cp.P_Pa / 1e6);
    double last_P = 0.0;
    for (double x = 0.05; x <= cp.x1 - 0.01; x += 0.005) {
      SCOPED_TRACE(x);
      const Flash f = bubble(c, b.T, {x, 1.0 - x}, 2);
      ASSERT_EQ(f.flash_status, 0);
      EXPECT_GT(f.y[0], x);
      EXPECT_GT(f.P, last_P);
      EXPECT_LT(f.P, cp.P_Pa);
      last_P = f.P;
    }
    EXPECT_GT(last_P, 0.95 * cp.P_Pa);
    for (double x : {cp.x1 + 0.01, cp.x1 + 0.05}) EXPECT_EQ(bubble(c, b.T, {x, 1.0 - x}, 2).flash_status, 3) << x;
  }
}

}  // namespace
