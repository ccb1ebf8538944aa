/*
 * Checks the molar entropy procedures for liquid, vapour and water. Expected values come from a +
 * b ln(T + Tc), with a further c ln P for vapour, and mixtures add -R x ln x for each normalised
 * amount x. Several tests aim at points where a logarithm has no finite value (a zero amount, zero
 * pressure, a temperature below absolute zero) and fix what the procedures use there. The
 * fixture's builders and the shared expect_ helpers cover derivatives, idle modes, refusals and
 * the direct exports.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "evaluate/evaluation_conformance.h"
#include "procif/unit_conversions.h"

namespace lp::testing {
namespace {

using datasets::Member;

constexpr char kLiquidAbsent[] = "pEntr_Mol_Liql-F-Liquid entropy data not present in data set";
constexpr char kVapourAbsent[] = "pEntr_Mol_Vapl-F-Vapor entropy data not present in data set";
constexpr char kWaterAbsent[] = "pEntr_Mol_Watl-F-Liquid entropy data not present in data set";
constexpr double Tc = 273.1499938964844;
// Multiplies the mixing term. Like Tc it needs these exact digits, because a rounded constant
// would miss the four-ULP comparisons below.
constexpr double R = 8.314330101013184;

class Entropy : public EvaluationTest {
 protected:
  void SetUp() override {
    EvaluationTest::SetUp();
    // ASL(i, 1..2), ASV(i, 1..3), ASW(1..2).
    set_ = make_set({{Member::ASL, {2, 2}, {-300.0, 75.0, -250.0, 90.0}},
                     {Member::ASV, {2, 3}, {-150.0, 33.0, -8.3, -120.0, 40.0, -8.3}},
                     {Member::ASW, {2}, {-360.0, 75.3}}});
    enthalpy_only_ = make_set({{Member::AHW, {2}, {1.0, 1.0}}});
  }
  Evaluation liquid(double T, std::vector<double> z, double set) const {
    return {"pEntr_Mol_Liq", LM55IF_GPPLSX, {real(T), vector(std::move(z)), dataset(set)}, 1, false, kLiquidAbsent};
  }
  Evaluation vapour(double T, double P, std::vector<double> z, double set) const {
    return {"pEntr_Mol_Vap", LM55IF_GPPVSX, {real(T), real(P), vector(std::move(z)), dataset(set)}, 1,
            false,           kVapourAbsent};
  }
  Evaluation water(double T, double set) const {
    return {"pEntr_Mol_Wat", LM55IF_GPPWSX, {real(T), dataset(set)}, 1, false, kWaterAbsent};
  }
  // Expected entropy of one pure component, without the mixing term. It holds for T + Tc > 0 only;
  // the test below absolute zero writes its expected values out instead.
  static double s_liquid(int i, double T) {
    return i == 1 ? -300.0 + 75.0 * std::log(T + Tc) : -250.0 + 90.0 * std::log(T + Tc);
  }
  double set_ = 0, enthalpy_only_ = 0;
};

TEST_F(Entropy, PureLiquidSkipsTheAbsentComponent) {
  const double T = 40.0;
  const Outcome o = run(liquid(T, {1.0, 0.0}, set_), LP_MODE_VALUES_AND_DERIVATIVES);
  EXPECT_DOUBLE_EQ(o.values[0], s_liquid(1, T));
  // Column 3 belongs to the component with amount 0. There -ln x is infinite, so the fixed
  // 46.05... takes its place and adds about 382.9 after multiplication by R. The sum of the
  // amounts is 1, so no further division shows.
  EXPECT_DOUBLE_EQ(derivative(o, 1, 1, 3), s_liquid(2, T) + 46.051700592041016 * R - o.values[0]);
  // Here x = 1 and ln x = 0, so the value equals s_liquid(1, T) and this derivative comes to 0.
  EXPECT_DOUBLE_EQ(derivative(o, 1, 1, 2), s_liquid(1, T) - o.values[0]);
  EXPECT_EQ(derivative(o, 1, 1, 4), 0.0);
}

TEST_F(Entropy, EqualAmountsAddTheEntropyOfMixing) {
  const double T = 40.0;
  const Outcome o = run(liquid(T, {1.0, 1.0}, set_), LP_MODE_VALUES);
  // With x = 0.5 twice, -R * 2 * 0.5 * ln 0.5 = R ln 2, about 5.76 above the mean of the pure
  // entropies.
  EXPECT_DOUBLE_EQ(o.values[0], 0.5 * (s_liquid(1, T) + s_liquid(2, T)) + R * std::log(2.0));
}

TEST_F(Entropy, AtOrBelowAbsoluteZeroTheLogIsZeroButTheSlopeDividesByTK) {
  // T_K is about -0.35. The value falls back to the constant -300 because the log counts as 0,
  // while the slope remains 75 / T_K, about -214. Value and slope disagree here, so this point
  // cannot go through expect_consistent.
  const double T = -273.5, T_K = T + Tc;
  const Outcome o = run(liquid(T, {1.0, 0.0}, set_), LP_MODE_VALUES_AND_DERIVATIVES);
  EXPECT_DOUBLE_EQ(o.values[0], -300.0);
  EXPECT_DOUBLE_EQ(derivative(o, 1, 1, 1), 75.0 / T_K);
  const Outcome w = run(water(T, set_), LP_MODE_VALUES_AND_DERIVATIVES);
  EXPECT_DOUBLE_EQ(w.values[0], -360.0);
  EXPECT_DOUBLE_EQ(derivative(w, 1, 1, 1), 75.3 / T_K);
}

TEST_F(Entropy, VapourAtZeroPressureUsesTheFloor) {
  const double T = 100.0;
  const Outcome o = run(vapour(T, 0.0, {1.0, 0.0}, set_), LP_MODE_VALUES_AND_DERIVATIVES);
  const double Pf = units::kPressureFloor_bar;
  // Component 1 is pure, so there is no mixing term. The floor replaces P = 0 both inside the
  // logarithm and in the divisor of the pressure derivative, which keeps both finite.
  EXPECT_DOUBLE_EQ(o.values[0], -150.0 + 33.0 * std::log(T + Tc) - 8.3 * std::log(Pf));
  EXPECT_DOUBLE_EQ(derivative(o, 1, 1, 2), -8.3 / Pf);
}

TEST_F(Entropy, DerivativesMatchFiniteDifferences) {
  expect_consistent(liquid(40.0, {0.3, 0.9}, set_));
  // The small amount tests the steep part of ln x. The difference step is 1e-5, so 1e-3 stays
  // positive on both sides; an amount below the step would turn negative.
  expect_consistent(liquid(40.0, {1.0, 1e-3}, set_));
  expect_consistent(vapour(120.0, 3.0, {2.0, 0.5}, set_));
  expect_consistent(water(40.0, set_));
}

TEST_F(Entropy, EmptyCompositionWritesNoValueAndZeroDerivatives) {
  for (const Evaluation& e : {liquid(40.0, {0.0, 0.0}, set_), vapour(40.0, 2.0, {0.0, 0.0}, set_)}) {
    SCOPED_TRACE(e.name);
    const Outcome o = run(e, LP_MODE_VALUES_AND_DERIVATIVES);
    // A zero sum counts as success without a result: the status is kept, the output is left alone
    // and the derivatives are set to 0.
    EXPECT_EQ(o.status, kStatusIn);
    EXPECT_FALSE(o.outputs_written);
    EXPECT_TRUE(o.canaries_intact);
    for (double d : o.derivatives) EXPECT_EQ(d, 0.0);
  }
}

TEST_F(Entropy, ModesOtherThanZeroThreeFourWriteNothing) {
  expect_idle_modes(liquid(40.0, {0.3, 0.9}, set_));
  expect_idle_modes(vapour(40.0, 2.0, {0.3, 0.9}, set_));
  expect_idle_modes(water(40.0, set_));
}

TEST_F(Entropy, AbsentMembersBadNumbersAndSizesAreRefused) {
  expect_bad_data_sets_refused(liquid(40.0, {0.3, 0.9}, set_), enthalpy_only_);
  expect_bad_data_sets_refused(vapour(40.0, 2.0, {0.3, 0.9}, set_), enthalpy_only_);
  expect_bad_data_sets_refused(water(40.0, set_), enthalpy_only_);
  // ASL and ASV hold two components here, so a third amount must be refused, not read past the
  // stored coefficients.
  expect_refused(liquid(40.0, {0.3, 0.9, 0.1}, set_), "more components than stored");
  expect_refused(vapour(40.0, 2.0, {0.3, 0.9, 0.1}, set_), "more components than stored");
  expect_prerequisites_checked(water(40.0, set_));
}

TEST_F(Entropy, DirectExportsAgreeWithTheEntryPoints) {
  const double T = 40.0, P = 3.0, set = set_;
  // Same amounts as in the builders below, left unnormalised (their sum is 1.2), so both routes
  // have to divide by the sum.
  const double z[] = {0.3, 0.9};
  const int64_t n = 2, reserved = 0;
  expect_direct_export_agrees(liquid(T, {0.3, 0.9}, set),
                              [&](double* s, double* d, const int64_t* ld, const int64_t* mode, int64_t* status) {
                                GPPLSX(&T, z, &n, &set, s, status, &reserved, d, ld, &reserved, mode);
                              });
  expect_direct_export_agrees(vapour(T, P, {0.3, 0.9}, set),
                              [&](double* s, double* d, const int64_t* ld, const int64_t* mode, int64_t* status) {
                                GPPVSX(&T, &P, z, &n, &set, s, status, &reserved, d, ld, &reserved, mode);
                              });
  expect_direct_export_agrees(water(T, set),
                              [&](double* s, double* d, const int64_t* ld, const int64_t* mode, int64_t* status) {
                                GPPWSX(&T, &set, s, status, &reserved, d, ld, &reserved, mode);
                              });
}

// A temperature, pressure or composition element that is not a finite number is refused as the
// stage procedures refuse it, and nothing is written.
TEST_F(Entropy, NonFiniteInputsAreRefusedAndWriteNothing) {
  // The set is valid and filled, so the one message expected is the one about non-finite numbers,
  // not the absent-data text.
  expect_non_finite_inputs_refused(liquid(40.0, {0.3, 0.7}, set_));
  expect_non_finite_inputs_refused(vapour(40.0, 2.0, {0.3, 0.7}, set_));
  expect_non_finite_inputs_refused(water(40.0, set_));
}

}  // namespace
}  // namespace lp::testing
