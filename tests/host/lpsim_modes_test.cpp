// The example host end to end: the built module loaded with dlopen, the platform's context, a
// short case in both modes.
#include <gtest/gtest.h>

#include <fstream>

#include "integrator.h"
#include "local_properties.h"
#include "report.h"
#include "rigorous_properties.h"
#include "session.h"

namespace lpsim {
namespace {

Case short_case(const nlohmann::json& patch = nlohmann::json::object()) {
  std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/flash_drum_short.json");
  nlohmann::json j = nlohmann::json::parse(in);
  j.merge_patch(patch);
  return parse_case(j, "flash_drum_short.json", platform_knows_component);
}

TEST(LpsimModes, ShortCaseAgreesWithinTheCasesTolerance) {
  const Case c = short_case();
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  const RunResult local = session.run(Mode::local, nullptr);
  const RunResult rigorous = session.run(Mode::rigorous, nullptr);
  ASSERT_EQ(local.samples.size(), rigorous.samples.size());
  EXPECT_EQ(local.steps, static_cast<long>(c.solver.end_s / c.solver.step_s));
  const Deviation d = compare(c, local, rigorous);
  EXPECT_TRUE(d.within(c.agreement)) << summary_table(c, {&local, &rigorous}, &d, {});
  // The case moves the drum, the local run refreshed its data set, and only the rigorous run
  // called the platform's thermodynamics at every iteration.
  EXPECT_GT(std::fabs(rigorous.samples.back().u[0] - rigorous.samples.front().u[0]), 0.5);
  EXPECT_GT(local.refreshes, 0);
  // pFlash2_par after every converged step and once more after every refresh.
  EXPECT_GE(local.counters.parameter_calls, local.steps + local.refreshes);
  EXPECT_GT(rigorous.counters.platform_calls, 10 * local.counters.parameter_calls);
  EXPECT_EQ(session.sink().errors(), 0) << session.sink().last_error();
}

// The drum's Jacobian with each property method against differences of its residuals: shows a
// derivative column of a module procedure read in the wrong place. IDEAL gives no liquid heat
// capacity with the enthalpy, so the rigorous method takes it from a second point.
class LpsimJacobian : public ::testing::TestWithParam<const char*> {};

TEST_P(LpsimJacobian, OfEachModeMatchesDifferences) {
  const Case c = short_case({{"property_method", GetParam()}});
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  LocalProperties local(session.module(), session.call_record(), c.components, false, &session.sink());
  RigorousProperties rigorous(session.module(), session.call_record(), c.n(), &session.sink());
  for (PropertyMethod* props : {static_cast<PropertyMethod*>(&local), static_cast<PropertyMethod*>(&rigorous)}) {
    SCOPED_TRACE(props->name());
    FlashDrum drum(c, *props);
    props->start(drum.guess_stage());
    Vec u = drum.initial_guess();
    const DrumInputs in = drum.inputs_at(0.0);
    Accumulation acc;
    acc.steady = false;
    acc.dt_s = 10.0;
    acc.base.N = Vec::Constant(static_cast<Eigen::Index>(c.n()), 5.0);
    acc.base.U = -3.0;
    Vec R, Rp, Rm;
    Mat J, scratch;
    Holdup held;
    drum.evaluate(u, in, acc, R, J, held);
    // The rigorous composition derivatives are forward differences themselves.
    const double tol = props == &local ? 1e-5 : 2e-3;
    for (Eigen::Index k = 0; k < u.size(); ++k) {
      const double h = 1e-6 * std::max(1.0, std::fabs(u[k]));
      Vec up = u, um = u;
      up[k] += h;
      um[k] -= h;
      drum.evaluate(up, in, acc, Rp, scratch, held);
      drum.evaluate(um, in, acc, Rm, scratch, held);
      const Vec fd = (Rp - Rm) / (2 * h);
      for (Eigen::Index r = 0; r < R.size(); ++r)
        EXPECT_NEAR(J(r, k), fd[r], tol * std::max(1.0, std::fabs(fd[r]))) << "row " << r << " column " << k;
    }
  }
}

TEST(LpsimModes, ReusedRigorousDifferencesReachTheSameTrajectoryWithFewerCalls) {
  const Case c = short_case();
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  const RunResult full = session.run(Mode::rigorous, nullptr);
  session.set_reuse_rigorous_derivatives(true);
  const RunResult reused = session.run(Mode::rigorous, nullptr);
  ASSERT_EQ(full.samples.size(), reused.samples.size());
  for (std::size_t k = 0; k < full.samples.size(); ++k)
    ASSERT_LT((full.samples[k].u - reused.samples[k].u).cwiseAbs().maxCoeff(), 1e-6) << "t = " << full.samples[k].t_s;
  EXPECT_LT(reused.counters.platform_calls, full.counters.platform_calls * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Methods, LpsimJacobian, ::testing::Values("PENG-ROB", "IDEAL"),
                         [](const auto& info) { return std::string(info.param) == "IDEAL" ? "Ideal" : "PengRobinson"; });

TEST(LpsimModes, ModuleRefusalOfTheSolverSettingsIsReported) {
  const Case c = short_case({{"solver", {{"procedure_tearing", "none"}}}});
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  try {
    session.run(Mode::local, nullptr);
    FAIL() << "local mode ran with procedure tearing off";
  } catch (const PropertyError& e) {
    EXPECT_NE(std::string(e.what()).find("Procedure Tearing"), std::string::npos) << e.what();
  }
  EXPECT_GE(session.sink().errors(), 1);
}

}  // namespace
}  // namespace lpsim
