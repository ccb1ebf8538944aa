// The local models of procif/local_models.h: the slopes against central differences of the
// values, the floors of the K-value model, and the two rules of a phase enthalpy.
#include "procif/local_models.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lp::models {
namespace {

constexpr double kA0 = 4.6, kA1 = -1500.0, kA2 = 0.01;

double k_at(double T_K, double P) { return k_value(kA0, kA1, kA2, k_state(T_K, P)); }

TEST(LocalModels, KValueSlopesMatchCentralDifferences) {
  for (const double T_K : {250.0, 313.15, 600.0}) {
    for (const double P : {0.5, 10.0, 80.0}) {
      SCOPED_TRACE("T_K " + std::to_string(T_K) + ", P " + std::to_string(P));
      const KState s = k_state(T_K, P);
      const double K = k_value(kA0, kA1, kA2, s);
      const double hT = 1e-4 * T_K, hP = 1e-5 * P;
      const double dT = (k_at(T_K + hT, P) - k_at(T_K - hT, P)) / (2 * hT);
      const double dP = (k_at(T_K, P + hP) - k_at(T_K, P - hP)) / (2 * hP);
      EXPECT_NEAR(k_slope_T(kA1, K, s), dT, 1e-7 * std::fabs(dT));
      EXPECT_NEAR(k_slope_P(kA2, K, s), dP, 1e-7 * std::fabs(dP));
    }
  }
}

// Below 1 K and below the evaluation floor the model is that of the floors, whatever the state.
TEST(LocalModels, KValueFloors) {
  EXPECT_EQ(k_at(0.25, 10.0), k_at(1.0, 10.0));
  EXPECT_EQ(k_at(-5.0, 10.0), k_at(1.0, 10.0));
  EXPECT_EQ(k_at(300.0, 0.0), k_at(300.0, units::kPressureFloor_bar));
  EXPECT_EQ(k_at(300.0, -2.0), k_at(300.0, units::kPressureFloor_bar));
  const KState s = k_state(300.0, 0.0);
  EXPECT_EQ(s.P, units::kPressureFloor_bar);
  EXPECT_EQ(k_slope_P(kA2, 1.0, s), kA2 - 1.0 / units::kPressureFloor_bar);
}

TEST(LocalModels, VapourDensitySlopesMatchCentralDifferences) {
  const double a0 = 8.2e-2, a1 = 1.1e-5, a2 = -3.0e-4, T = 60.0, P = 12.0;
  const auto rho = [&](double dT, double dP) {
    return vapour_molar_density(a0, a1, a2, T + dT, T + dT + units::kCelsiusOffset_K, P + dP).rho;
  };
  const VapourDensity v = vapour_molar_density(a0, a1, a2, T, T + units::kCelsiusOffset_K, P);
  EXPECT_NEAR(v.rho, P / (T + units::kCelsiusOffset_K) / (a0 + a1 * T + a2 * P), 1e-15 * v.rho);
  // The slopes as the evaluation procedure forms them from the shared reciprocals.
  const double T_K = T + units::kCelsiusOffset_K;
  const double dT = -v.rho * (a1 * T_K + v.t) * v.inv_T * v.inv_t;
  const double dP = (v.inv_t - a2 * P * v.inv_t * v.inv_t) * v.inv_T;
  EXPECT_NEAR(dT, (rho(1e-3, 0) - rho(-1e-3, 0)) / 2e-3, 1e-7 * std::fabs(dT));
  EXPECT_NEAR(dP, (rho(0, 1e-4) - rho(0, -1e-4)) / 2e-4, 1e-7 * std::fabs(dP));
}

// Between the two thresholds the rules differ: the evaluation procedures (and pFlash2_par) divide
// by the sum itself, the other parameter procedures by 1e-10; an empty phase is left alone by the
// first and gets 0 from the second.
TEST(LocalModels, PhaseEnthalpyRules) {
  EXPECT_FALSE(enthalpy_defined(0.0));
  EXPECT_FALSE(enthalpy_defined(1e-15));
  EXPECT_TRUE(enthalpy_defined(1e-12));
  EXPECT_EQ(enthalpy_over_floored_sum(3e-12, 1e-12), 3e-12 / 1e-10);
  EXPECT_EQ(enthalpy_over_floored_sum(0.0, 0.0), 0.0);
  EXPECT_EQ(enthalpy_over_floored_sum(6.0, 2.0), 3.0);
  EXPECT_EQ(with_missing_share(22.2, 0.8), 22.2 + 75.0 * (1.0 - 0.8));
  EXPECT_EQ(with_missing_share(22.2, 1.2), 22.2);
}

}  // namespace
}  // namespace lp::models
