// The example host end to end: the built module loaded with dlopen, the platform's context, a
// short case in both modes.
#include <gtest/gtest.h>

#include <fstream>

#include "flash_drum.h"
#include "integrator.h"
#include "report.h"
#include "session.h"

namespace lpsim {
namespace {

// The patch goes in before parse_case, so an override is parsed like a value in the file.
// merge_patch merges nested objects key by key: {"solver": {"procedure_tearing": "none"}} replaces
// that one setting and keeps the rest of the solver block, while a null would delete its key.
Case short_case(const nlohmann::json& top = nlohmann::json::object()) {
  std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/flash_drum_short.json");
  nlohmann::json j = nlohmann::json::parse(in);
  j.merge_patch(top);
  return parse_case(j, "flash_drum_short.json", platform_knows_component);
}

// Returns a value, so it cannot use ASSERT or FAIL; an unknown name marks the test failed and the
// caller carries on with column 0.
std::size_t col(const RunResult& r, const std::string& name) {
  for (std::size_t k = 0; k < r.columns.size(); ++k)
    if (r.columns[k].name == name) return k;
  ADD_FAILURE() << "no column " << name;
  return 0;
}

TEST(LpsimModes, ShortCaseAgreesWithinTheCasesTolerance) {
  const Case c = short_case();
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  const RunResult local = session.run(Mode::local, nullptr);
  const RunResult rigorous = session.run(Mode::rigorous, nullptr);
  ASSERT_EQ(local.samples.size(), rigorous.samples.size());
  // The cast truncates, so end_s / step_s must not land just under a whole number: 0.3 / 0.1 gives
  // 2.999... in doubles and would expect 2 steps.
  EXPECT_EQ(local.steps, static_cast<long>(c.solver.end_s / c.solver.step_s));
  const Deviation d = compare(local, rigorous);
  EXPECT_TRUE(d.within(c.agreement)) << summary_table(c, {&local, &rigorous}, &d, {});
  // The case moves the drum, the local run refreshed its data set, and only the rigorous run
  // called the platform's thermodynamics at every iteration.
  const std::size_t T = col(rigorous, "drum.T_C");
  EXPECT_GT(std::fabs(rigorous.samples.back().values[T] - rigorous.samples.front().values[T]), 0.5);
  EXPECT_GT(local.refreshes, 0);
  // pFlash2_par after every converged step and once more after every refresh.
  EXPECT_GE(local.counters.parameter_calls, local.steps + local.refreshes);
  EXPECT_GT(rigorous.counters.platform_calls, 2 * local.counters.parameter_calls);
  // Both runs report into the session's one sink, so this covers local and rigorous together.
  EXPECT_EQ(session.sink().errors(), 0) << session.sink().last_error();
}

// The drum's Jacobian with each mode's properties against differences of its residuals: shows a
// derivative column of a module procedure read in the wrong place, or a wrong derivative of the
// platform's phase properties.
class LpsimJacobian : public ::testing::TestWithParam<const char*> {};

// Central differences of the residuals, one unknown at a time, stand as the reference for the
// analytic Jacobian of the same flowsheet.
TEST_P(LpsimJacobian, OfEachModeMatchesDifferences) {
  const Case c = short_case({{"property_method", GetParam()}});
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  for (const Mode mode : {Mode::local, Mode::rigorous}) {
    SCOPED_TRACE(mode == Mode::local ? "local" : "rigorous");
    const std::unique_ptr<PropertyProvider> props = session.provider(mode);
    Flowsheet f;
    build_flowsheet(c, *props, f);
    f.at_time(0.0);
    f.start();
    const Vec u = f.initial_guess();
    Accumulation acc;
    acc.steady = false;
    acc.dt_s = 10.0;
    acc.base = Vec::Constant(static_cast<Eigen::Index>(f.holdup_size()), 5.0);
    acc.base[static_cast<Eigen::Index>(c.n())] = -3.0;
    Vec R, Rp, Rm, held;
    Eigen::MatrixXd J;
    // jacobian() takes no state and answers for the point last evaluated, so J has to be taken
    // here, before the loop evaluates at shifted points.
    f.evaluate(u, acc, R, held);
    f.jacobian(J);
    for (Eigen::Index k = 0; k < u.size(); ++k) {
      // The shift is relative for large unknowns and absolute for small ones: 3e-4 at u = 300,
      // 1e-6 at u = 0.2 or 0, so it never vanishes.
      const double h = 1e-6 * std::max(1.0, std::fabs(u[k]));
      Vec up = u, um = u;
      up[k] += h;
      um[k] -= h;
      f.evaluate(up, acc, Rp, held);
      f.evaluate(um, acc, Rm, held);
      const Vec fd = (Rp - Rm) / (2 * h);
      // The tolerance scales the same way: 1e-5 for slopes up to 1, 0.02 for a slope of 2000.
      for (Eigen::Index r = 0; r < R.size(); ++r)
        EXPECT_NEAR(J(r, k), fd[r], 1e-5 * std::max(1.0, std::fabs(fd[r])))
            << "row " << f.unknown_name(static_cast<std::size_t>(r)) << " column "
            << f.unknown_name(static_cast<std::size_t>(k));
    }
  }
}

// Test names allow no hyphen, so PENG-ROB needs a spelling of its own.
INSTANTIATE_TEST_SUITE_P(Methods, LpsimJacobian, ::testing::Values("PENG-ROB", "IDEAL"),
                         [](const auto& info) { return std::string(info.param) == "IDEAL" ? "Ideal" : "PengRobinson"; });

TEST(LpsimModes, ReusedRigorousDerivativesReachTheSameTrajectoryWithFewerDirections) {
  const Case c = short_case();
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  const RunResult full = session.run(Mode::rigorous, nullptr);
  // Set between the two runs, so the first one is the reference with the session's default. Each
  // value may then differ by 1e-6 of its size, or by 1e-6 outright below 1.
  session.set_reuse_rigorous_derivatives(true);
  const RunResult reused = session.run(Mode::rigorous, nullptr);
  ASSERT_EQ(full.samples.size(), reused.samples.size());
  for (std::size_t k = 0; k < full.samples.size(); ++k)
    for (std::size_t j = 0; j < full.columns.size(); ++j)
      ASSERT_NEAR(full.samples[k].values[j], reused.samples[k].values[j], 1e-6 * std::max(1.0, std::fabs(full.samples[k].values[j])))
          << "t = " << full.samples[k].t_s << ", " << full.columns[j].name;
  EXPECT_NE(reused.note, full.note);
}

TEST(LpsimModes, ModuleRefusalOfTheSolverSettingsIsReported) {
  const Case c = short_case({{"solver", {{"procedure_tearing", "none"}}}});
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  // Another exception type would escape the handler and fail the test as well.
  try {
    session.run(Mode::local, nullptr);
    FAIL() << "local mode ran with procedure tearing off";
  } catch (const PropertyError& e) {
    EXPECT_NE(std::string(e.what()).find("Procedure Tearing"), std::string::npos) << e.what();
  }
  EXPECT_GE(session.sink().errors(), 1);
}

TEST(LpsimModes, PhaseSetsNotYetOfferedAreRefusedWithTheirNames) {
  const Case c = short_case();
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  for (const Mode mode : {Mode::local, Mode::rigorous}) {
    const std::unique_ptr<PropertyProvider> props = session.provider(mode);
    try {
      // The refusal comes from stage() itself, without a run, and must quote the label it was
      // given.
      props->stage(PhaseSet::vapour_two_liquids, "decanter");
      FAIL();
    } catch (const PropertyError& e) {
      EXPECT_NE(std::string(e.what()).find("vapour and two liquids (asked for decanter)"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace lpsim
