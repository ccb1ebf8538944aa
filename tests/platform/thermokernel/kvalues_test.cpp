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
  int64_t status = 1;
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
  ASSERT_EQ(k.status, 1);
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
  ASSERT_EQ(k.status, 1);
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
  ASSERT_EQ(neg.status, 1);
  EXPECT_EQ(neg.K, clipped.K);
}

TEST(KValues, IdealMethodGivesVapourPressureOverPressure) {
  testctx::OpenContext c({"HEXANE", "BENZENE"}, "IDEAL");
  const KCall k = kvalues(c, 60.0, 1.0, {0.5, 0.5}, {0.5, 0.5}, true);
  ASSERT_EQ(k.status, 1);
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
  const int64_t n = 2, level = 0, limit = 100, zero = 0, spec = 3, kind = 5;
  const double tol = 1e-12, vf = 0.0;
  double vfo, P, h, b2, it;
  std::vector<double> Kf(2), x1(2), x2(2), yk(2), pl(2), pv(2), w(16), w2(16);
  int64_t st = -1;
  const std::vector<int64_t> list = c.components();
  EQ_Flash(&kind, &T, &vf, z.data(), &n, list.data(), &spec, &level, &limit, &tol, c.option_words(),
           &HS_USER_CONTROL[6], &HS_USER_CONTROL[7], &c.h1, &vfo, &P, &h, &b2, &it, Kf.data(), x1.data(), x2.data(),
           yk.data(), pl.data(), pv.data(), &zero, w.data(), w2.data(), &st);
  ASSERT_EQ(st, 0);
  std::vector<double> y(2);  // host order
  for (int64_t k2 = 1; k2 <= 2; ++k2) y[HS_Int(c.map)[k2 - 1] - 1] = yk[k2 - 1];

  int64_t* word5 = &c.option_words()[5];
  const int64_t saved = *word5;
  *word5 = TK_PHASES_VLL;
  const KCall three = kvalues(c, T - 273.15, P / 1e5, z, y, true);
  ASSERT_EQ(three.status, 1);
  EXPECT_NEAR(three.K[0] * z[0] + three.K[1] * z[1], 1.0, 1e-6);
  check_columns(c, T - 273.15, P / 1e5, z, y, 1e-4);
  *word5 = saved;
  const KCall two = kvalues(c, T - 273.15, P / 1e5, z, y, false);
  EXPECT_GT(two.K[0] * z[0] + two.K[1] * z[1], 1.5);
}

// Free water: K_w = phi_free / phi_V,w; with an ideal-gas vapour and IF97 free water it is close
// to Psat(T)/P, the IF97 saturation pressure.
TEST(KValues, FreeWaterKValueFollowsTheSteamTables) {
  testctx::OpenContext c({"HEXANE", "WATER"}, "IDEAL", "STEAM");
  const std::vector<double> x{0.9, 0.1}, y{0.8, 0.2};
  const int64_t n = 2;
  const double P_bar = 1.0;
  auto Kw = [&](double T, double& dK) {
    double K = NAN;
    int64_t status = 1;
    TK_KValuesWater(&T, &P_bar, x.data(), &n, y.data(), &n, &K, &dK, &status, &c.record);
    EXPECT_EQ(status, 1);
    return K;
  };
  double dK = 0, junk = 0;
  const double K = Kw(60.0, dK);
  EXPECT_NEAR(K * 1e5 / thermo::if97::saturation_pressure_Pa(333.15), 1.0, 0.01);
  EXPECT_NEAR(dK, (Kw(60.001, junk) - Kw(59.999, junk)) / 0.002, 1e-6 * dK);
}

TEST(KValues, BadCallsAreRefusedWithStatus4) {
  testctx::OpenContext c({"HEXANE", "PROPANE"}, "PENG-ROB");
  std::vector<double> K{-5, -5};
  const std::vector<double> x{0.5, 0.5}, zero{0, 0};
  const int64_t two = 2, three = 3, sizes[] = {2};
  const double T = 40, P = 5, Tbad = NAN;
  int64_t status = 1, bad_record = 999;
  TK_KValues(&T, &P, x.data(), &two, x.data(), &two, K.data(), sizes, &status, &bad_record);
  EXPECT_EQ(status, 4);
  status = 1;
  TK_KValues(&T, &P, x.data(), &three, x.data(), &two, K.data(), sizes, &status, &c.record);
  EXPECT_EQ(status, 4);
  status = 1;
  TK_KValues(&T, &P, zero.data(), &two, x.data(), &two, K.data(), sizes, &status, &c.record);
  EXPECT_EQ(status, 4);
  status = 1;
  TK_KValues(&Tbad, &P, x.data(), &two, x.data(), &two, K.data(), sizes, &status, &c.record);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(K[0], -5);  // nothing written
  std::vector<double> D(2 * 5);
  const int64_t ld = 2, wrong_cols = 5, request = 4;
  status = 1;
  TK_KValuesWithDerivs(&T, &P, x.data(), &two, x.data(), &two, K.data(), sizes, &status, &c.record, D.data(), &ld,
                       &wrong_cols, &request);
  EXPECT_EQ(status, 4);
  status = 1;
  double Kw = -5, extra = 0;
  TK_KValuesWater(&T, &P, x.data(), &two, x.data(), &two, &Kw, &extra, &status, &c.record);
  EXPECT_EQ(status, 4);  // no water in this context
  EXPECT_EQ(Kw, -5);
}

}  // namespace
