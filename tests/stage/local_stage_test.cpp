// SPYKXL and SPYKX_MURPHREEL through their host entry points, on data sets made directly in the
// store with AKVL filled here.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "procif/dataset_store.h"
#include "procif/local_models.h"
#include "stage/stage_conformance.h"

namespace lp::testing {
namespace {

constexpr double kT = 40.0, kP = 10.0, kS = 0.03;
constexpr double kOffset_K = 273.1499938964844;  // 273.15f
constexpr char kAbsent[] = "pyKx-F-VLE K value data not present in data set";

// ln(K·P) = k1 + k2/T_K + k3·P per liquid phase and component (host order of the context below):
// phase 1 gives methane K >= 1 and propane, butane K < 1; phase 2 the other way round for propane.
const double kAkvl[2][3][3] = {
    {{5.1, -600.0, 0.004}, {4.6, -1500.0, 0.01}, {5.0, -2400.0, 0.02}},
    {{4.9, -700.0, 0.003}, {6.9, -1400.0, 0.012}, {3.3, -2300.0, 0.015}},
};

double k_value(int64_t phase, int64_t component, double T = kT, double P = kP) {
  const double* k = kAkvl[phase - 1][component - 1];
  return std::exp(k[0] + k[1] / (T + kOffset_K) + k[2] * P) / P;
}

struct Stage {
  double y = 0.3, x = 0.2, E = 0.9, s = kS, yin = 0.25, T = kT, P = kP;
  std::string id = "PROPANE";
  double dataset = 1.0;
  int64_t phase = 1;
};

StageProcedure spykxl(const Stage& v, int64_t record) {
  return {LM55IF_SPYKXL,
          {real(v.y), real(v.x), real(v.E), real(v.s), real(v.T), real(v.P), text(v.id, 1), real(v.dataset),
           integer(v.phase)},
          1,
          record,
          {}};
}

StageProcedure murphreel(const Stage& v, int64_t record) {
  return {LM55IF_SPYKX_MURPHREEL,
          {real(v.y), real(v.x), real(v.E), real(v.s), real(v.yin), real(v.T), real(v.P), text(v.id, 1),
           real(v.dataset), integer(v.phase)},
          1,
          record,
          {}};
}

class LocalStageTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    record = open_context({"METHANE", "PROPANE", "N-BUTANE"});
    full = make_set(2, 3);
  }
  // A data set with AKVL(m, n, 3) filled from kAkvl.
  static double make_set(int64_t m, int64_t n) {
    double number = 0.0;
    int64_t status = -1;
    datasets::new_data_set(&number, &status);
    EXPECT_EQ(status, 0);
    datasets::Record* set = datasets::record(datasets::record_number(number));
    EXPECT_EQ(datasets::allocate(*set, datasets::Member::AKVL, {m, n, 3}), 0);
    for (int64_t u = 1; u <= m; ++u)
      for (int64_t i = 1; i <= n; ++i)
        for (int64_t c = 1; c <= 3; ++c) set->member(datasets::Member::AKVL)(u, i, c) = kAkvl[u - 1][i - 1][c - 1];
    return number;
  }
  static double empty_set() {
    double number = 0.0;
    int64_t status = -1;
    datasets::new_data_set(&number, &status);
    return number;
  }
  int64_t record = 0;
  double full = 0.0;
};

TEST_F(LocalStageTest, TheDataSetHasBothResidualForms) {
  EXPECT_GE(k_value(1, 1), 1.0);
  EXPECT_LT(k_value(1, 2), 1.0);
  EXPECT_GE(k_value(2, 2), 1.0);
  EXPECT_LT(k_value(2, 3), 1.0);
}

TEST_F(LocalStageTest, ResidualsFollowTheRelation) {
  const double a = 1.0 + kS;
  for (const char* id : {"METHANE", "propane", "N-BUTANE"}) {
    for (int64_t phase : {1, 2}) {
      SCOPED_TRACE(std::string(id) + ", phase " + std::to_string(phase));
      Stage v;
      v.id = id;
      v.phase = phase;
      const int64_t component = id[0] == 'M' ? 1 : id[0] == 'p' ? 2 : 3;
      const double K = k_value(phase, component);
      const StageOutcome plain = run_stage(spykxl(v, record), LP_MODE_VALUES);
      EXPECT_EQ(plain.status, LP_STATUS_OK);  // set by the component lookup
      EXPECT_NEAR(plain.values[0], K < 1.0 ? v.y - a * v.E * K * v.x : v.y / K - a * v.E * v.x, 1e-15);
      // Murphree as the effective factor I of y = I·a·K·x states it.
      const double I = (1.0 - v.E) * v.yin / (a * K * v.x) + v.E;
      const StageOutcome m = run_stage(murphreel(v, record), LP_MODE_VALUES);
      EXPECT_NEAR(m.values[0], K < 1.0 ? v.y - a * I * K * v.x : v.y / K - a * I * v.x, 1e-15);
    }
  }
}

// The relation takes K and its slopes from the one K-value model the evaluation procedures use,
// bit for bit: with y = 0, x = 1, E = 1 and s = 0 (K < 1) the residual is -K and its T and P
// columns are -dK/dT and -dK/dP, also where the temperature floor acts.
TEST_F(LocalStageTest, KAndItsSlopesAreTheSharedModel) {
  struct Case {
    double T, P;
  } cases[] = {{kT, kP}, {-300.0, kP}, {kT, 20.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("T " + std::to_string(c.T) + ", P " + std::to_string(c.P));
    Stage v;
    v.y = 0.0, v.x = 1.0, v.E = 1.0, v.s = 0.0, v.T = c.T, v.P = c.P;
    const double* a = kAkvl[0][1];
    const models::KState at = models::k_state(c.T + kOffset_K, c.P);
    const double K = models::k_value(a[0], a[1], a[2], at);
    ASSERT_LT(K, 1.0);
    const StageOutcome o = run_stage(spykxl(v, record), LP_MODE_VALUES_AND_DERIVATIVES);
    EXPECT_EQ(o.values[0], -K);
    EXPECT_EQ(o.derivatives[4], -models::k_slope_T(a[1], K, at));
    EXPECT_EQ(o.derivatives[5], -models::k_slope_P(a[2], K, at));
  }
}

// Every derivative entry against a central difference of the residual: both forms, the
// Murphree factor unclamped and clamped both ways.
TEST_F(LocalStageTest, DerivativesMatchDifferencesOfTheResidual) {
  struct Case {
    const char* what;
    Stage v;
    double min_step = 1e-6;
    std::vector<Exempt> by_design = {};
  };
  Stage light, heavy, heavy2;
  light.id = "METHANE";
  heavy.id = "N-BUTANE";
  heavy2.id = "PROPANE";
  heavy2.phase = 2;  // propane K >= 1 in phase 2
  Stage negative_light = light, negative_heavy = heavy;  // J < 0: I = 0
  negative_light.E = negative_heavy.E = 1.5;
  negative_light.yin = negative_heavy.yin = 0.9;
  negative_light.x = 0.001;
  Stage tiny_light = light, tiny_heavy = heavy;  // x·K <= 1e-12: I = 1
  tiny_light.x = tiny_heavy.x = 1e-13;
  tiny_light.y = tiny_heavy.y = 2e-13;
  tiny_light.yin = tiny_heavy.yin = 3e-13;
  const std::vector<Exempt> clamped_slopes = {{1, 3}, {1, 5}};  // E and yin
  const Case cases[] = {
      {"K >= 1", light},
      {"K < 1", heavy},
      {"K >= 1 in phase 2", heavy2},
      {"J < 0, K >= 1", negative_light, 1e-6, clamped_slopes},
      {"J < 0, K < 1", negative_heavy, 1e-6, clamped_slopes},
      {"x·K tiny, K >= 1", tiny_light, 1e-15},
      {"x·K tiny, K < 1", tiny_heavy, 1e-15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.by_design.empty()) expect_derivatives_match_differences(spykxl(c.v, record), 2e-6, {}, c.min_step);
    expect_derivatives_match_differences(murphreel(c.v, record), 2e-6, c.by_design, c.min_step);
  }
  EXPECT_TRUE(sink.lines.empty());
}

// Where the factor is clamped the relation is the plain one with E = I, and the E and yin
// columns carry the slopes of that relation rather than zeros.
TEST_F(LocalStageTest, ClampedFactor) {
  const double a = 1.0 + kS;
  for (const char* id : {"METHANE", "N-BUTANE"}) {
    SCOPED_TRACE(id);
    const double K = k_value(1, id[0] == 'M' ? 1 : 3);
    const double over_K = K < 1.0 ? 1.0 : 1.0 / K;
    Stage empty;  // no liquid: I = 1
    empty.id = id;
    empty.x = 0.0;
    const StageOutcome e = run_stage(murphreel(empty, record), LP_MODE_VALUES_AND_DERIVATIVES);
    EXPECT_EQ(e.values[0], empty.y * over_K);
    EXPECT_EQ(entry_at(e, 1, 1, 5), 0.0);
    Stage pulled = empty;  // J < 0: I = 0
    pulled.x = 0.05;
    pulled.E = 2.0;
    pulled.yin = 0.9;
    const StageOutcome p = run_stage(murphreel(pulled, record), LP_MODE_VALUES_AND_DERIVATIVES);
    EXPECT_EQ(p.values[0], pulled.y * over_K);
    EXPECT_EQ(entry_at(p, 1, 1, 2), 0.0);
    EXPECT_DOUBLE_EQ(entry_at(p, 1, 1, 3), -a * pulled.x * (K < 1.0 ? K : 1.0));
    EXPECT_EQ(entry_at(p, 1, 1, 5), -over_K);
    // E = 1 with liquid present: exactly the plain relation with E = 1.
    Stage one = pulled;
    one.E = 1.0;
    EXPECT_EQ(run_stage(murphreel(one, record), LP_MODE_VALUES).values[0], run_stage(spykxl(one, record), LP_MODE_VALUES).values[0]);
  }
}

TEST_F(LocalStageTest, DataSetNumberAndClamps) {
  const double second = make_set(2, 3), third = make_set(1, 3);
  ASSERT_EQ(third, 3.0);
  (void)second;
  Stage v;
  const double phase_1 = run_stage(spykxl(v, record), LP_MODE_VALUES).values[0];  // data sets 1 and 3 hold the same phase 1
  for (double number : {2.5, -3.0, 3.4}) {
    v.dataset = number;
    v.phase = 1;
    EXPECT_EQ(run_stage(spykxl(v, record), LP_MODE_VALUES).values[0], phase_1) << number;
    v.phase = 2;  // data set 3 has one liquid phase only
    EXPECT_EQ(run_stage(spykxl(v, record), LP_MODE_VALUES).status, 4) << number;
    expect_one_error(kAbsent);
  }
  // Below absolute zero the model is taken at 1 K; at or below the pressure floor at 1e-10 bar.
  Stage cold, colder, low, lower, floor;
  cold.T = -280.0;
  colder.T = -1000.0;
  low.P = 0.0;
  lower.P = -5.0;
  floor.P = 1e-10;
  EXPECT_EQ(run_stage(spykxl(cold, record), LP_MODE_VALUES).values[0], run_stage(spykxl(colder, record), LP_MODE_VALUES).values[0]);
  EXPECT_EQ(run_stage(spykxl(low, record), LP_MODE_VALUES).values[0], run_stage(spykxl(floor, record), LP_MODE_VALUES).values[0]);
  EXPECT_EQ(run_stage(spykxl(lower, record), LP_MODE_VALUES).values[0], run_stage(spykxl(floor, record), LP_MODE_VALUES).values[0]);
}

// Missing AKVL, a number naming no data set, a phase index or component beyond AKVL: the
// absent-member message and status 4, nothing written. The same in call modes 1 and 2.
TEST_F(LocalStageTest, AbsentDataIsRefused) {
  const double without = empty_set(), two_components = make_set(1, 2);
  struct Case {
    const char* what;
    Stage v;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, auto change) {
    Stage v;
    change(v);
    cases.push_back({what, v});
  };
  add("no AKVL", [&](Stage& v) { v.dataset = without; });
  add("data set 0.4", [](Stage& v) { v.dataset = 0.4; });
  add("data set past the last", [](Stage& v) { v.dataset = 4.0; });
  add("data set NaN", [](Stage& v) { v.dataset = std::nan(""); });
  add("data set 1e300", [](Stage& v) { v.dataset = 1e300; });
  add("phase 0", [](Stage& v) { v.phase = 0; });
  add("phase 3", [](Stage& v) { v.phase = 3; });
  add("phase -2^63", [](Stage& v) { v.phase = std::numeric_limits<int64_t>::min(); });
  add("component beyond AKVL", [&](Stage& v) {
    v.dataset = two_components;
    v.id = "N-BUTANE";
  });
  for (const Case& c : cases) {
    for (int64_t mode : {LP_MODE_VALUES_AND_DERIVATIVES, LP_MODE_DERIVATIVES, LP_ICALL_PRECALL, LP_ICALL_RELEASE}) {
      for (const StageProcedure& p : {spykxl(c.v, record), murphreel(c.v, record)}) {
        SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(mode));
        const StageOutcome o = run_stage(p, mode);
        EXPECT_EQ(o.status, LP_STATUS_FAILED);
        EXPECT_TRUE(none_written(o.values_written));
        EXPECT_TRUE(none_written(o.derivatives_written));
        EXPECT_TRUE(o.canaries_intact);
        expect_one_error(kAbsent);
      }
    }
  }
}

TEST_F(LocalStageTest, UnknownComponentEndsTheCallAtTheLookup) {
  Stage v;
  v.id = "UNOBTAINIUM";
  v.dataset = empty_set();  // not even looked at
  for (const StageProcedure& p : {spykxl(v, record), murphreel(v, record)}) {
    const StageOutcome o = run_stage(p, LP_MODE_VALUES_AND_DERIVATIVES);
    EXPECT_EQ(o.status, LP_STATUS_FAILED);
    EXPECT_TRUE(none_written(o.values_written));
    EXPECT_TRUE(none_written(o.derivatives_written));
    EXPECT_TRUE(sink.lines.empty()) << "the platform reports it";
  }
}

// Positions are kept per context: a context closed and opened again in another order (a new
// record) gives the new order, the same identifier spelled otherwise finds the same component,
// and an identifier unknown to the new context is refused again by the platform.
TEST_F(LocalStageTest, PositionsFollowAContextReopenedInAnotherOrder) {
  const double a = 1.0 + kS;
  Stage v;
  auto residual = [&](int64_t component) {
    const double K = k_value(1, component);
    return K < 1.0 ? v.y - a * v.E * K * v.x : v.y / K - a * v.E * v.x;
  };
  for (int repeat = 0; repeat < 2; ++repeat) EXPECT_NEAR(run_stage(spykxl(v, record), LP_MODE_VALUES).values[0], residual(2), 1e-15);
  ASSERT_EQ(tp_context_close(record), TP_OK);
  const int64_t reopened = open_context({"PROPANE", "METHANE"});
  for (const char* id : {"PROPANE", " propane", "PROPANE"}) {
    SCOPED_TRACE(id);
    v.id = id;
    const StageOutcome o = run_stage(spykxl(v, reopened), LP_MODE_VALUES);
    EXPECT_EQ(o.status, LP_STATUS_OK);
    EXPECT_NEAR(o.values[0], residual(1), 1e-15);
  }
  v.id = "N-BUTANE";
  for (int repeat = 0; repeat < 2; ++repeat) EXPECT_EQ(run_stage(spykxl(v, reopened), LP_MODE_VALUES).status, 4);
  v.id = "METHANE";
  const double K = k_value(1, 2);  // methane now at position 2, where the set holds K < 1
  ASSERT_LT(K, 1.0);
  EXPECT_NEAR(run_stage(murphreel(v, reopened), LP_MODE_VALUES).values[0], v.y - (1.0 - v.E) * v.yin - a * v.E * K * v.x, 1e-15);
}

// The host asks for a stage's components in one order on every iteration, and the lookup tries
// the identifier after the last one first; any other order still finds every component.
TEST_F(LocalStageTest, PositionsHoldInAnyOrderOfCalls) {
  const double a = 1.0 + kS;
  Stage v;
  const char* const ids[] = {"METHANE", "PROPANE", "N-BUTANE"};
  for (int64_t component : {1, 2, 3, 1, 2, 3, 3, 2, 1, 2, 2, 1, 3, 1}) {
    SCOPED_TRACE(ids[component - 1]);
    v.id = ids[component - 1];
    const double K = k_value(1, component);
    const double expected = K < 1.0 ? v.y - a * v.E * K * v.x : v.y / K - a * v.E * v.x;
    const StageOutcome o = run_stage(spykxl(v, record), LP_MODE_VALUES);
    EXPECT_EQ(o.status, LP_STATUS_OK);
    EXPECT_NEAR(o.values[0], expected, 1e-15);
  }
}

TEST_F(LocalStageTest, CallModesAndBadInput) {
  const Stage v;
  for (const StageProcedure& p : {spykxl(v, record), murphreel(v, record)}) {
    const StageOutcome derivs_only = run_stage(p, LP_MODE_DERIVATIVES);
    EXPECT_TRUE(none_written(derivs_only.values_written));
    EXPECT_TRUE(all_written(derivs_only.derivatives_written));
    for (int64_t idle : {1, 2, 5}) {
      const StageOutcome o = run_stage(p, idle);
      EXPECT_EQ(o.status, LP_STATUS_OK);
      EXPECT_TRUE(none_written(o.values_written));
      EXPECT_TRUE(none_written(o.derivatives_written));
    }
  }
  Stage nan_T = v, inf_y = v;
  nan_T.T = std::nan("");
  inf_y.y = std::numeric_limits<double>::infinity();
  for (const StageProcedure& p : {spykxl(nan_T, record), murphreel(inf_y, record)}) {
    const StageOutcome o = run_stage(p, LP_MODE_VALUES_AND_DERIVATIVES);
    EXPECT_EQ(o.status, LP_STATUS_FAILED);
    EXPECT_TRUE(none_written(o.values_written));
    expect_one_error("pyKx-F-An input value is not a finite number");
  }
}

}  // namespace
}  // namespace lp::testing
