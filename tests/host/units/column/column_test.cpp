// The distillation column in both modes: the short case end to end (agreement, the top tray's
// loss of vapour and its return, the phase-fraction product through it), its steady state
// against a tight rigorous steady-state solve tray by tray, the column's Jacobian against
// finite differences of its residuals, and the case file's checks of the column's keys.
#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "units/column/column.h"
#include "host/in_both_modes.h"
#include "host/units/column/column_checks.h"
#include "modulelink/column_bindings.h"
#include "flowsheet/simulation.h"
#include "app/report.h"
#include "app/session.h"

namespace lpsim {
namespace {

nlohmann::json short_json() { return example_json("column_short.json"); }

Case short_case(const nlohmann::json& patch = nlohmann::json::object()) {
  nlohmann::json j = short_json();
  j.merge_patch(patch);
  return parse_case(j, "column_short.json", platform_component_id);
}

std::size_t col(const RunResult& r, const std::string& name) { return column_of(r, name); }

double at(const RunResult& r, std::size_t sample, const std::string& name) {
  return r.samples.at(sample).values[col(r, name)];
}

// One mode's run of a case on a flowsheet of the test's own, with the top tray's SPPHASEF
// history after every sample.
struct TracedRun {
  RunResult result;
  std::vector<std::vector<double>> top_history;  // the state vector of tray 1's phase-fraction residual
  long top_corner_calls = 0;                      // its calls with both a and b vanished
  double feed_kmol_per_s = 0.0;
};

TracedRun traced_run(Session& session, const Case& c, Mode mode) {
  const std::unique_ptr<PropertyProvider> props = session.provider(mode);
  Flowsheet f;
  build_flowsheet(c, *props, f);
  const auto* column = dynamic_cast<const DistillationColumn*>(f.units().back().get());
  EXPECT_NE(column, nullptr);
  TracedRun t;
  t.result = simulate(f, *props, c.solver.integrator_settings(), {}, [&](const RunResult&, double) {
    t.top_history.push_back(column->phase_fraction(0).history());
  });
  t.top_corner_calls = column->phase_fraction(0).corner_calls();
  t.feed_kmol_per_s = std::as_const(*f.units().front()).outlet(0).flow.value;
  return t;
}

class ColumnShortCase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    c_ = new Case(short_case());
    session_ = new Session(*c_, LPSIM_DEFAULT_MODULE, true);
    local_ = new TracedRun(traced_run(*session_, *c_, Mode::local));
    rigorous_ = new TracedRun(traced_run(*session_, *c_, Mode::rigorous));
  }
  static void TearDownTestSuite() {
    delete rigorous_;
    delete local_;
    delete session_;
    delete c_;
  }
  static Case* c_;
  static Session* session_;
  static TracedRun *local_, *rigorous_;
};
Case* ColumnShortCase::c_ = nullptr;
Session* ColumnShortCase::session_ = nullptr;
TracedRun* ColumnShortCase::local_ = nullptr;
TracedRun* ColumnShortCase::rigorous_ = nullptr;

TEST_F(ColumnShortCase, BothModesRunToTheEndAndAgreeWithinTheCasesLimits) {
  const RunResult& l = local_->result;
  const RunResult& r = rigorous_->result;
  ASSERT_EQ(l.samples.size(), r.samples.size());
  EXPECT_EQ(l.steps, static_cast<long>(c_->solver.end_s / c_->solver.step_s));
  const Deviation d = compare(l, r);
  EXPECT_TRUE(d.within(c_->agreement)) << summary_table(*c_, {&l, &r}, &d, {});
  // The local run used the data sets and no platform call at an iteration; the rigorous one
  // called the platform at every iteration.
  EXPECT_GT(l.counters.parameter_calls, 0);
  EXPECT_GT(l.counters.module_s, 0.0);
  EXPECT_GT(r.counters.host_platform_s, 0.0);
  // The pattern of the Jacobian stays: one symbolic analysis for the whole run.
  EXPECT_EQ(l.symbolic_analyses, 1);
  EXPECT_EQ(r.symbolic_analyses, 1);
  EXPECT_GT(l.linear_algebra_s, 0.0);
  EXPECT_EQ(session_->sink().errors(), 0) << session_->sink().last_error();
}

// Tray 1 loses its vapour after the duty drop and regains it after the rise, in both modes;
// the product (V / F) s stays zero at every point, the K-value correction is positive only
// while the vapour is gone, and SPPHASEF's history (a, b at its last derivative evaluations)
// follows the change: a falls to zero (to round-off) with b rising, and back.
TEST_F(ColumnShortCase, TheTopTrayLosesItsVapourAndRegainsItInBothModes) {
  for (const TracedRun* t : {local_, rigorous_}) {
    const RunResult& r = t->result;
    SCOPED_TRACE(r.mode);
    const std::size_t V = col(r, "column.tray_01.vapour_kmol_per_s"), s = col(r, "column.tray_01.K_correction");
    bool collapsed = false, regained = false;
    for (std::size_t k = 0; k < r.samples.size(); ++k) {
      const double a = r.samples[k].values[V] / t->feed_kmol_per_s, b = r.samples[k].values[s];
      EXPECT_LT(std::fabs(a * b), 1e-8) << "t = " << r.samples[k].t_s;
      EXPECT_GE(a, 0.0);
      EXPECT_GE(b, 0.0);
      if (b > 1e-3) {
        EXPECT_LT(a, 1e-12) << "t = " << r.samples[k].t_s;
        collapsed = true;
      } else if (collapsed && a > 0.1) {
        regained = true;
      }
      // The phase-fraction residual's state: initialised, and its latest pair is the solution's.
      const std::vector<double>& w = t->top_history.at(k);
      ASSERT_EQ(w.size(), kPhaseFractionStateWords);
      EXPECT_EQ(w[5], 999.0);
      EXPECT_NEAR(w[1], a, 1e-6 + 1e-6 * a);
      EXPECT_NEAR(w[2], b, 1e-6);
    }
    EXPECT_TRUE(collapsed);
    EXPECT_TRUE(regained);
    // The change passes the corner where both vanish, where SPPHASEF's slopes come from its history.
    EXPECT_GT(t->top_corner_calls, 0);
    EXPECT_EQ(at(r, 0, "column.single_phase_trays"), 0.0);
    EXPECT_EQ(at(r, r.samples.size() - 1, "column.single_phase_trays"), 0.0);
  }
}

// The steady state the local run starts from (held until the feed step) against an independent
// steady-state solve of the same column in rigorous mode with a tight tolerance, tray by tray.
TEST_F(ColumnShortCase, LocalSteadyStateMatchesATightRigorousSteadyStateTrayByTray) {
  const Case tight = short_case({{"solver", {{"newton_tolerance", 1e-12}, {"end_s", 10.0}}}});
  // On the suite's session (a second handshake would leave the module with its handler).
  const std::unique_ptr<PropertyProvider> props = session_->provider(Mode::rigorous);
  Flowsheet f;
  build_flowsheet(tight, *props, f);
  const RunResult rig = simulate(f, *props, tight.solver.integrator_settings(), {}, {});
  const RunResult& l = local_->result;
  // The last local sample before the feed step.
  std::size_t before = 0;
  while (before + 1 < l.samples.size() && l.samples[before + 1].t_s < 60.0) ++before;
  ASSERT_GT(before, 0u);
  const int trays = short_json()["units"][1]["trays"].get<int>();
  for (int k = 1; k <= trays + 1; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, k <= trays ? "column.tray_%02d." : "column.reboiler.", k);
    SCOPED_TRACE(name);
    const std::string stage = name;
    EXPECT_NEAR(at(l, before, stage + "T_C"), at(rig, 0, stage + "T_C"), 1e-4);
    EXPECT_NEAR(at(l, before, stage + "P_bar"), at(rig, 0, stage + "P_bar"), 1e-6);
    EXPECT_NEAR(at(l, before, stage + "liquid_holdup_kmol"), at(rig, 0, stage + "liquid_holdup_kmol"), 1e-5);
    for (const std::string& id : tight.components) {
      EXPECT_NEAR(at(l, before, stage + "x_" + id), at(rig, 0, stage + "x_" + id), 1e-6);
      EXPECT_NEAR(at(l, before, stage + "y_" + id), at(rig, 0, stage + "y_" + id), 1e-6);
    }
  }
  // And it is a steady state: the local run has not moved before the step.
  EXPECT_NEAR(at(l, before, "column.tray_01.T_C"), at(l, 0, "column.tray_01.T_C"), 1e-6);
}

// The column's analytic Jacobian, accumulation terms included, against central differences of
// its residuals, in both modes, at a state off the steady state where every tray holds both
// phases; and the linear solver's step against a dense LU of that Jacobian.
TEST_F(ColumnShortCase, JacobianMatchesFiniteDifferencesInBothModes) {
  test::in_both_modes(*session_, *c_, [&](Flowsheet& f, PropertyProvider&, Mode) {
    f.at_time(0.0);
    f.start();
    const OffSteadyState state = off_steady_state(f);
    const int checked = expect_jacobian_matches_central_differences(f, state, 2e-5);
    EXPECT_GT(checked, 10000);
    // The Newton step of the host's linear algebra (the band LU for this banded Jacobian) is the
    // dense LU's, and a second solve of the same pattern sets nothing up anew.
    Vec R, held;
    f.evaluate(state.u, state.acc, R, held);
    Eigen::MatrixXd J;
    f.jacobian(J);
    LinearSolver solver;
    Vec du;
    ASSERT_TRUE(solver.solve(f, R, du));
    ASSERT_TRUE(solver.solve(f, R, du));
    EXPECT_EQ(solver.analyses, 1);
    const Vec dense = J.partialPivLu().solve(-R);
    EXPECT_LT((du - dense).cwiseAbs().maxCoeff(), 1e-9 * (1.0 + dense.cwiseAbs().maxCoeff()));
  });
}

TEST(ColumnCase, RejectsInconsistentKeysNamingTheField) {
  struct Bad {
    const char* what;
    nlohmann::json patch;  // into the column unit
    const char* field;
  };
  const Bad cases[] = {
      {"feed tray below the column", {{"feed_tray", 9}}, "feed_tray"},
      {"a change that ends before it starts",
       {{"reboiler_duty", {{"initial_kW", 700.0}, {"changes", {{{"start_s", 50.0}, {"end_s", 40.0}, {"final_kW", 1.0}}}}}}},
       "end_s"},
      {"changes out of order",
       {{"reboiler_duty",
         {{"initial_kW", 700.0},
          {"changes", {{{"start_s", 50.0}, {"end_s", 60.0}, {"final_kW", 1.0}}, {{"start_s", 55.0}, {"end_s", 70.0}, {"final_kW", 1.0}}}}}}},
       "start_s"},
      {"an efficiency above 1", {{"murphree_efficiency", 1.5}}, "murphree_efficiency"},
      // Without reflux the trays above the feed dry out and the column has no solution.
      {"no reflux", {{"reflux_ratio", 0.0}}, "reflux_ratio"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.what);
    nlohmann::json j = short_json();
    j["units"][1].merge_patch(b.patch);
    try {
      parse_case(j, "column_short.json", platform_component_id);
      ADD_FAILURE() << "accepted";
    } catch (const CaseError& e) {
      EXPECT_NE(e.field().find(b.field), std::string::npos) << e.field() << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace lpsim
