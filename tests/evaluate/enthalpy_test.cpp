/*
 * Checks the molar enthalpy procedures for liquid, vapour and water against sums worked out from
 * stored coefficients. Each test builds an Evaluation from the fixture and hands it to run() or an
 * expect_ helper, which packs the inputs, calls the entry point and inspects outputs, derivatives,
 * status and messages. Mixture values are weighted by amounts that need not sum to 1, so several
 * tests deal with the division by their sum and with a sum that is zero or tiny.
 */
#include <gtest/gtest.h>

#include "evaluate/evaluation_conformance.h"

namespace lp::testing {
namespace {

using datasets::Member;

constexpr char kLiquidAbsent[] = "pEnth_Mol_Liql-F-Liquid enthalpy data not present in data set";
constexpr char kVapourAbsent[] = "pEnth_Mol_Vapl-F-Vapor enthalpy data not present in data set";
constexpr char kWaterAbsent[] = "pEnth_Mol_Watl-F-Water enthalpy data not present in data set";

// Derivative columns follow the input order of the builders: with three components, liquid has T
// in column 1, the amounts in 2 to 4, the set number in 5 and the phase in 6.
class Enthalpy : public EvaluationTest {
 protected:
  // Values are listed with the last index fastest, so AHL holds three coefficient pairs for phase
  // 1 and then three for phase 2, starting at -275.0.
  void SetUp() override {
    EvaluationTest::SetUp();
    // AHL(u, i, 1..2) of two liquids and three components; AHV(i, 1..3); AHW(1..2).
    set_ = make_set({{Member::AHL,
                      {2, 3, 2},
                      {-280.0, 0.075, -240.0, 0.11, -200.0, 0.16, -275.0, 0.08, -230.0, 0.12, -190.0, 0.15}},
                     {Member::AHV, {3, 3}, {-240.0, 0.034, -0.2, -200.0, 0.05, -0.5, -150.0, 0.09, -1.1}},
                     {Member::AHW, {2}, {-285.8, 0.0754}}});
    kvalues_only_ = make_set({{Member::AKVL, {1, 3, 3}, std::vector<double>(9, 0.0)}});
  }
  Evaluation liquid(double T, std::vector<double> z, double set, int64_t u) const {
    return {"pEnth_Mol_Liq", LM55IF_GPPLEX, {real(T), vector(std::move(z)), dataset(set), integer(u)}, 1,
            false,           kLiquidAbsent};
  }
  Evaluation vapour(double T, double P, std::vector<double> z, double set) const {
    return {"pEnth_Mol_Vap", LM55IF_GPPVEX, {real(T), real(P), vector(std::move(z)), dataset(set)}, 1,
            false,           kVapourAbsent};
  }
  Evaluation water(double T, double set) const {
    return {"pEnth_Mol_Wat", LM55IF_GPPWEX, {real(T), dataset(set)}, 1, false, kWaterAbsent};
  }
  double set_ = 0, kvalues_only_ = 0;
};

TEST_F(Enthalpy, CompositionIsNormalisedBySum) {
  // Zero slopes leave 10 and 20 whatever T is. Amounts {2, 2} give 60 / 4 = 15, and the derivative
  // by an amount is (h_i - H) / sum: (10 - 15) / 4 = -1.25 and (20 - 15) / 4 = 1.25.
  const double flat = make_set({{Member::AHL, {1, 2, 2}, {10.0, 0.0, 20.0, 0.0}}});
  const Outcome o = run(liquid(50.0, {2.0, 2.0}, flat, 1), LP_MODE_VALUES_AND_DERIVATIVES);
  EXPECT_DOUBLE_EQ(o.values[0], 15.0);
  EXPECT_DOUBLE_EQ(derivative(o, 1, 1, 2), -1.25);
  EXPECT_DOUBLE_EQ(derivative(o, 1, 1, 3), 1.25);
  EXPECT_EQ(derivative(o, 1, 1, 1), 0.0);
  EXPECT_EQ(derivative(o, 1, 1, 4), 0.0);
  EXPECT_EQ(derivative(o, 1, 1, 5), 0.0);
}

TEST_F(Enthalpy, SecondLiquidUsesItsOwnCoefficients) {
  const Outcome first = run(liquid(60.0, {0.2, 0.3, 0.5}, set_, 1), LP_MODE_VALUES);
  const Outcome second = run(liquid(60.0, {0.2, 0.3, 0.5}, set_, 2), LP_MODE_VALUES);
  EXPECT_DOUBLE_EQ(first.values[0],
                   0.2 * (-280.0 + 0.075 * 60) + 0.3 * (-240.0 + 0.11 * 60) + 0.5 * (-200.0 + 0.16 * 60));
  EXPECT_DOUBLE_EQ(second.values[0],
                   0.2 * (-275.0 + 0.08 * 60) + 0.3 * (-230.0 + 0.12 * 60) + 0.5 * (-190.0 + 0.15 * 60));
}

TEST_F(Enthalpy, DerivativesMatchFiniteDifferences) {
  expect_consistent(liquid(60.0, {0.2, 0.3, 0.5}, set_, 1));
  // These amounts sum to 2.8. With a sum of 1, as in the line above, a lost factor 1 / sum in the
  // derivatives would go unnoticed.
  expect_consistent(liquid(60.0, {2.0, 0.7, 0.1}, set_, 2));
  expect_consistent(vapour(120.0, 3.0, {0.5, 1.5, 0.25}, set_));
  expect_consistent(water(45.0, set_));
}

TEST_F(Enthalpy, VapourDependsOnPressure) {
  const double a = run(vapour(120.0, 1.0, {1.0, 0.0, 0.0}, set_), LP_MODE_VALUES).values[0];
  const double b = run(vapour(120.0, 2.0, {1.0, 0.0, 0.0}, set_), LP_MODE_VALUES).values[0];
  // Pure component 1 changes by its third coefficient, -0.2, per unit of pressure. The tolerance
  // is absolute because subtracting two values near -236 leaves a rounding error that is large
  // beside the ULPs of 0.2.
  EXPECT_NEAR(b - a, -0.2, 1e-12);
}

TEST_F(Enthalpy, EmptyCompositionWritesNoValueAndZeroDerivatives) {
  // Two ways to a zero sum: amounts that are all 0, and no amounts at all, where n is 0 and the
  // composition has no derivative columns.
  for (const Evaluation& e : {liquid(60.0, {0.0, 0.0, 0.0}, set_, 1), vapour(60.0, 2.0, {0.0, 0.0, 0.0}, set_),
                              liquid(60.0, {}, set_, 1), vapour(60.0, 2.0, {}, set_)}) {
    SCOPED_TRACE(std::string(e.name) + " n " + std::to_string(e.inputs[e.inputs.size() - 2].values.size()));
    const Outcome o = run(e, LP_MODE_VALUES_AND_DERIVATIVES);
    // An empty composition is not a refusal: the status stays as the host set it and the output
    // keeps its old content. The derivatives must really be written, since a canary left in place
    // would not equal 0.
    EXPECT_EQ(o.status, kStatusIn);
    EXPECT_FALSE(o.outputs_written);
    EXPECT_TRUE(o.canaries_intact);
    for (double d : o.derivatives) EXPECT_EQ(d, 0.0);
  }
}

TEST_F(Enthalpy, SumOfExactlyTheThresholdGivesZeroButDerivatives) {
  const double flat = make_set({{Member::AHL, {1, 2, 2}, {10.0, 0.0, 20.0, 0.0}}});
  // At a sum of 1e-15 no value is written, yet the derivatives are computed, with H taken as 0:
  // (10 - 0) / 1e-15 in column 2. The true mean H = 10 would make that column 0.
  const Outcome o = run(liquid(50.0, {1e-15, 0.0}, flat, 1), LP_MODE_VALUES_AND_DERIVATIVES);
  EXPECT_FALSE(o.outputs_written);
  EXPECT_DOUBLE_EQ(derivative(o, 1, 1, 2), 10.0 / 1e-15);
  EXPECT_DOUBLE_EQ(derivative(o, 1, 1, 3), 20.0 / 1e-15);
}

TEST_F(Enthalpy, ModesOtherThanZeroThreeFourWriteNothing) {
  expect_idle_modes(liquid(60.0, {0.2, 0.3, 0.5}, set_, 1));
  expect_idle_modes(vapour(60.0, 2.0, {0.2, 0.3, 0.5}, set_));
  expect_idle_modes(water(60.0, set_));
}

TEST_F(Enthalpy, AbsentMembersBadNumbersAndIndicesAreRefused) {
  expect_bad_data_sets_refused(liquid(60.0, {0.2, 0.3, 0.5}, set_, 1), kvalues_only_);
  expect_bad_data_sets_refused(vapour(60.0, 2.0, {0.2, 0.3, 0.5}, set_), kvalues_only_);
  expect_bad_data_sets_refused(water(60.0, set_), kvalues_only_);
  expect_bad_phases_refused(liquid(60.0, {0.2, 0.3, 0.5}, set_, 1), 2);
  // The set stores three components, so a fourth amount has no coefficients.
  expect_refused(liquid(60.0, {0.2, 0.3, 0.5, 0.1}, set_, 1), "more components than stored");
  expect_refused(vapour(60.0, 2.0, {0.2, 0.3, 0.5, 0.1}, set_), "more components than stored");
  expect_prerequisites_checked(vapour(60.0, 2.0, {0.2, 0.3, 0.5}, set_));
}

TEST_F(Enthalpy, DirectExportsAgreeWithTheEntryPoints) {
  const double T = 60.0, P = 3.0, set = set_;
  // Must repeat the amounts given to the builders below; the entry point gets n from the input
  // sizes, the direct export through its own argument.
  const double z[] = {0.2, 0.3, 0.5};
  const int64_t u = 2, n = 3, reserved = 0;
  expect_direct_export_agrees(liquid(T, {0.2, 0.3, 0.5}, set, u),
                              [&](double* H, double* d, const int64_t* ld, const int64_t* mode, int64_t* status) {
                                GPPLEX(&T, z, &n, &set, &u, H, status, &reserved, d, ld, &reserved, mode);
                              });
  expect_direct_export_agrees(vapour(T, P, {0.2, 0.3, 0.5}, set),
                              [&](double* H, double* d, const int64_t* ld, const int64_t* mode, int64_t* status) {
                                GPPVEX(&T, &P, z, &n, &set, H, status, &reserved, d, ld, &reserved, mode);
                              });
  expect_direct_export_agrees(water(T, set),
                              [&](double* H, double* d, const int64_t* ld, const int64_t* mode, int64_t* status) {
                                GPPWEX(&T, &set, H, status, &reserved, d, ld, &reserved, mode);
                              });
}

// A temperature, pressure or composition element that is not a finite number is refused as the
// stage procedures refuse it, and nothing is written.
TEST_F(Enthalpy, NonFiniteInputsAreRefusedAndWriteNothing) {
  // T and three amounts, each replaced by NaN and both infinities in three modes, make 36 calls
  // for this line.
  expect_non_finite_inputs_refused(liquid(60.0, {0.2, 0.3, 0.5}, set_, 1));
  expect_non_finite_inputs_refused(vapour(60.0, 2.0, {0.2, 0.3, 0.5}, set_));
  expect_non_finite_inputs_refused(water(60.0, set_));
}

}  // namespace
}  // namespace lp::testing
