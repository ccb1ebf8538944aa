// Stand-in rigorous K-values for the stage tests until the platform provides TK_KValues,
// TK_KValuesWithDerivs and TK_KValuesWater. Delete this file when it does (the test below fails
// then, as a reminder): the stage tests must run on the platform's own K-values.
//
// The model has every dependence the stage procedures pass on: temperature, pressure and both
// compositions, with K below and above 1 among the components:
//   K_i = exp(a_i - b_i / T_K + 0.4·sum_j c_ij·x_j - 0.3·y_i) / P.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>

#include "thermoplatform/platform.h"

namespace {

constexpr double kTargetK[] = {3.0, 1.6, 0.5, 0.12, 2.2, 0.8};  // at 40 degC, 10 bar, x = y = 0

double b_of(int64_t i) { return 2000.0 + 500.0 * static_cast<double>(i % 6); }
double a_of(int64_t i) { return std::log(10.0 * kTargetK[i % 6]) + b_of(i) / 313.15; }
double c_of(int64_t i, int64_t j) { return std::sin(static_cast<double>(i + 2 * j + 1)); }

double k_of(int64_t i, double T, double P, const double* x, int64_t nx, const double* y) {
  double mix = 0.0;
  for (int64_t j = 0; j < nx; ++j) mix += c_of(i, j) * x[j];
  return std::exp(a_of(i) - b_of(i) / (T + 273.15) + 0.4 * mix - 0.3 * y[i]) / P;
}

}  // namespace

extern "C" void TK_KValues(const double* T, const double* P, const double* x, const int64_t* nx, const double* y,
                           const int64_t* ny, double* K, const int64_t* /*output_sizes*/, int64_t* /*status*/,
                           const int64_t* /*host_call_record*/) {
  for (int64_t i = 0; i < *ny; ++i) K[i] = k_of(i, *T, *P, x, *nx, y);
}

extern "C" void TK_KValuesWithDerivs(const double* T, const double* P, const double* x, const int64_t* nx,
                                     const double* y, const int64_t* ny, double* K, const int64_t* output_sizes,
                                     int64_t* status, const int64_t* host_call_record, double* D,
                                     const int64_t* ld_D, const int64_t* /*ncols_D*/, const int64_t* /*request*/) {
  TK_KValues(T, P, x, nx, y, ny, K, output_sizes, status, host_call_record);
  const int64_t ld = *ld_D;
  const double T_K = *T + 273.15;
  for (int64_t i = 0; i < *ny; ++i) {
    D[i] = K[i] * b_of(i) / (T_K * T_K);
    D[ld + i] = -K[i] / *P;
    for (int64_t j = 0; j < *nx; ++j) D[(2 + j) * ld + i] = K[i] * 0.4 * c_of(i, j);
    for (int64_t j = 0; j < *ny; ++j) D[(2 + *nx + j) * ld + i] = i == j ? -0.3 * K[i] : 0.0;
  }
}

extern "C" void TK_KValuesWater(const double* T, const double* P, const double* /*x*/, const int64_t* /*nx*/,
                                const double* /*y*/, const int64_t* /*ny*/, double* K_water, double* extra,
                                int64_t* /*status*/, const int64_t* /*host_call_record*/) {
  const double T_K = *T + 273.15;
  *K_water = std::exp(12.0 - 4600.0 / T_K) / *P;
  *extra = *K_water * 4600.0 / (T_K * T_K);
}

TEST(StandInKValues, PlatformDoesNotProvideThemYet) {
  void* platform = dlopen("libthermoplatform.so.0", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(platform, nullptr);
  EXPECT_EQ(dlsym(platform, "TK_KValuesWithDerivs"), nullptr)
      << "the platform has its K-values now: delete tests/stage/stand_in_kvalues_test.cpp";
  dlclose(platform);
}
