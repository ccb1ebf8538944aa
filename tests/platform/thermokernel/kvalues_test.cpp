// Rigorous K-values: host order and the phi ratio of the monitors, every derivative column
// (T, P, each x_j, each y_j) against central differences for one liquid and for a split liquid,
// the three-phase K-values against the three-phase bubble point, the free-water K-value, and
// the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../thermomodels/platform_context.h"
#include "thermomodels/if97.h"
#include "thermoplatform/platform.h"

namespace {

struct KCall {
  std::vector<double> K, D;
  int64_t status = TP_STATUS_OK;
};

KCall kvalues(testctx::OpenContext& c, double T, double P, const std::vector<double>& x, const std::vector<double>& y,
              bool derivatives) {
  const int64_t nx = static_cast<int64_t>(x.size()), ny = static_cast<int64_t>(y.size());
  const int64_t sizes[] = {ny}, ld = ny, cols = nx + ny + 2, request = derivatives ? 4 : 0;
  KCall k;
  k.K.assign(ny, NAN);
  k.D.assign(ld * cols, NAN);
  TK_KValuesWithDerivs(&T, &P, x.data(), &nx, y.data(), &ny, k.K.data(), sizes, &k.status, &c.record, k.D.data(),
                       &ld, &cols, &request);
  return k;
}

// Central differences of every column; T in degC, P in bar, compositions as given.
void check_columns(testctx::OpenContext& c, double T, double P, std::vector<double> x, std::vector<double> y,
                   double rel_tol) {
  const int64_t n = static_cast<int64_t>(x.size());
  const KCall k = kvalues(c, T, P, x, y, true);
  ASSERT_EQ(k.status, TP_STATUS_OK);
  for (int64_t col = 0; col < 2 * n + 2; ++col) {
    const double h = col == 0 ? 1e-3 : col == 1 ? 1e-4 * P : 1e-5;
    auto shifted = [&](double s) {
      double Ts = T, Ps = P;
      std::vector<double> xs = x, ys = y;
      if (col == 0) Ts += s;
      else if (col == 1) Ps += s;
      else if (col < n + 2) xs[col - 2] += s;
      else ys[col - n - 2] += s;
      return kvalues(c, Ts, Ps, xs, ys, false).K;
    };
    const std::vector<double> up = shifted(h), dn = shifted(-h);
    for (int64_t i = 0; i < n; ++i) {
      const double fd = (up[i] - dn[i]) / (2 * h), an = k.D[col * n + i];
      EXPECT_NEAR(an, fd, rel_tol * (std::fabs(fd) + 1e-3 * k.K[i])) << "column " << col + 1 << " row " << i + 1;
    }
  }
}

TEST(KValues, AreThePhiRatioInHostOrderWithEveryDerivativeColumn) {
  testctx::OpenContext c({"HEXANE", "METHANE", "PROPANE"}, "PENG-ROB");
  const std::vector<double> x{0.6, 0.1, 0.3}, y{0.05, 0.7, 0.25};  // host order
  const KCall k = kvalues(c, 40.0, 20.0, x, y, false);
  ASSERT_EQ(k.status, TP_STATUS_OK);
  EXPECT_GT(k.K[1], 1.0);  // methane
  EXPECT_LT(k.K[0], k.K[2]);  // hexane less volatile than propane
  // The same ratio from the monitors, in kernel order.
  const std::vector<int64_t> list = c.components();
  std::vector<double> xk(3), yk(3), phil(3), phiv(3), junk(3);
  for (int64_t k2 = 1; k2 <= 3; ++k2) {
    const int64_t host = HS_Int(c.map)[k2 - 1];
    xk[k2 - 1] = x[host - 1];
    yk[k2 - 1] = y[host - 1];
  }
  const double T = 313.15, P = 2e6;
  const int64_t n = 3, one = 1, zero = 0;
  double s = 0, e = 0;
  int64_t err = 1;
  TM_LiquidThermo(&T, &P, xk.data(), xk.data(), &n, list.data(), c.option_words(), &HS_USER_CONTROL[7], &c.h1, &one,
                  &zero, &zero, &zero, &zero, phil.data(), &s, &s, &s, &s, junk.data(), &e, &e, &e, &e, &err);
  TM_VaporThermo(&T, &P, yk.data(), &n, list.data(), c.option_words(), &HS_USER_CONTROL[7], &c.h1, &one, &zero,
                 &zero, &zero, &zero, phiv.data(), &s, &s, &s, &s, junk.data(), &e, &e, &e, &e, &err);
  for (int64_t k2 = 1; k2 <= 3; ++k2) {
    const int64_t host = HS_Int(c.map)[k2 - 1];
    EXPECT_NEAR(k.K[host - 1], phil[k2 - 1] / phiv[k2 - 1], 1e-12 * k.K[host - 1]);
  }
  check_columns(c, 40.0, 20.0, x, y, 1e-5);
  // Compositions that do not sum to 1 are scaled inside; the columns follow that scaling.
  check_columns(c, 40.0, 20.0, {0.5, 0.1, 0.3}, {0.05, 0.8, 0.25}, 1e-5);
  // A slightly negative fraction, as an equation solver may pass on its way, counts as 0.
  const KCall neg = kvalues(c, 40.0, 20.0, {0.6, -1e-4, 0.3}, y, true);
  const KCall clipped = kvalues(c, 40.0, 20.0, {0.6, 0.0, 0.3}, y, true);
  ASSERT_EQ(neg.status, TP_STATUS_OK);
  EXPECT_EQ(neg.K, clipped.K);
}

TEST(KValues, IdealMethodGivesVapourPressureOverPressure) {
  testctx::OpenContext c({"HEXANE", "BENZENE"}, "IDEAL");
  const KCall k = kvalues(c, 60.0, 1.0, {0.5, 0.5}, {0.5, 0.5}, true);
  ASSERT_EQ(k.status, TP_STATUS_OK);
  const double T = 333.15;
  EXPECT_NEAR(k.K[0], std::exp(104.65 - 6995.5 / T - 12.702 * std::log(T) + 1.2381e-05 * T * T) / 1e5, 1e-10);
  EXPECT_NEAR(k.D[2 * 1 + 0], -k.K[0] / 1.0, 1e-10);  // dK/dP per bar = -K/P
  check_columns(c, 60.0, 1.0, {0.5, 0.5}, {0.5, 0.5}, 1e-6);
}

// Vapour-liquid-liquid K-values (property-option word 5 = 3): the water + n-hexane liquid splits
// and K_i is the vapour over the overall liquid. At the three-phase bubble pressure of EQ_Flash
// they sum with the overall liquid to 1; the two-phase K-values of the same liquid, forced to
// stay one phase, do not.
TEST(KValues, ThreePhaseKValuesAreVapourOverTheOverallLiquid) {
  testctx::OpenContext c({"HEXANE", "WATER"}, "PENG-ROB", "STEAM");
  const double T = 298.15;
  const std::vector<double> z{0.5, 0.5};
  const int64_t n = 2, level = 0, limit = 100, zero = 0, flash_spec = 3, kind = 5;
  const double tol = 1e-12, vf = 0.0;
  double vfo, P, h, b2, it;
  std::vector<double> Kf(2), x1(2), x2(2), yk(2), pl(2), pv(2), w(16), w2(16);
  int64_t st = -1;
  const std::vector<int64_t> list = c.components();
  EQ_Flash(&kind, &T, &vf, z.data(), &n, list.data(), &flash_spec, &level, &limit, &tol, c.option_words(),
           &HS_USER_CONTROL[6], &HS_USER_CONTROL[7], &c.h1, &vfo, &P, &h, &b2, &it, Kf.data(), x1.data(), x2.data(),
           yk.data(), pl.data(), pv.data(), &zero, w.data(), w2.data(), &st);
  ASSERT_EQ(st, 0);
  std::vector<double> y(2);  // host order
  for (int64_t k2 = 1; k2 <= 2; ++k2) y[HS_Int(c.map)[k2 - 1] - 1] = yk[k2 - 1];

  int64_t* word5 = &c.option_words()[5];
  const int64_t saved = *word5;
  *word5 = TK_PHASES_VLL;
  const KCall three = kvalues(c, T - 273.15, P / 1e5, z, y, true);
  ASSERT_EQ(three.status, TP_STATUS_OK);
  EXPECT_NEAR(three.K[0] * z[0] + three.K[1] * z[1], 1.0, 1e-6);
  check_columns(c, T - 273.15, P / 1e5, z, y, 1e-4);
  *word5 = saved;
  const KCall two = kvalues(c, T - 273.15, P / 1e5, z, y, false);
  EXPECT_GT(two.K[0] * z[0] + two.K[1] * z[1], 1.5);
}

// A liquid that is one liquid has the same K-values, to the last bit and in every derivative
// column, under the vapour-liquid-liquid phase set as under the vapour-liquid one. The methane to
// n-pentane liquid at 40 C and 10 bar is above its bubble pressure: the tangent-plane test finds
// a methane-rich trial far below its own "liquid", which under Peng-Robinson has a single root,
// a vapour (v/b = 77 against 1.4 for the liquid); taken for a second liquid it changed methane's
// K-value from 16.9 to 5.2. Water and n-hexane still split.
TEST(KValues, ThreePhaseSetLeavesASingleLiquidAsItIs) {
  struct Case {
    const char* name;
    std::vector<std::string> ids;
    std::vector<double> x, y;
    double T, P;
    bool splits;
  } cases[] = {
      {"light hydrocarbons above their bubble point", {"METHANE", "ETHANE", "PROPANE", "N-BUTANE", "PENTANE"},
       {0.05, 0.1, 0.2, 0.3, 0.35}, {0.6, 0.2, 0.1, 0.06, 0.04}, 40.0, 10.0, false},
      {"light hydrocarbons below their bubble point", {"METHANE", "ETHANE", "PROPANE", "N-BUTANE", "PENTANE"},
       {0.01, 0.04, 0.15, 0.3, 0.5}, {0.6, 0.2, 0.1, 0.06, 0.04}, 40.0, 10.0, false},
      {"miscible aromatics and paraffins", {"HEXANE", "HEPTANE", "BENZENE"}, {0.3, 0.3, 0.4}, {0.4, 0.2, 0.4}, 60.0,
       1.0, false},
      {"water and n-hexane", {"HEXANE", "WATER"}, {0.5, 0.5}, {0.6, 0.4}, 25.0, 1.0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    testctx::OpenContext c(k.ids, "PENG-ROB");
    int64_t* word5 = &c.option_words()[5];
    const int64_t saved = *word5;
    const KCall two = kvalues(c, k.T, k.P, k.x, k.y, true);
    *word5 = TK_PHASES_VLL;
    const KCall three = kvalues(c, k.T, k.P, k.x, k.y, true);
    *word5 = saved;
    ASSERT_EQ(two.status, TP_STATUS_OK);
    ASSERT_EQ(three.status, TP_STATUS_OK);
    if (k.splits) {
      EXPECT_GT(std::fabs(three.K[1] / two.K[1] - 1.0), 0.1);
    } else {
      EXPECT_EQ(three.K, two.K);
      EXPECT_EQ(three.D, two.D);
    }
  }
}

// Free water: K_w = f_w / (P phi_V,w) with the free-water fugacity by IF97's saturation line on
// the vapour model of the property method, so that for water over its own vapour K_w = 1 at
// IF97's saturation pressure whatever the method: at the verification points of the release's
// Table 35 (300 K: 3.53658941 kPa, 500 K: 2.63889776 MPa) and at 100 degC, where 1.01325 bar
// lies below Psat = 0.101418 MPa. Above saturation the Poynting factor of the liquid volume
// (1.0435e-3 m3/kg at 100 degC) lifts f_w. dK_w/dT against a central difference.
TEST(KValues, FreeWaterKValueIsOneOnTheSaturationLine) {
  struct Case {
    double T_C, P_bar, K;
  } cases[] = {
      {300.0 - 273.15, 3.53658941e-2, 1.0},
      {500.0 - 273.15, 26.3889776, 1.0},
      {100.0, 1.01325, 1.01418 / 1.01325},
      // Ideal-gas vapour: K = Psat/P exp(v_L (P - Psat) / (R T)).
      {100.0, 10.0, 0.101418 * std::exp(1.0435e-3 * (1e6 - 101418.0) / (461.526 * 373.15))},
  };
  for (const char* method : {"IDEAL", "PENG-ROB"}) {
    testctx::OpenContext c({"HEXANE", "WATER"}, method, "STEAM");
    const std::vector<double> x{0.9, 0.1}, y{0.0, 1.0};  // host order: the vapour is water alone
    const int64_t n = 2;
    auto Kw = [&](double T, double P_bar, double& dK) {
      double K = NAN;
      int64_t status = TP_STATUS_OK;
      TK_KValuesWater(&T, &P_bar, x.data(), &n, y.data(), &n, &K, &dK, &status, &c.record);
      EXPECT_EQ(status, TP_STATUS_OK);
      return K;
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << method << " " << k.T_C << " C " << k.P_bar << " bar");
      double dK = 0, junk = 0;
      const double K = Kw(k.T_C, k.P_bar, dK);
      const bool poynting = k.P_bar == 10.0;
      if (poynting && std::string(method) != "IDEAL") continue;  // the reference holds for an ideal gas
      // Off the saturation pressure a real gas adds phiV(Psat)/phiV(P): about B (Psat - P)/(R T)
      // = 1.3e-5 at 100 degC with water's second virial coefficient, -450 cm3/mol.
      const bool real_gas_step = std::string(method) != "IDEAL" && k.K != 1.0;
      EXPECT_NEAR(K, k.K, poynting ? 1e-5 : real_gas_step ? 2e-5 : 5e-6);
      EXPECT_NEAR(dK, (Kw(k.T_C + 1e-3, k.P_bar, junk) - Kw(k.T_C - 1e-3, k.P_bar, junk)) / 2e-3, 1e-6 * std::fabs(dK));
    }
    // A vapour with other components: water's own fugacity coefficient in it.
    double dK = 0, junk = 0;
    const std::vector<double> y_mix{0.8, 0.2};
    double K = NAN;
    int64_t status = TP_STATUS_OK;
    const double T = 60.0, P_bar = 1.0;
    TK_KValuesWater(&T, &P_bar, x.data(), &n, y_mix.data(), &n, &K, &dK, &status, &c.record);
    ASSERT_EQ(status, TP_STATUS_OK);
    // Ideal gas: Psat/P times the Poynting factor, 1 + 5.3e-4 here.
    if (std::string(method) == "IDEAL") {
      EXPECT_NEAR(K * 1e5 / thermo::if97::saturation_pressure_Pa(333.15), 1.00053, 1e-5);
    }
    auto K_at = [&](double Ts) {
      double Kt = NAN;
      TK_KValuesWater(&Ts, &P_bar, x.data(), &n, y_mix.data(), &n, &Kt, &junk, &status, &c.record);
      return Kt;
    };
    EXPECT_NEAR(dK, (K_at(T + 1e-3) - K_at(T - 1e-3)) / 2e-3, 1e-6 * dK);
  }
}

TEST(KValues, BadCallsAreRefusedWithStatus4) {
  testctx::OpenContext c({"HEXANE", "PROPANE"}, "PENG-ROB");
  std::vector<double> K{-5, -5};
  const std::vector<double> x{0.5, 0.5}, zero{0, 0};
  const int64_t two = 2, three = 3, sizes[] = {2};
  const double T = 40, P = 5, Tbad = NAN;
  int64_t status = TP_STATUS_OK, bad_record = 999;
  TK_KValues(&T, &P, x.data(), &two, x.data(), &two, K.data(), sizes, &status, &bad_record);
  EXPECT_EQ(status, TP_STATUS_FAILED);
  status = TP_STATUS_OK;
  TK_KValues(&T, &P, x.data(), &three, x.data(), &two, K.data(), sizes, &status, &c.record);
  EXPECT_EQ(status, TP_STATUS_FAILED);
  status = TP_STATUS_OK;
  TK_KValues(&T, &P, zero.data(), &two, x.data(), &two, K.data(), sizes, &status, &c.record);
  EXPECT_EQ(status, TP_STATUS_FAILED);
  status = TP_STATUS_OK;
  TK_KValues(&Tbad, &P, x.data(), &two, x.data(), &two, K.data(), sizes, &status, &c.record);
  EXPECT_EQ(status, TP_STATUS_FAILED);
  EXPECT_EQ(K[0], -5);  // nothing written
  std::vector<double> D(2 * 5);
  const int64_t ld = 2, wrong_cols = 5, request = 4;
  status = TP_STATUS_OK;
  TK_KValuesWithDerivs(&T, &P, x.data(), &two, x.data(), &two, K.data(), sizes, &status, &c.record, D.data(), &ld,
                       &wrong_cols, &request);
  EXPECT_EQ(status, TP_STATUS_FAILED);
  status = TP_STATUS_OK;
  double Kw = -5, extra = 0;
  TK_KValuesWater(&T, &P, x.data(), &two, x.data(), &two, &Kw, &extra, &status, &c.record);
  EXPECT_EQ(status, TP_STATUS_FAILED);  // no water in this context
  EXPECT_EQ(Kw, -5);
  // Above water's critical temperature IF97 has no saturation line: no free water.
  testctx::OpenContext wet({"HEXANE", "WATER"}, "PENG-ROB", "STEAM");
  const double T_hot = 380.0;
  status = TP_STATUS_OK;
  TK_KValuesWater(&T_hot, &P, x.data(), &two, x.data(), &two, &Kw, &extra, &status, &wet.record);
  EXPECT_EQ(status, TP_STATUS_FAILED);
  EXPECT_EQ(Kw, -5);
}

}  // namespace
