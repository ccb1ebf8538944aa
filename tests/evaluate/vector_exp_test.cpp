// The vector exp and the K-value loop built on it, against the scalar formulas: the largest
// difference in units in the last place over a table of arguments stays within a bound. (Where
// the lanes take the scalar exp, off x86-64, the exp differs by nothing and the K-values by at
// most an ulp.)
#include "evaluate/vector_exp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <cstdint>
#include <cstring>
#include <vector>

#include "evaluate/evaluation_conformance.h"
#include "procif/local_models.h"
#include "procif/unit_conversions.h"

namespace lp::testing {
namespace {

// With AVX2 and FMA the lanes take the module's own exp: measured at most 1 ulp from the scalar
// exp over these tables (and over 6 million random arguments in [-745, 710]), the K-values, which
// multiply by 1/P instead of dividing, at most 2 ulp from exp(A + B/T_K + C*P) / P. Without them
// the lanes take the C library's 2-lane vector exp, for which it states 4 ulp (measured 3, and 4
// for the K-values); the bounds hold for both.
constexpr int64_t kExpUlpBound = 4;
constexpr int64_t kKValueUlpBound = 5;

// Distance in units in the last place between two finite doubles.
int64_t ulps(double a, double b) {
  auto ordered = [](double x) {
    int64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits < 0 ? INT64_MIN - bits : bits;
  };
  const int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

TEST(VectorExp, WithinTheBoundOfTheScalarExpOverATable) {
  // Every count from 1 to 9 (whole vectors and remainders), then one long table.
  int64_t largest = 0;
  for (int64_t n = 1; n <= 9; ++n) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int64_t i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = -3.0 + 0.77 * static_cast<double>(i);
    const std::vector<double> arguments = x;
    evaluate::exp_in_place(x.data(), n);
    for (int64_t i = 0; i < n; ++i)
      largest = std::max(largest, ulps(x[static_cast<std::size_t>(i)], std::exp(arguments[static_cast<std::size_t>(i)])));
  }
  std::vector<double> table;
  for (double x = -708.0; x <= 709.0; x += 0.0137) table.push_back(x);
  for (double x = -1.0; x <= 1.0; x += 1.0 / 1024.0 + 1e-9) table.push_back(x);
  // Zeros, tiny arguments, and both sides of the bounds of the exp's own range (705) and of the
  // normal and finite results, where lanes go to the scalar exp.
  for (double x : {0.0, -0.0, 1e-300, -1e-300, 5e-324, 704.99, 705.0, 705.01, -705.01, 709.78, -708.4, -745.1})
    table.push_back(x);
  std::vector<double> y = table;
  evaluate::exp_in_place(y.data(), static_cast<int64_t>(y.size()));
  for (std::size_t i = 0; i < table.size(); ++i) {
    const int64_t d = ulps(y[i], std::exp(table[i]));
    EXPECT_LE(d, kExpUlpBound) << "exp(" << table[i] << ")";
    largest = std::max(largest, d);
  }
  EXPECT_LE(largest, kExpUlpBound);
  RecordProperty("largest_ulps", static_cast<int>(largest));
}

class VectorKValues : public EvaluationTest {};

// pKValues over 37 components (passes of whole and partial vectors) and a grid of states,
// coefficients across the fit's ranges (B from -1e5 to -100 K, C up to 1 per bar).
TEST_F(VectorKValues, WithinTheBoundOfTheScalarFormula) {
  constexpr int64_t n = 37;
  std::vector<double> akvl;
  for (int64_t i = 0; i < n; ++i) {
    const double f = static_cast<double>(i) / static_cast<double>(n - 1);
    akvl.insert(akvl.end(), {-15.0 + 35.0 * f, -100.0 - 2.0e4 * f * f, -0.5 + 1.5 * f * (1.0 - f)});
  }
  const double set = make_set({{datasets::Member::AKVL, {1, n, 3}, akvl}});
  int64_t largest = 0;
  for (double T : {-60.0, 25.0, 137.3, 420.0})
    for (double P : {0.013, 1.0, 17.5, 150.0}) {
      std::vector<double> K(n);
      const int64_t u = 1, mode = LP_MODE_VALUES, ld = n;
      int64_t status = LP_STATUS_OK;
      GPP0KX(&T, &P, &set, &u, K.data(), &n, &status, nullptr, nullptr, &ld, nullptr, &mode);
      ASSERT_EQ(status, LP_STATUS_OK);
      const double T_K = T + 273.1499938964844;
      for (int64_t i = 0; i < n; ++i) {
        const double* a = &akvl[static_cast<std::size_t>(3 * i)];
        const double reference = std::exp(a[0] + a[1] / T_K + a[2] * P) / P;
        const int64_t d = ulps(K[static_cast<std::size_t>(i)], reference);
        EXPECT_LE(d, kKValueUlpBound) << "component " << i + 1 << " at T " << T << ", P " << P;
        largest = std::max(largest, d);
      }
    }
  RecordProperty("largest_ulps", static_cast<int>(largest));
}

// Every count from 1 to 9 (one shorter block, whole blocks, a last block overlapping the one
// before), with the coefficients side by side (3 columns, as the fits store them) and in a wider
// member (4 columns, read lane by lane), in call mode 4. Exponents beyond the vector exp's own
// range (large and small), which the scalar exp answers, sit at components 2 and 5 together, and
// alone at every position of every count (the first lane of a block included). Each K within the
// bound of the scalar formula; each derivative row exactly the model's slopes of the K written,
// the zero columns 0; nothing written outside the n rows.
TEST_F(VectorKValues, EveryCountAndLayoutAgreesWithTheScalarFormula) {
  constexpr double T = 137.3, P = 3.5;
  const models::KState s = models::k_state(T + 273.1499938964844, P);
  int64_t largest = 0;
  // The first coefficient of component i: out of range where `out` says (0: none).
  auto check = [&](int64_t n, int64_t columns, const std::function<double(int64_t)>& out, const std::string& what) {
    std::vector<double> akvl;
    for (int64_t i = 1; i <= n; ++i) {
      const double f = static_cast<double>(i) / 9.0;
      const double a0 = out(i) != 0.0 ? out(i) : -6.0 + 20.0 * f;
      akvl.insert(akvl.end(), {a0, -400.0 - 9000.0 * f, 0.02 - 0.05 * f});
      if (columns == 4) akvl.push_back(99.0);  // not a coefficient of the model
    }
    datasets::reset_store();
    const double set = make_set({{datasets::Member::AKVL, {1, n, columns}, akvl}});
    const Outcome o = run({"pKValues", LM55IF_GPP0KX, {real(T), real(P), dataset(set), integer(1)}, n, true, ""}, LP_MODE_VALUES_AND_DERIVATIVES);
    ASSERT_EQ(o.status, kStatusIn) << what;
    EXPECT_TRUE(o.canaries_intact) << what;
    for (int64_t i = 1; i <= n; ++i) {
      const double* a = &akvl[static_cast<std::size_t>((i - 1) * columns)];
      const double K = o.values[static_cast<std::size_t>(i - 1)];
      const int64_t d = ulps(K, std::exp(a[0] + a[1] / s.T_K + a[2] * P) / P);
      EXPECT_LE(d, kKValueUlpBound) << "component " << i << ", " << what;
      largest = std::max(largest, d);
      EXPECT_EQ(derivative(o, n, i, 1), models::k_slope_T(a[1], K, s)) << "component " << i << ", " << what;
      EXPECT_EQ(derivative(o, n, i, 2), models::k_slope_P(a[2], K, s)) << "component " << i << ", " << what;
      EXPECT_EQ(derivative(o, n, i, 3), 0.0);
      EXPECT_EQ(derivative(o, n, i, 4), 0.0);
    }
  };
  for (int64_t columns : {3, 4})
    for (int64_t n = 1; n <= 9; ++n) {
      const std::string layout = std::to_string(n) + " components, " + std::to_string(columns) + " columns";
      check(n, columns, [](int64_t i) { return i == 2 ? 712.0 : i == 5 ? -707.0 : 0.0; }, layout);
      for (double exponent : {-707.0, 712.0})
        for (int64_t lone = 1; lone <= n; ++lone)
          check(n, columns, [&](int64_t i) { return i == lone ? exponent : 0.0; },
                layout + ", " + std::to_string(exponent) + " alone at " + std::to_string(lone));
    }
  RecordProperty("largest_ulps", static_cast<int>(largest));
}

}  // namespace
}  // namespace lp::testing
