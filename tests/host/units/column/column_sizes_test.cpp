// Columns of few and many trays start and run in both modes. At 48 trays and more the local
// steady-state solve from the guess once took a step cut to a millionth of a nearly singular
// Newton direction, which threw a tray to 1e10 K with no liquid left, and the module rightly
// refused the composition: the run died before its first output. Beyond about 55 trays the
// guess's linear temperature profile left trays above their bubble points, where no settling
// step could start; the guess now starts every stage at its bubble point.
#include <gtest/gtest.h>

#include <fstream>

#include "flowsheet/simulation.h"
#include "app/report.h"
#include "app/session.h"

namespace lpsim {
namespace {

Case sized_case(int trays) {
  std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/column_short.json");
  nlohmann::json j = nlohmann::json::parse(in);
  j["units"][1]["trays"] = trays;
  j["units"][1]["feed_tray"] = (trays + 1) / 2;
  j["solver"]["end_s"] = 20.0;
  return parse_case(j, "column_short.json", platform_component_id);
}

TEST(ColumnSizes, FewAndManyTraysRunInBothModesAndAgree) {
  for (const int trays : {3, 48, 80, 100}) {
    SCOPED_TRACE(trays);
    const Case c = sized_case(trays);
    Session session(c, LPSIM_DEFAULT_MODULE, true);
    const RunResult l = session.run(Mode::local, {});
    const RunResult r = session.run(Mode::rigorous, {});
    ASSERT_EQ(l.samples.size(), r.samples.size());
    EXPECT_EQ(l.steps, static_cast<long>(c.solver.end_s / c.solver.step_s));
    const Deviation d = compare(l, r);
    EXPECT_TRUE(d.within(c.agreement)) << summary_table(c, {&l, &r}, &d, {});
    EXPECT_EQ(session.sink().errors(), 0) << session.sink().last_error();
  }
}

// The shipped column cut to 3 trays, through the reboiler duty's rise from 900 s: the top tray's
// vapour fraction goes from 0.006 to 0.3 in one step. Its vapour is what little of the entering
// vapour the cold reflux leaves, so a K-value error of 1.2e-4 (within the case's model-error
// limit of 1e-3) once moved it by 1.7e-2 against a limit of 1e-2; the trays now hold their K-values
// and liquid volumes to a tenth of the limit. Refits at the steps' predicted ends keep the
// re-solves that costs rare: local mode's Newton iterations stay within 1.3 times rigorous mode's.
TEST(ColumnSizes, ATrayRegainingItsVapourInOneStepAgreesWithFewResolves) {
  std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/column.json");
  nlohmann::json j = nlohmann::json::parse(in);
  j["units"][1]["trays"] = 3;
  j["units"][1]["feed_tray"] = 2;
  j["solver"]["end_s"] = 930.0;
  const Case c = parse_case(j, "column.json", platform_component_id);
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  const RunResult l = session.run(Mode::local, {});
  const RunResult r = session.run(Mode::rigorous, {});
  const Deviation d = compare(l, r);
  EXPECT_TRUE(d.within(c.agreement)) << summary_table(c, {&l, &r}, &d, {});
  EXPECT_GT(l.counters.predicted_fits, 0);
  EXPECT_LE(l.newton_iterations, 1.3 * static_cast<double>(r.newton_iterations));
  EXPECT_EQ(session.sink().errors(), 0) << session.sink().last_error();
}

// Before the feed's step at 300 s the shipped column rests at its steady state: a tray whose state
// has not moved since its models were checked is neither refitted after a step nor at the step's
// predicted end. Only the reflux drum's and the condenser's single-phase fits run, once a step.
TEST(ColumnSizes, TraysAtRestAreNotRefitted) {
  std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/column.json");
  const nlohmann::json shipped = nlohmann::json::parse(in);
  long fits[2] = {};
  for (const int steps : {1, 20}) {
    nlohmann::json j = shipped;
    j["units"][1]["trays"] = 3;
    j["units"][1]["feed_tray"] = 2;
    j["solver"]["end_s"] = 5.0 * steps;
    const Case c = parse_case(j, "column.json", platform_component_id);
    Session session(c, LPSIM_DEFAULT_MODULE, true);
    fits[steps == 1 ? 0 : 1] = session.run(Mode::local, {}).counters.parameter_calls;
  }
  EXPECT_EQ(fits[1] - fits[0], 2 * 19);
}

}  // namespace
}  // namespace lpsim
