/*
 * Checks the liquid, water and vapour density procedures and the molar weight procedure against
 * numbers worked out from small coefficient sets. The fixture stores the sets and keeps their
 * numbers, its builders turn arguments into an Evaluation, and run() or an expect_ helper sends
 * that through the entry point and inspects the result. The first tests fix the formulas, the
 * floors and the handling of fractions that do not sum to 1; the others cover derivatives, idle
 * call modes, refusals and the direct exports.
 */
#include <gtest/gtest.h>

#include "evaluate/evaluation_conformance.h"
#include "procif/unit_conversions.h"

namespace lp::testing {
namespace {

using datasets::Member;

constexpr char kLiquidAbsent[] = "pDens_Mass_Liql-F-Liquid density data not present in data set";
constexpr char kWaterAbsent[] = "pDens_Mass_Watl-F-Liquid density data not present in data set";
constexpr char kVapourAbsent[] = "pDens_mole_vapl-F-Vapor density data not present in data set";
constexpr char kMolarWeightAbsent[] = "pMolweightl-F-Molar weight data not present in data set";
// Added to T to give the divisor of the vapour formula. The digits matter: 273.15 would shift the
// expected density at 100 C by about 1.6e-8 of its value, far beyond the four ULPs that
// EXPECT_DOUBLE_EQ allows.
constexpr double Tc = 273.1499938964844;

// The input order in each builder fixes the derivative columns: molar_weight({0.5, 0.3}, set_) has
// the fractions in columns 1 and 2 and the data-set number in 3.
class Density : public EvaluationTest {
 protected:
  void SetUp() override {
    // Goes first because the base SetUp empties the store; sets made before it would be lost.
    EvaluationTest::SetUp();
    // AVL(u, 1..2): phase 1 an organic liquid, phase 2 free water; AVV(1..3); MW(1..2).
    set_ = make_set({{Member::AVL, {2, 2}, {0.0012, 1.5e-6, 0.001, 4e-7}},
                     {Member::AVV, {3}, {0.0831, 1e-6, -0.0004}},
                     {Member::MW, {2}, {18.0, 44.0}}});
    // One liquid with zero slope: its density is 1 / 0.001 = 1000 whatever T is, and it has no
    // phase 2, which the refusal tests rely on.
    one_liquid_ =
        make_set({{Member::AVL, {1, 2}, {0.001, 0.0}}, {Member::AKVL, {1, 2, 3}, std::vector<double>(6, 0.0)}});
  }
  Evaluation liquid(double T, double set, int64_t u) const {
    return {"pDens_Mass_Liq", LM55IF_GPPLDX, {real(T), dataset(set), integer(u)}, 1, false, kLiquidAbsent};
  }
  Evaluation water(double T, double set) const {
    return {"pDens_Mass_Wat", LM55IF_GPPWDX, {real(T), dataset(set)}, 1, false, kWaterAbsent};
  }
  Evaluation vapour(double T, double P, double set) const {
    return {"pDens_mole_vap", LM55IF_GPPVMX, {real(T), real(P), dataset(set)}, 1, false, kVapourAbsent};
  }
  Evaluation molar_weight(std::vector<double> z, double set) const {
    return {"pMolweight", LM55IF_GPP0WX, {vector(std::move(z)), dataset(set)}, 1, false, kMolarWeightAbsent};
  }
  double set_ = 0, one_liquid_ = 0;
};

TEST_F(Density, LiquidValues) {
  const Outcome flat = run(liquid(25.0, one_liquid_, 1), LP_MODE_VALUES_AND_DERIVATIVES);
  EXPECT_DOUBLE_EQ(flat.values[0], 1000.0);
  EXPECT_EQ(derivative(flat, 1, 1, 1), 0.0);
  EXPECT_DOUBLE_EQ(run(liquid(50.0, set_, 2), LP_MODE_VALUES).values[0], 1.0 / (0.001 + 4e-7 * 50.0));
  // The water procedure takes no phase index and must agree with phase 2 of AVL: 1 / 0.00102,
  // about 980.4.
  EXPECT_DOUBLE_EQ(run(water(50.0, set_), LP_MODE_VALUES).values[0], 1.0 / (0.001 + 4e-7 * 50.0));
}

TEST_F(Density, LiquidFloorAppliesToTheValueOnly) {
  const double thin = make_set({{Member::AVL, {1, 2}, {1.5, 0.01}}});  // rho = 0.5 at 50 C
  const Outcome o = run(liquid(50.0, thin, 1), LP_MODE_VALUES_AND_DERIVATIVES);
  // The specific volume is 1.5 + 0.01 * 50 = 2, so the density 0.5 is lifted to 1. The slope still
  // follows the unfloored density, -0.01 * 0.5 * 0.5 = -0.0025, where a clamped value would
  // suggest 0.
  EXPECT_EQ(o.values[0], 1.0);
  EXPECT_DOUBLE_EQ(derivative(o, 1, 1, 1), -0.01 * 0.25);
}

TEST_F(Density, VapourValuesAndPressureFloor) {
  const double T = 100.0, P = 5.0;
  const double t = 0.0831 + 1e-6 * T - 0.0004 * P;
  EXPECT_DOUBLE_EQ(run(vapour(T, P, set_), LP_MODE_VALUES).values[0], P / (T + Tc) / t);
  const Outcome zero = run(vapour(T, 0.0, set_), LP_MODE_VALUES_AND_DERIVATIVES);
  EXPECT_EQ(zero.values[0], 1e-10) << "raised to the output floor";
  // The derivative by pressure (column 2) is the quotient rule evaluated at the pressure floor
  // instead of at P = 0, so it stays nonzero although the value sits on its own floor.
  const double Pf = units::kPressureFloor_bar;
  const double t0 = 0.0831 + 1e-6 * T - 0.0004 * Pf;
  EXPECT_DOUBLE_EQ(derivative(zero, 1, 1, 2), (1.0 / t0 - (-0.0004) * Pf / (t0 * t0)) / (T + Tc));
}

TEST_F(Density, MolarWeightWithMissingAndExcessFractions) {
  // The fractions sum to 0.8 and the missing 0.2 counts at 75: 9 + 13.2 + 15 = 37.2. Raising a
  // fraction displaces that filler, hence 18 - 75 = -57 and 44 - 75 = -31.
  const Outcome missing = run(molar_weight({0.5, 0.3}, set_), LP_MODE_VALUES_AND_DERIVATIVES);
  EXPECT_DOUBLE_EQ(missing.values[0], 37.2);
  EXPECT_DOUBLE_EQ(derivative(missing, 1, 1, 1), -57.0);
  EXPECT_DOUBLE_EQ(derivative(missing, 1, 1, 2), -31.0);
  EXPECT_EQ(derivative(missing, 1, 1, 3), 0.0);
  // A sum of 1.2 leaves nothing missing, so the filler drops out: 12.6 + 22 = 34.6, with the plain
  // weights as derivatives.
  const Outcome excess = run(molar_weight({0.7, 0.5}, set_), LP_MODE_VALUES_AND_DERIVATIVES);
  EXPECT_DOUBLE_EQ(excess.values[0], 0.7 * 18.0 + 0.5 * 44.0);
  EXPECT_EQ(derivative(excess, 1, 1, 1), 18.0);
  EXPECT_EQ(derivative(excess, 1, 1, 2), 44.0);
  EXPECT_DOUBLE_EQ(run(molar_weight({0.0, 0.0}, set_), LP_MODE_VALUES).values[0], 75.0) << "written whatever the sum";
}

TEST_F(Density, DerivativesMatchFiniteDifferences) {
  expect_consistent(liquid(50.0, set_, 1));
  expect_consistent(liquid(50.0, set_, 2));
  expect_consistent(water(80.0, set_));
  expect_consistent(vapour(100.0, 5.0, set_));
  // One composition on each side of a sum of 1, where the filler switches off. At exactly 1 a
  // central difference would straddle the kink and match neither slope.
  expect_consistent(molar_weight({0.5, 0.3}, set_));
  expect_consistent(molar_weight({0.7, 0.5}, set_));
}

TEST_F(Density, ModesOtherThanZeroThreeFourWriteNothing) {
  expect_idle_modes(liquid(50.0, set_, 1));
  expect_idle_modes(water(50.0, set_));
  expect_idle_modes(vapour(50.0, 2.0, set_));
  expect_idle_modes(molar_weight({0.5, 0.3}, set_));
}

TEST_F(Density, AbsentMembersBadNumbersAndIndicesAreRefused) {
  const double none = make_set({{Member::AHW, {2}, {1.0, 1.0}}});
  expect_bad_data_sets_refused(liquid(50.0, set_, 1), none);
  expect_bad_data_sets_refused(water(50.0, set_), none);
  expect_bad_data_sets_refused(vapour(50.0, 2.0, set_), none);
  expect_bad_data_sets_refused(molar_weight({0.5, 0.3}, set_), none);
  expect_bad_phases_refused(liquid(50.0, set_, 1), 2);
  expect_refused(liquid(50.0, one_liquid_, 2), "phase 2 of a one-liquid set");
  // Water reads phase 2, so a set with phase 1 alone is refused with the absent-data text.
  expect_refused(water(50.0, one_liquid_), "free water of a one-liquid set");
  expect_refused(molar_weight({0.5, 0.3, 0.1}, set_), "more components than stored");
  expect_prerequisites_checked(molar_weight({0.5, 0.3}, set_));
}

TEST_F(Density, DirectExportsAgreeWithTheEntryPoints) {
  // The lambdas pass these by address and the results are compared for exact equality, so they, z
  // included, must match the inputs of each Evaluation.
  const double T = 50.0, P = 5.0, set = set_;
  const double z[] = {0.5, 0.3};
  const int64_t u = 2, n = 2, reserved = 0;
  expect_direct_export_agrees(liquid(T, set, u),
                              [&](double* rho, double* d, const int64_t* ld, const int64_t* mode, int64_t* status) {
                                GPPLDX(&T, &set, &u, rho, status, &reserved, d, ld, &reserved, mode);
                              });
  expect_direct_export_agrees(water(T, set),
                              [&](double* rho, double* d, const int64_t* ld, const int64_t* mode, int64_t* status) {
                                GPPWDX(&T, &set, rho, status, &reserved, d, ld, &reserved, mode);
                              });
  expect_direct_export_agrees(vapour(T, P, set),
                              [&](double* rho, double* d, const int64_t* ld, const int64_t* mode, int64_t* status) {
                                GPPVMX(&T, &P, &set, rho, status, &reserved, d, ld, &reserved, mode);
                              });
  expect_direct_export_agrees(molar_weight({0.5, 0.3}, set),
                              [&](double* M, double* d, const int64_t* ld, const int64_t* mode, int64_t* status) {
                                GPP0WX(z, &n, &set, M, status, &reserved, d, ld, &reserved, mode);
                              });
}

// A temperature, pressure or composition element that is not a finite number is refused as the
// stage procedures refuse it, and nothing is written.
TEST_F(Density, NonFiniteInputsAreRefusedAndWriteNothing) {
  expect_non_finite_inputs_refused(liquid(25.0, set_, 1));
  expect_non_finite_inputs_refused(water(25.0, set_));
  expect_non_finite_inputs_refused(vapour(25.0, 2.0, set_));
  expect_non_finite_inputs_refused(molar_weight({0.4, 0.6}, set_));
}

}  // namespace
}  // namespace lp::testing
