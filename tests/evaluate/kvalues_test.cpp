/*
 * Checks the four K-value evaluations, pKValues, pKValues_Wat, pKllValues and pKlwValues, against
 * closed formulas and against their refusal rules. The fixture stores one data set holding the
 * coefficients of all four and one holding none of them, and its small builders turn a state and a
 * set number into an Evaluation. Tests pass that to the shared conformance helpers or run it and
 * compare the outcome with k_model or a linear formula. Two tests call the exported functions
 * directly, where raw pointers, leading dimension and status matter.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "evaluate/evaluation_conformance.h"
#include "procif/unit_conversions.h"

namespace lp::testing {
namespace {

using datasets::Member;

// Expected message when the set lacks the member an evaluation reads; each builder below attaches
// its own to the Evaluation.
constexpr char kVleAbsent[] = "pKValuesl-F-VLE K value data not present in data set";
constexpr char kWaterAbsent[] = "pKValues_Watl-F-VLE K value data not present in data set";
constexpr char kLleAbsent[] = "pKllValuesl-F-LLE K value data not present in data set";
constexpr char kLweAbsent[] = "pKlwValuesl-F-LWE K value data not present in data set";
// Offset from Celsius to kelvin: 273.15 rounded to single precision. Using 273.15 itself would
// shift T_K by about 6e-6 K, enough to break the EXPECT_DOUBLE_EQ comparisons.
constexpr double Tc = 273.1499938964844;

// AKVL(u, i, 1..3) of a three-phase set of three components: phase 2 differs from phase 1.
const std::vector<double> kAkvl = {
    10.0, -3000.0, 0.001, 8.0, -2500.0, 0.002, 12.0, -4200.0, -0.003,  // u = 1
    9.0,  -2800.0, 0.004, 7.5, -2000.0, 0.0,   11.0, -3900.0, 0.001,   // u = 2
};

// Reference for the vapour-liquid and water K-values, with T in Celsius and P in bar. Both clamps
// come first, and the floored pressure serves in the exponent as well as the divisor, so P = 0
// still gives a finite quotient.
double k_model(const double* a, double T, double P) {
  const double T_K = std::max(T + Tc, 1.0);
  const double Pf = std::max(P, units::kPressureFloor_bar);
  return std::exp(a[0] + a[1] / T_K + a[2] * Pf) / Pf;
}

class KValues : public EvaluationTest {
 protected:
  void SetUp() override {
    // The base fixture is set up before any set is made. AKVL has the shape phases, components,
    // coefficients with the last index running fastest; AKLL holds an intercept and a slope per
    // component.
    EvaluationTest::SetUp();
    set_ = make_set({{Member::AKVL, {2, 3, 3}, kAkvl},
                     {Member::AKVW, {3}, {11.5, -4700.0, 0.0005}},
                     {Member::AKLL, {3, 2}, {0.5, 0.01, 2.0, -0.02, 1.5, 0.003}},
                     {Member::AKLW, {2}, {0.002, 1e-5}}});
    // Carries none of the four K members, so it is a valid set that every evaluation here has to
    // refuse as lacking its data.
    liquid_only_ = make_set({{Member::AHL, {1, 3, 2}, std::vector<double>(6, 1.0)},
                             {Member::AVL, {1, 2}, {0.001, 1e-6}},
                             {Member::MW, {3}, {18.0, 44.0, 28.0}}});
  }
  // n is the number of components asked for and may differ from the three stored; the size tests
  // rely on that.
  Evaluation vle(double T, double P, double set, int64_t u, int64_t n = 3) const {
    return {"pKValues", LM55IF_GPP0KX, {real(T), real(P), dataset(set), integer(u)}, n, true, kVleAbsent};
  }
  Evaluation water(double T, double P, double set) const {
    return {"pKValues_Wat", LM55IF_GPP0KW, {real(T), real(P), dataset(set)}, 1, false, kWaterAbsent};
  }
  Evaluation lle(double T, double set, int64_t n = 3) const {
    return {"pKllValues", LM55IF_GPPKLL, {real(T), dataset(set)}, n, true, kLleAbsent};
  }
  Evaluation lwe(double T, double set) const {
    return {"pKlwValues", LM55IF_GPPKLW, {real(T), dataset(set)}, 1, false, kLweAbsent};
  }
  double set_ = 0, liquid_only_ = 0;
};

TEST_F(KValues, ValuesFollowTheModels) {
  for (int64_t u : {1, 2}) {
    const Outcome o = run(vle(80.0, 2.0, set_, u), LP_MODE_VALUES_AND_DERIVATIVES);
    ASSERT_EQ(o.status, kStatusIn);
    // Nine numbers per phase and three per component: u = 2, i = 1 starts at element 12, the row
    // 7.5, -2000.0, 0.0.
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(o.values[i], k_model(&kAkvl[(u - 1) * 9 + i * 3], 80.0, 2.0));
  }
  const double akvw[] = {11.5, -4700.0, 0.0005};
  EXPECT_DOUBLE_EQ(run(water(120.0, 1.5, set_), LP_MODE_VALUES).values[0], k_model(akvw, 120.0, 1.5));
  const Outcome kll = run(lle(40.0, set_), LP_MODE_VALUES);
  // The liquid-liquid models are linear in Celsius, with no kelvin offset: 0.5 + 0.01 * 40 = 0.9
  // for the first component.
  EXPECT_DOUBLE_EQ(kll.values[0], 0.5 + 0.01 * 40.0);
  EXPECT_DOUBLE_EQ(kll.values[1], 2.0 - 0.02 * 40.0);
  EXPECT_DOUBLE_EQ(kll.values[2], 1.5 + 0.003 * 40.0);
  EXPECT_DOUBLE_EQ(run(lwe(40.0, set_), LP_MODE_VALUES).values[0], 0.002 + 1e-5 * 40.0);
}

TEST_F(KValues, DerivativesMatchFiniteDifferences) {
  for (int64_t u : {1, 2}) expect_consistent(vle(80.0, 2.0, set_, u));
  // A cold state below one bar, yet at about 223 K and 0.3 bar still clear of both clamps, where
  // finite differences would not match the formula's slope.
  expect_consistent(vle(-50.0, 0.3, set_, 2));
  expect_consistent(water(120.0, 1.5, set_));
  expect_consistent(lle(40.0, set_));
  expect_consistent(lwe(40.0, set_));
}

TEST_F(KValues, ClampsAndTheirDerivatives) {
  // P = 0 uses the floor 1e-10 bar; dK/dP = K·(a3 - 1/P').
  const Outcome p0 = run(vle(80.0, 0.0, set_, 1, 1), LP_MODE_VALUES_AND_DERIVATIVES);
  const double Pf = units::kPressureFloor_bar;
  EXPECT_DOUBLE_EQ(p0.values[0], k_model(&kAkvl[0], 80.0, Pf));
  // The slope is that of the formula at the floor, not the zero slope of a clamped pressure.
  // Column 2 is the pressure derivative.
  EXPECT_DOUBLE_EQ(derivative(p0, 1, 1, 2), p0.values[0] * (0.001 - 1.0 / Pf));
  // T = -300 C: T_K is 1 K; the derivative is that of the formula at 1 K.
  const double mild = make_set({{Member::AKVL, {1, 1, 3}, {1.0, -2.0, 0.1}}});
  const Outcome cold = run(vle(-300.0, 1.0, mild, 1, 1), LP_MODE_VALUES_AND_DERIVATIVES);
  EXPECT_DOUBLE_EQ(cold.values[0], std::exp(1.0 - 2.0 + 0.1));
  // dK/dT is K * (-B / T_K^2), here K * 2 / 1. The mild B matters: with -3000 at 1 K the
  // exponential would underflow to zero and the check would prove nothing.
  EXPECT_DOUBLE_EQ(derivative(cold, 1, 1, 1), 2.0 * cold.values[0]);
  EXPECT_DOUBLE_EQ(derivative(cold, 1, 1, 2), cold.values[0] * (0.1 - 1.0));
}

TEST_F(KValues, FewerComponentsThanStoredAndNone) {
  const Outcome two = run(vle(80.0, 2.0, set_, 1, 2), LP_MODE_VALUES_AND_DERIVATIVES);
  EXPECT_EQ(two.status, kStatusIn);
  EXPECT_TRUE(two.canaries_intact);
  EXPECT_DOUBLE_EQ(two.values[1], k_model(&kAkvl[3], 80.0, 2.0));
  // A count of zero is a valid call: it succeeds and leaves the guard values alone.
  const Outcome none = run(vle(80.0, 2.0, set_, 1, 0), LP_MODE_VALUES_AND_DERIVATIVES);
  EXPECT_EQ(none.status, kStatusIn);
  EXPECT_TRUE(none.canaries_intact);
}

TEST_F(KValues, NegatedDataSetNumberNamesTheSameSet) {
  const Outcome plain = run(vle(80.0, 2.0, set_, 1), LP_MODE_VALUES_AND_DERIVATIVES);
  EXPECT_EQ(run(vle(80.0, 2.0, -set_, 1), LP_MODE_VALUES_AND_DERIVATIVES).values, plain.values);
  // The fraction is dropped when the number is looked up, so set_ + 0.4 finds the same set;
  // results are compared for exact equality.
  EXPECT_EQ(run(vle(80.0, 2.0, set_ + 0.4, 1), LP_MODE_VALUES_AND_DERIVATIVES).values, plain.values);
}

TEST_F(KValues, ModesOtherThanZeroThreeFourWriteNothing) {
  expect_idle_modes(vle(80.0, 2.0, set_, 1));
  expect_idle_modes(water(80.0, 2.0, set_));
  expect_idle_modes(lle(80.0, set_));
  expect_idle_modes(lwe(80.0, set_));
}

TEST_F(KValues, AbsentMembersBadNumbersAndIndicesAreRefused) {
  expect_bad_data_sets_refused(vle(80.0, 2.0, set_, 1), liquid_only_);
  expect_bad_data_sets_refused(water(80.0, 2.0, set_), liquid_only_);
  expect_bad_data_sets_refused(lle(80.0, set_), liquid_only_);
  expect_bad_data_sets_refused(lwe(80.0, set_), liquid_only_);
  expect_bad_phases_refused(vle(80.0, 2.0, set_, 1), 2);
  // Component 4 of phase 1 would land on the first row of phase 2, giving a plausible but wrong K,
  // so the count must be checked against the stored shape.
  expect_refused(vle(80.0, 2.0, set_, 1, 4), "more components than stored");
  expect_refused(lle(80.0, set_, 4), "more components than stored");
  // A two-phase set holds only phase 1.
  const double two_phase = make_set({{Member::AKVL, {1, 3, 3}, std::vector<double>(9, 0.0)}});
  // The coefficients are all zero, which is legal, so the phase index is the only reason for
  // refusal.
  expect_refused(vle(80.0, 2.0, two_phase, 2), "phase 2 of a two-phase set");
  // A member written with fewer coefficients than its model reads lies outside the data model.
  const double short_rows =
      make_set({{Member::AKVW, {2}, {1.0, 2.0}}, {Member::AKVL, {1, 3, 2}, std::vector<double>(6, 0.0)}});
  expect_refused(water(80.0, 2.0, short_rows), "AKVW with two coefficients");
  // With rows two wide, a third coefficient would be read from the next component, or past the
  // member's end for the last one.
  expect_refused(vle(80.0, 2.0, short_rows, 1), "AKVL with two coefficients");
}

TEST_F(KValues, PrerequisitesAreChecked) {
  expect_prerequisites_checked(vle(80.0, 2.0, set_, 1));
  expect_prerequisites_checked(lwe(80.0, set_));
}

TEST_F(KValues, DirectExportsAgreeWithTheEntryPoints) {
  const double T = 80.0, P = 2.0, set = set_;
  const int64_t u = 2, n = 3, reserved = 0;
  expect_direct_export_agrees(vle(T, P, set, u),
                              [&](double* K, double* d, const int64_t* ld, const int64_t* mode, int64_t* status) {
                                // The outputs K and d are separate arrays, and the count n follows
                                // K. The water and LWE exports yield a single value and take no
                                // count.
                                GPP0KX(&T, &P, &set, &u, K, &n, status, &reserved, d, ld, &reserved, mode);
                              });
  expect_direct_export_agrees(water(T, P, set),
                              [&](double* K, double* d, const int64_t* ld, const int64_t* mode, int64_t* status) {
                                GPP0KW(&T, &P, &set, K, status, &reserved, d, ld, &reserved, mode);
                              });
  expect_direct_export_agrees(lle(T, set),
                              [&](double* K, double* d, const int64_t* ld, const int64_t* mode, int64_t* status) {
                                GPPKLL(&T, &set, K, &n, status, &reserved, d, ld, &reserved, mode);
                              });
  expect_direct_export_agrees(lwe(T, set),
                              [&](double* K, double* d, const int64_t* ld, const int64_t* mode, int64_t* status) {
                                GPPKLW(&T, &set, K, status, &reserved, d, ld, &reserved, mode);
                              });
}

// A leading dimension below the row count would make the columns overlap: the call is refused.
TEST_F(KValues, DerivativeArrayTooShortIsRefused) {
  const double T = 80.0, P = 2.0, set = set_;
  const int64_t u = 1, n = 3, reserved = 0, short_ld = 2;
  double K[3] = {kCanary, kCanary, kCanary};
  // Three rows by four columns, one column for each of T, P, set and u.
  double d[12];
  std::fill(std::begin(d), std::end(d), kCanary);
  // In the combined mode K must stay untouched too, so the array check has to come before any
  // value is written.
  for (int64_t mode : {LP_MODE_DERIVATIVES, LP_MODE_VALUES_AND_DERIVATIVES}) {
    int64_t status = kStatusIn;
    // Cleared on each pass so that exactly one message can be demanded below.
    captured_messages().clear();
    GPP0KX(&T, &P, &set, &u, K, &n, &status, &reserved, d, &short_ld, &reserved, &mode);
    EXPECT_EQ(status, LP_STATUS_FAILED);
    for (double v : d) EXPECT_EQ(v, kCanary);
    for (double v : K) EXPECT_EQ(v, kCanary);
    ASSERT_EQ(captured_messages().messages.size(), 1u);
    EXPECT_EQ(captured_messages().messages[0].text(),
              "pKValues-F-derivative array missing or its leading dimension 2 below 3 rows");
    // The failed call overwrote the status, so it is reset. This call has a valid leading
    // dimension, leaving the null array as the sole cause.
    status = kStatusIn;
    GPP0KX(&T, &P, &set, &u, K, &n, &status, &reserved, nullptr, &n, &reserved, &mode);
    EXPECT_EQ(status, LP_STATUS_FAILED) << "no derivative array";
  }
  // Values only: the derivative array is not used.
  const int64_t values_only = 0;
  int64_t status = kStatusIn;
  // The missing array and the short leading dimension are both harmless in mode 0, and a
  // successful call leaves the status as it was on entry.
  GPP0KX(&T, &P, &set, &u, K, &n, &status, &reserved, nullptr, &short_ld, &reserved, &values_only);
  EXPECT_EQ(status, kStatusIn);
  EXPECT_DOUBLE_EQ(K[2], k_model(&kAkvl[6], T, P));
}

// A temperature, pressure or composition element that is not a finite number is refused as the
// stage procedures refuse it, and nothing is written.
TEST_F(KValues, NonFiniteInputsAreRefusedAndWriteNothing) {
  expect_non_finite_inputs_refused(vle(80.0, 2.0, set_, 1));
  expect_non_finite_inputs_refused(water(80.0, 2.0, set_));
  // The two liquid-liquid evaluations take no pressure, so temperature is their only real input
  // besides the set number.
  expect_non_finite_inputs_refused(lle(80.0, set_));
  expect_non_finite_inputs_refused(lwe(80.0, set_));
}

}  // namespace
}  // namespace lp::testing
