// The rigorous stage procedures SPYKX, SPYKXD, SPYKXW and their Murphree counterparts, through
// their host entry points, on K-values from the property platform.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "procif/allocation_faults.h"
#include "stage/rigorous_stage.h"
#include "stage/stage_conformance.h"

namespace lp::testing {
namespace {

// A light-to-heavy mixture at 40 degC and 10 bar: methane and propane have K >= 1, the butane
// and the pentane K < 1.
const std::vector<const char*> kHydrocarbons = {"METHANE", "PROPANE", "N-BUTANE", "PENTANE"};
// The mole fractions in kY, kX and kYin each add up to 1, and all four vectors have one entry per
// component in the order of kHydrocarbons. A change to one of them has to keep that length,
// because the helpers below take the component count from kY alone.
const std::vector<double> kY = {0.55, 0.30, 0.11, 0.04};
const std::vector<double> kX = {0.04, 0.21, 0.35, 0.40};
// One efficiency lies above 1, so the factor 1 - E has both signs across the rows: 0.07 for
// methane and -0.02 for propane. No entry is exactly 1, which would remove the yin term from its
// row.
const std::vector<double> kE = {0.93, 1.02, 0.88, 0.97};
const std::vector<double> kYin = {0.47, 0.29, 0.15, 0.09};
constexpr double kS = 0.03;
constexpr double kT = 40.0;
constexpr double kP = 10.0;
constexpr char kThreePhases[] = "Vapor-Liquid-Liquid";

// Copies the first n entries, which gives the shortened E and yin blocks. n must not exceed
// v.size(), since the end iterator is formed without a check.
std::vector<double> head(const std::vector<double>& v, std::size_t n) { return {v.begin(), v.begin() + n}; }

// Builds a call of SPYKX or SPYKXD. The inputs stand in the order of the entry's arguments, and
// the derivative columns follow the same order: y, x, E, s, T, P. The row count comes from kY, so
// a shorter or longer E changes the number of columns but not the number of residuals.
StageProcedure plain(LM55IF_Procedure* entry, int64_t record, std::vector<double> E = kE,
                     const std::string& option = "", std::vector<double> x = kX) {
  return {entry,
          {vec(kY), vec(std::move(x)), vec(std::move(E)), real(kS), real(kT), real(kP), text(option, 0)},
          static_cast<int64_t>(kY.size()),
          record,
          {}};
}

// The Murphree counterpart of plain(). The yin block sits between s and T, so T and P move right
// by its length while the columns of y, x, E and s stay where the plain procedures have them.
StageProcedure murphree(LM55IF_Procedure* entry, int64_t record, std::vector<double> E = kE,
                        std::vector<double> yin = kYin, const std::string& option = "") {
  return {entry,
          {vec(kY), vec(kX), vec(std::move(E)), real(kS), vec(std::move(yin)), real(kT), real(kP), text(option, 0)},
          static_cast<int64_t>(kY.size()),
          record,
          {}};
}

// The platform's K-values at a composition, as the procedures ask for them.
std::vector<double> platform_k(int64_t record, const std::vector<double>& x, const std::vector<double>& y) {
  const int64_t nx = static_cast<int64_t>(x.size()), ny = static_cast<int64_t>(y.size());
  std::vector<double> K(y.size());
  int64_t status = kHostStatus;
  TK_KValues(&kT, &kP, x.data(), &nx, y.data(), &ny, K.data(), &ny, &status, &record);
  EXPECT_EQ(status, kHostStatus);
  return K;
}

// Opens the four-component context anew for each test, after the base class has set itself up.
// Tests that need water or another component count open a further context and leave this one
// alone.
class RigorousStageTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    record = open_context(kHydrocarbons);
  }
  // Reads one word of the property-option block for the context in record. The sixth offset from
  // TK_SetupCall is the base of that block in the platform's integer store, and word 5 of it holds
  // the phase set.
  int64_t option_word(int64_t word) {
    int64_t o[6] = {}, status = LP_STATUS_OK;
    TK_SetupCall(&record, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &status);
    return *HS_Int(o[5] + word);
  }
  int64_t record = 0;
};

// Guards a premise of the other tests. They pick the expected form from K itself, so if all four
// K-values fell on one side of 1 they would still pass, but with only one branch of the relation
// exercised.
TEST_F(RigorousStageTest, TheMixtureHasBothResidualForms) {
  const std::vector<double> K = platform_k(record, kX, kY);
  EXPECT_GE(K[0], 1.0);
  EXPECT_GE(K[1], 1.0);
  EXPECT_LT(K[2], 1.0);
  EXPECT_LT(K[3], 1.0);
}

// Every derivative entry against a central difference of the residuals, with the E (and yin)
// blocks as long as the component list or shorter, and with three-phase K-values.
TEST_F(RigorousStageTest, DerivativesMatchDifferencesOfTheResiduals) {
  struct Case {
    const char* what;
    StageProcedure procedure;
  };
  // The block lengths cover each side of the component count of 4. With NE = 0 every efficiency
  // counts as 1; with NE = 6 the last two entries belong to no component, so their columns must
  // agree with differences that are zero.
  const Case cases[] = {
      {"SPYKXD", plain(LM55IF_SPYKXD, record)},
      {"SPYKXD, NE = 2", plain(LM55IF_SPYKXD, record, head(kE, 2))},
      {"SPYKXD, NE = 0", plain(LM55IF_SPYKXD, record, {})},
      {"SPYKXD, three phases", plain(LM55IF_SPYKXD, record, kE, kThreePhases)},
      {"SPYKX_MURPHREED", murphree(LM55IF_SPYKX_MURPHREED, record)},
      {"SPYKX_MURPHREED, NE = 2, NYin = 3", murphree(LM55IF_SPYKX_MURPHREED, record, head(kE, 2), head(kYin, 3))},
      {"SPYKX_MURPHREED, NE = 6, NYin = 1", murphree(LM55IF_SPYKX_MURPHREED, record, {0.9, 0.8, 0.7, 0.6, 0.5, 0.4},
                                                     head(kYin, 1))},
      {"SPYKX_MURPHREED, three phases", murphree(LM55IF_SPYKX_MURPHREED, record, kE, kYin, kThreePhases)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_derivatives_match_differences(c.procedure);
  }
  EXPECT_TRUE(sink.lines.empty());
}

// Rows beyond a block's length hold only zeros in that block: the diagonal exists only within it.
TEST_F(RigorousStageTest, ShortBlocksHaveNoDiagonalBeyondTheirLength) {
  // The two lengths differ from each other and from n, so a mix-up of NE, NYin and the component
  // count would move a column and show up here.
  const int64_t n = 4, ne = 3, nyin = 2;
  const StageProcedure p = murphree(LM55IF_SPYKX_MURPHREED, record, head(kE, ne), head(kYin, nyin));
  const StageOutcome o = run_stage(p, LP_MODE_VALUES_AND_DERIVATIVES);
  // With n = 4, ne = 3 and nyin = 2 the E block takes columns 9 to 11, s takes column 12 and the
  // yin block columns 13 and 14.
  const int64_t e_first = 2 * n + 1, yin_first = e_first + ne + 1;  // s lies between the E and yin blocks
  // The comparison works both ways: the diagonal entry must be there and all others must be zero.
  // That needs nonzero diagonal slopes. The yin slope is -(1 - E), divided by K where K >= 1, so
  // an efficiency of 1 in the first two rows would break the check although the procedure is
  // right.
  for (int64_t row = 1; row <= n; ++row) {
    for (int64_t j = 1; j <= ne; ++j)
      EXPECT_EQ(entry_at(o, n, row, e_first + j - 1) != 0.0, row == j) << "row " << row << " E column " << j;
    for (int64_t j = 1; j <= nyin; ++j)
      EXPECT_EQ(entry_at(o, n, row, yin_first + j - 1) != 0.0, row == j) << "row " << row << " yin column " << j;
  }
}

// The residuals in the form each component's K asks for, from the platform's own K-values; an
// E entry beyond the block counts as 1, a yin entry beyond it as 0.
TEST_F(RigorousStageTest, ResidualsTakeTheFormOfEachComponentsK) {
  const std::vector<double> K = platform_k(record, kX, kY);
  struct Case {
    const char* what;
    StageProcedure procedure;
    std::vector<double> E;    // as the relation uses it
    std::vector<double> yin;  // as the relation uses it (0 for the plain relation)
  };
  // A yin of zero reduces w = y - (1 - E)·yin to y, so the one formula in the loop below serves
  // the plain procedures too.
  const std::vector<double> none(4, 0.0);
  const std::vector<double> short_E = {kE[0], kE[1], 1.0, 1.0};
  const std::vector<double> short_yin = {kYin[0], 0.0, 0.0, 0.0};
  const Case cases[] = {
      {"SPYKX", plain(LM55IF_SPYKX, record), kE, none},
      {"SPYKXD", plain(LM55IF_SPYKXD, record), kE, none},
      {"SPYKX, NE = 2", plain(LM55IF_SPYKX, record, head(kE, 2)), short_E, none},
      {"SPYKX_MURPHREE", murphree(LM55IF_SPYKX_MURPHREE, record), kE, kYin},
      {"SPYKX_MURPHREED", murphree(LM55IF_SPYKX_MURPHREED, record), kE, kYin},
      {"SPYKX_MURPHREE, short blocks", murphree(LM55IF_SPYKX_MURPHREE, record, head(kE, 2), head(kYin, 1)), short_E,
       short_yin},
  };
  const double a = 1.0 + kS;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StageOutcome o = run_stage(c.procedure, LP_MODE_VALUES);
    // The rigorous procedures leave the host's status alone on success, whereas the local ones
    // return LP_STATUS_OK.
    EXPECT_EQ(o.status, kHostStatus);
    EXPECT_TRUE(o.canaries_intact);
    for (std::size_t i = 0; i < 4; ++i) {
      // For methane w = 0.55 - 0.07·0.47 = 0.5171, and with K >= 1 the residual is 0.5171/K -
      // 1.03·0.93·0.04. For butane w = 0.11 - 0.12·0.15 = 0.092, and with K < 1 it is 0.092 -
      // 1.03·0.88·0.35·K. The tolerance only leaves room for rounding from another order of
      // operations.
      const double w = kY[i] - (1.0 - c.E[i]) * c.yin[i];
      const double expected = K[i] < 1.0 ? w - a * c.E[i] * K[i] * kX[i] : w / K[i] - a * c.E[i] * kX[i];
      EXPECT_NEAR(o.values[i], expected, 1e-14) << "component " << i + 1;
    }
  }
}

// E = 1 turns the Murphree residuals into the plain ones (the E columns keep their yin term);
// yin = y with E = 0 leaves nothing.
TEST_F(RigorousStageTest, MurphreeLimits) {
  const std::vector<double> ones(4, 1.0), zeros(4, 0.0);
  const StageOutcome m = run_stage(murphree(LM55IF_SPYKX_MURPHREED, record, ones), LP_MODE_VALUES_AND_DERIVATIVES);
  const StageOutcome p = run_stage(plain(LM55IF_SPYKXD, record, ones), LP_MODE_VALUES_AND_DERIVATIVES);
  const int64_t n = 4;
  // The columns are matched by meaning, not by number. Up to s, column 13, both layouts agree; T
  // and P are columns 18 and 19 in the Murphree array but 14 and 15 in the plain one. Columns 9 to
  // 12 are left out because the slope in E contains yin even where E = 1.
  for (int64_t i = 1; i <= n; ++i) {
    EXPECT_DOUBLE_EQ(m.values[i - 1], p.values[i - 1]);
    for (int64_t col = 1; col <= 2 * n; ++col) EXPECT_DOUBLE_EQ(entry_at(m, n, i, col), entry_at(p, n, i, col));
    EXPECT_DOUBLE_EQ(entry_at(m, n, i, 3 * n + 1), entry_at(p, n, i, 3 * n + 1));  // s
    for (int64_t col = 0; col < 2; ++col)  // T and P follow the yin block
      EXPECT_DOUBLE_EQ(entry_at(m, n, i, 4 * n + 2 + col), entry_at(p, n, i, 3 * n + 2 + col));
  }
  // With E = 0 and yin = y, w is y - 1·y and the liquid term is multiplied by 0. Both vanish
  // without rounding whatever K is, which allows the exact comparison with zero.
  const StageOutcome still = run_stage(murphree(LM55IF_SPYKX_MURPHREE, record, zeros, kY), LP_MODE_VALUES);
  for (double r : still.values) EXPECT_EQ(r, 0.0);
}

// With an empty liquid the platform gets the uniform composition; the residuals use the zeros.
TEST_F(RigorousStageTest, EmptyLiquidGoesToThePlatformAsUniform) {
  // Four components give 0.25 each. The expected K-values come from that uniform liquid, while the
  // x in the residual stays 0, so that only y or y/K remains.
  const std::vector<double> zeros(4, 0.0), uniform(4, 0.25);
  const std::vector<double> K = platform_k(record, uniform, kY);
  const StageOutcome o = run_stage(plain(LM55IF_SPYKX, record, kE, "", zeros), LP_MODE_VALUES);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(o.values[i], K[i] < 1.0 ? kY[i] : kY[i] / K[i], 1e-15);
  // 1e-16 in total still counts as empty.
  const std::vector<double> trace = {1e-16, 0.0, 0.0, 0.0};
  const StageOutcome t = run_stage(plain(LM55IF_SPYKX, record, kE, "", trace), LP_MODE_VALUES);
  const double a = 1.0 + kS;
  // The liquid term is about 0.96e-16 and disappears under the tolerance of 1e-15. What this line
  // settles is therefore which K was used: it has to be the one at the uniform composition, not
  // one at the trace composition.
  EXPECT_NEAR(t.values[0], kY[0] / K[0] - a * kE[0] * 1e-16, 1e-15);
}

// The mode selects the outputs, and the canaries show what was written. A request for derivatives
// alone must leave the residual array as the host had it.
TEST_F(RigorousStageTest, CallModes) {
  const StageProcedure p = plain(LM55IF_SPYKXD, record);
  const StageOutcome derivs_only = run_stage(p, LP_MODE_DERIVATIVES);
  EXPECT_TRUE(none_written(derivs_only.values_written));
  EXPECT_TRUE(all_written(derivs_only.derivatives_written));
  // A mode that asks for neither values nor derivatives is not an error, not even a negative one:
  // the status stays as it came and nothing is reported through it.
  for (int64_t mode : {1, 2, 5, -1}) {
    for (const StageProcedure& q : {p, murphree(LM55IF_SPYKX_MURPHREED, record)}) {
      const StageOutcome o = run_stage(q, mode);
      EXPECT_EQ(o.status, kHostStatus) << "mode " << mode;
      EXPECT_TRUE(none_written(o.values_written)) << "mode " << mode;
      EXPECT_TRUE(none_written(o.derivatives_written)) << "mode " << mode;
      EXPECT_TRUE(o.canaries_intact) << "mode " << mode;
    }
  }
  // The procedures without derivatives compute the residuals whatever the call mode says.
  for (int64_t mode : {1, 3}) EXPECT_TRUE(all_written(run_stage(plain(LM55IF_SPYKX, record), mode).values_written));
}

// Only the first 19 characters count; the phase-set word is back at its value after every call.
TEST_F(RigorousStageTest, PhaseOptionSpellings) {
  // Water with hydrocarbons splits into two liquids, so the two phase sets give different K-values.
  const int64_t wet = open_context({"METHANE", "WATER", "N-BUTANE", "PENTANE"});
  const std::vector<double> two_phase = run_stage(plain(LM55IF_SPYKX, wet), LP_MODE_VALUES).values;
  std::vector<double> three_phase;
  {
    // Makes the three-phase reference without using the option text: the phase-set word is set by
    // hand around a call whose empty option leaves that word alone. It must go back to
    // TK_PHASES_VL before the cases run, or the spellings that select nothing would be computed
    // with three phases as well.
    int64_t o[6] = {}, status = LP_STATUS_OK;
    TK_SetupCall(&wet, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], &status);
    *HS_Int(o[5] + 5) = TK_PHASES_VLL;
    three_phase = run_stage(plain(LM55IF_SPYKX, wet), LP_MODE_VALUES).values;
    *HS_Int(o[5] + 5) = TK_PHASES_VL;
  }
  ASSERT_NE(three_phase, two_phase) << "the mixture must tell the phase sets apart";
  struct Case {
    const char* option;
    bool three_phases;
  };
  // The full option is exactly 19 characters long. Anything after that is ignored, even blanks
  // followed by a letter, while a leading blank shifts the text by one so that its first 19
  // characters no longer match. Case matters.
  const Case cases[] = {{"Vapor-Liquid-Liquid", true},  {"Vapor-Liquid-Liquid-Water", true},
                        {"Vapor-Liquid-Liquid    x", true}, {"", false},
                        {"Vapor-Liquid", false},        {"Vapor-Liquid-Liqui", false},
                        {"vapor-liquid-liquid", false}, {" Vapor-Liquid-Liquid", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const std::vector<double>& expected = c.three_phases ? three_phase : two_phase;
    for (const StageProcedure& p : {plain(LM55IF_SPYKX, wet, kE, c.option), plain(LM55IF_SPYKXD, wet, kE, c.option),
                                    murphree(LM55IF_SPYKX_MURPHREE, wet, kE, kYin, c.option),
                                    murphree(LM55IF_SPYKX_MURPHREED, wet, kE, kYin, c.option)}) {
      const StageOutcome o = run_stage(p, LP_MODE_VALUES_AND_DERIVATIVES);
      EXPECT_EQ(o.status, kHostStatus);
      EXPECT_EQ(option_word(5), TK_PHASES_VL);
    }
    // Only the plain procedures are compared with the references, which SPYKX itself produced; the
    // Murphree residuals contain the yin term and differ by design. Equal K-values go through
    // equal arithmetic here, so the comparison is exact.
    const std::vector<double> r = run_stage(plain(LM55IF_SPYKX, wet, kE, c.option), LP_MODE_VALUES).values;
    const std::vector<double> rd = run_stage(plain(LM55IF_SPYKXD, wet, kE, c.option), LP_MODE_VALUES).values;
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(r[i], expected[i]);
      EXPECT_EQ(rd[i], expected[i]);
    }
  }
}

TEST_F(RigorousStageTest, FreeWaterKValueForWaterOnly) {
  // Water is the second component, so its K-value is K[1] below.
  const int64_t wet = open_context({"METHANE", "WATER", "PROPANE"}, "PENG-ROB", "STEAM");
  const std::vector<double> y = {0.80, 0.05, 0.15}, x = {0.01, 0.95, 0.04}, E = {0.9, 0.95, 1.0},
                            yin = {0.7, 0.1, 0.2};
  const int64_t n = 3;
  std::vector<double> K = platform_k(wet, x, y);
  double extra = 0.0;
  int64_t status = kHostStatus;
  // Overwrites only the K-value of water, after the ordinary call has filled all three; methane
  // and propane keep theirs. The order matters, because platform_k returns a complete vector that
  // includes an ordinary K for water.
  TK_KValuesWater(&kT, &kP, x.data(), &n, y.data(), &n, &K[1], &extra, &status, &wet);
  // The free-water procedures take neither a correction s nor a phase option, so the factor 1 + s
  // is absent from the expected residuals below.
  const StageProcedure spykxw{LM55IF_SPYKXW, {vec(y), vec(x), vec(E), real(kT), real(kP)}, n, wet, {}};
  const StageProcedure murphreew{LM55IF_SPYKX_MURPHREEW, {vec(y), vec(x), vec(E), vec(yin), real(kT), real(kP)}, n,
                                 wet, {}};
  const StageOutcome plain_w = run_stage(spykxw, LP_MODE_VALUES), murphree_w = run_stage(murphreew, LP_MODE_VALUES);
  for (const StageOutcome* o : {&plain_w, &murphree_w}) {
    EXPECT_EQ(o->status, kHostStatus);
    EXPECT_TRUE(o->canaries_intact);
  }
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // For water w = 0.05 - 0.05·0.1 = 0.045. Propane has E = 1, so its w is simply y = 0.15 and
    // both procedures must give it the same residual.
    const double w = y[i] - (1.0 - E[i]) * yin[i];
    EXPECT_NEAR(plain_w.values[i], K[i] < 1.0 ? y[i] - E[i] * K[i] * x[i] : y[i] / K[i] - E[i] * x[i], 1e-14);
    EXPECT_NEAR(murphree_w.values[i], K[i] < 1.0 ? w - E[i] * K[i] * x[i] : w / K[i] - E[i] * x[i], 1e-14);
  }
  // Without water there is no free-water K-value to take.
  const StageOutcome dry = run_stage({LM55IF_SPYKXW, {vec(kY), vec(kX), vec(kE), real(kT), real(kP)}, 4, record, {}}, LP_MODE_VALUES);
  EXPECT_EQ(dry.status, LP_STATUS_FAILED);
  EXPECT_TRUE(none_written(dry.values_written));
  expect_one_error("SPYKXW-F-No water among the components for the free-water K-value");
}

TEST_F(RigorousStageTest, AllocationFailureLeavesEverythingAlone) {
  // allocations is the number of allocations a procedure makes in one call: the variants with
  // derivatives need one more than the others. The number has to follow the implementation. If it
  // is too low, a failure path goes untested; if it is too high, the last pass sees a call that
  // succeeds.
  struct Case {
    StageProcedure procedure;
    int64_t allocations;
    const char* text;
  };
  const Case cases[] = {
      {plain(LM55IF_SPYKX, record), 2, "Allocation failure in spykxD, system error code = 12"},
      {plain(LM55IF_SPYKXD, record), 3, "Allocation failure in spykxD, system error code = 12"},
      {{LM55IF_SPYKXW, {vec(kY), vec(kX), vec(kE), real(kT), real(kP)}, 4, record, {}}, 2,
       "Allocation failure in spykxD, system error code = 12"},
      {murphree(LM55IF_SPYKX_MURPHREE, record), 2, "Allocation failure in spykxD, system error code = 12"},
      {murphree(LM55IF_SPYKX_MURPHREED, record), 3, "Allocation failure in spykx_murphreedD, error code=12"},
      {{LM55IF_SPYKX_MURPHREEW, {vec(kY), vec(kX), vec(kE), vec(kYin), real(kT), real(kP)}, 4, record, {}}, 2,
       "Allocation failure in spykxD, system error code = 12"},
  };
  for (const Case& c : cases) {
    for (int64_t failing = 1; failing <= c.allocations; ++failing) {
      SCOPED_TRACE(std::string(c.text) + ", allocation " + std::to_string(failing));
      reset_allocation_faults();
      // Lets failing - 1 allocations through and makes the next one fail, so the loop hits each
      // allocation in turn, also the later ones where earlier memory is already held.
      allocation_faults().fail_after = failing - 1;
      const StageOutcome o = run_stage(c.procedure, LP_MODE_VALUES_AND_DERIVATIVES);
      EXPECT_EQ(o.status, LP_STATUS_FAILED);
      EXPECT_TRUE(none_written(o.values_written));
      EXPECT_TRUE(none_written(o.derivatives_written));
      EXPECT_TRUE(o.canaries_intact);
      expect_one_error(c.text);
    }
  }
}

TEST_F(RigorousStageTest, SizesThatDoNotFitAreRefused) {
  // sizes replaces the lengths told to the procedure and leaves the vectors at 4 entries. The
  // order is y, x, E and, for Murphree, yin. In long_x the stated 5 exceeds the real buffer, so
  // the refusal has to come before x is read.
  StageProcedure short_y = plain(LM55IF_SPYKXD, record);
  short_y.sizes = {3, 4, 4};
  StageProcedure long_x = murphree(LM55IF_SPYKX_MURPHREED, record);
  long_x.sizes = {4, 5, 4, 4};
  StageProcedure negative_e = plain(LM55IF_SPYKX, record);
  negative_e.sizes = {4, 4, -1};
  // All sizes agree here, yet a stage without components is refused too.
  StageProcedure no_components = plain(LM55IF_SPYKX, record);
  no_components.rows = 0;
  no_components.sizes = {0, 0, 0};
  // The complete message with its numbers is checked once. The loop then runs short_y again with
  // the others and looks only for the common ending, since name and sizes differ from case to
  // case.
  const StageOutcome first = run_stage(short_y, LP_MODE_VALUES_AND_DERIVATIVES);
  expect_one_error("SPYKXD-F-Sizes y 3, x 4, E 4, yin 0, residuals 4 do not fit one entry per component");
  (void)first;
  for (const StageProcedure& p : {short_y, long_x, negative_e, no_components}) {
    const StageOutcome o = run_stage(p, LP_MODE_VALUES_AND_DERIVATIVES);
    EXPECT_EQ(o.status, LP_STATUS_FAILED);
    EXPECT_TRUE(none_written(o.values_written));
    EXPECT_TRUE(none_written(o.derivatives_written));
    EXPECT_TRUE(o.canaries_intact);
    EXPECT_EQ(sink.ends, std::vector<int32_t>{-1});
    EXPECT_NE(sink.joined().find("do not fit one entry per component"), std::string::npos) << sink.joined();
    // Emptied by hand because each pass expects exactly one entry in sink.ends.
    sink.lines.clear();
    sink.ends.clear();
  }
  // A component count far beyond any stage is refused before anything is read or allocated.
  const int64_t huge = int64_t{1} << 40, four = 4;
  double r = kStageCanary, one = 1.0;
  int64_t status = kHostStatus;
  // y, x and the residuals all claim 2^40 entries, so they agree with each other and only the
  // upper limit can refuse them. Behind each pointer is a single double, which means the decision
  // must rest on the sizes alone.
  SPYKX(&one, &huge, &one, &huge, &one, &four, &one, &kT, &kP, "", &r, &huge, &status, &record, 0);
  EXPECT_EQ(status, LP_STATUS_FAILED);
  EXPECT_TRUE(is_canary(r));
  expect_one_error("SPYKX-F-Sizes y 1099511627776, x 1099511627776, E 4, yin 0, residuals 1099511627776 do not fit "
                   "one entry per component");
}

// A value that is not a finite number in any element of any real input (compositions,
// efficiencies, correction, entering vapour, T, P) of every rigorous stage procedure is refused
// by the stage's own check, before the platform is asked: its one message, status 4, nothing
// written.
TEST_F(RigorousStageTest, InputsThatAreNotNumbersAreRefused) {
  // The free-water procedures need water among the components, and the shared vectors need a
  // context of four.
  const int64_t wet = open_context({"METHANE", "WATER", "PROPANE", "N-BUTANE"}, "PENG-ROB", "STEAM");
  const struct {
    const char* name;
    StageProcedure call;
  } procedures[] = {
      {"SPYKX", plain(LM55IF_SPYKX, record)},
      {"SPYKXD", plain(LM55IF_SPYKXD, record)},
      {"SPYKX_MURPHREE", murphree(LM55IF_SPYKX_MURPHREE, record)},
      {"SPYKX_MURPHREED", murphree(LM55IF_SPYKX_MURPHREED, record)},
      {"SPYKXW", {LM55IF_SPYKXW, {vec(kY), vec(kX), vec(kE), real(kT), real(kP)}, 4, wet, {}}},
      {"SPYKX_MURPHREEW", {LM55IF_SPYKX_MURPHREEW, {vec(kY), vec(kX), vec(kE), vec(kYin), real(kT), real(kP)}, 4, wet, {}}},
  };
  // Tries each element separately: SPYKX has 4 + 4 + 4 real vector entries plus s, T and P, which
  // makes 15 elements and 45 calls with the three bad values.
  for (const auto& p : procedures)
    for (std::size_t input = 0; input < p.call.inputs.size(); ++input)
      for (std::size_t element = 0; element < p.call.inputs[input].values.size(); ++element)
        for (const double bad : {std::nan(""), double{INFINITY}, -double{INFINITY}}) {
          if (p.call.inputs[input].kind == Slot::Text) continue;
          SCOPED_TRACE(std::string(p.name) + ", input " + std::to_string(input + 1) + " element " +
                       std::to_string(element + 1) + " " + std::to_string(bad));
          // Works on a fresh copy so that exactly one value is bad in each call; a value left over
          // from the previous pass would hide an element that is not checked.
          StageProcedure call = p.call;
          call.inputs[input].values[element] = bad;
          const StageOutcome o = run_stage(call, LP_MODE_VALUES_AND_DERIVATIVES);
          EXPECT_EQ(o.status, LP_STATUS_FAILED);
          EXPECT_TRUE(none_written(o.values_written));
          EXPECT_TRUE(none_written(o.derivatives_written));
          expect_one_error(std::string(p.name) + "-F-An input value is not a finite number");
          sink.lines.clear();
          sink.ends.clear();
        }
}

// The platform refuses the K-value call (vectors of 4 in a context of 5): status 4, the platform's
// own message, and the residuals and derivatives as the host had them.
TEST_F(RigorousStageTest, RefusedKValueCallLeavesTheOutputsAlone) {
  // Water is included so that the free-water procedures get past their own search for it and reach
  // the K-value call, where the count of 5 is refused.
  const int64_t wider = open_context({"WATER", "METHANE", "PROPANE", "N-BUTANE", "PENTANE"});
  std::vector<std::string> platform_lines;
  auto keep = [](void* lines, const char* line, int64_t) {
    static_cast<std::vector<std::string>*>(lines)->push_back(line);
  };
  // The platform's messages go to a sink of their own, separate from the one that collects the
  // stage's messages, so the test can tell who reported the failure.
  tp_set_print_sink(keep, &platform_lines);
  const StageProcedure procedures[] = {
      plain(LM55IF_SPYKX, wider),
      plain(LM55IF_SPYKXD, wider),
      {LM55IF_SPYKXW, {vec(kY), vec(kX), vec(kE), real(kT), real(kP)}, 4, wider, {}},
      murphree(LM55IF_SPYKX_MURPHREE, wider),
      murphree(LM55IF_SPYKX_MURPHREED, wider),
      {LM55IF_SPYKX_MURPHREEW, {vec(kY), vec(kX), vec(kE), vec(kYin), real(kT), real(kP)}, 4, wider, {}},
  };
  for (const StageProcedure& p : procedures) {
    SCOPED_TRACE(&p - procedures);
    // Cleared before each call so that the count of one line below applies to this procedure
    // alone.
    platform_lines.clear();
    const StageOutcome o = run_stage(p, LP_MODE_VALUES_AND_DERIVATIVES);
    EXPECT_EQ(o.status, LP_STATUS_FAILED);
    EXPECT_TRUE(none_written(o.values_written));
    EXPECT_TRUE(none_written(o.derivatives_written));
    EXPECT_TRUE(o.canaries_intact);
    // The stage adds no message of its own, because the platform has already reported the cause.
    EXPECT_TRUE(sink.lines.empty()) << sink.joined();
    ASSERT_EQ(platform_lines.size(), 1u);
    EXPECT_NE(platform_lines[0].find("-F-4 liquid and 4 vapour fractions given for 5 components"), std::string::npos)
        << platform_lines[0];
  }
  // The platform holds the address of the local platform_lines, so the sink is removed while that
  // vector still exists.
  tp_set_print_sink(nullptr, nullptr);
}

TEST_F(RigorousStageTest, UnknownContextIsTheCallersFailure) {
  // The number lies 977 above a real one and is meant to name no open context. One procedure with
  // derivatives and one without are tried.
  for (const StageProcedure& p : {plain(LM55IF_SPYKXD, record + 977), murphree(LM55IF_SPYKX_MURPHREE, record + 977)}) {
    const StageOutcome o = run_stage(p, LP_MODE_VALUES_AND_DERIVATIVES);
    EXPECT_EQ(o.status, LP_STATUS_FAILED);
    EXPECT_TRUE(none_written(o.values_written));
    EXPECT_TRUE(none_written(o.derivatives_written));
  }
}

}  // namespace
}  // namespace lp::testing
