// The summary's warnings of cases that run but may not mean what the user thinks.
#include "app/warnings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/session.h"

namespace lpsim {
namespace {

Case example(const std::string& file, const nlohmann::json& patch = nlohmann::json::object()) {
  std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/" + file);
  nlohmann::json j = nlohmann::json::parse(in);
  // A merge patch changes only the keys it names, also inside nested objects, and a null value
  // deletes its key. The default empty object leaves the example as it is.
  j.merge_patch(patch);
  return parse_case(j, file, platform_component_id);
}

TEST(CaseWarnings, AFreeWaterDrumWithoutAFreeWaterMethodSaysWhichModelItsWaterTakes) {
  const Case with = example("flash_drum_free_water_short.json");
  EXPECT_TRUE(case_warnings(with).empty());
  // The null removes the method from the example, leaving the rest of the case equal to the one
  // above.
  const Case without = example("flash_drum_free_water_short.json", {{"free_water_method", nullptr}});
  const std::vector<std::string> w = case_warnings(without);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_NE(w[0].find("no free_water_method: its free water takes the property method PENG-ROB"), std::string::npos) << w[0];
  EXPECT_TRUE(case_warnings(example("flash_drum_short.json")).empty());
}

// A run whose steps were solved again: steps (after the initial state) of which `resolved` were.
RunResult resolving_run(int steps, int resolved) {
  RunResult r;
  r.mode = "local";
  r.samples.resize(static_cast<std::size_t>(steps) + 1);
  // If these counted, the row with 15 of 30 steps would reach 16 and wrongly cross the half. The
  // loop below needs resolved to be no larger than steps, or it would index past the samples.
  r.samples[0].refreshes = 3;  // the initial steady state is no step
  for (int k = 1; k <= resolved; ++k) r.samples[static_cast<std::size_t>(k)].refreshes = 1;
  return r;
}

TEST(RunWarnings, ResolvesInMoreThanHalfTheStepsNameTheSettingThatCausesThem) {
  // The threshold is strict: 15 of 30 steps stays silent and 16 warns. Empty braces for solver
  // make a null JSON value, so that row's patch drops any solver section of the example.
  const struct {
    const char* label;
    nlohmann::json solver;
    int steps, resolved;
    const char* said;  // nullptr: no warning
  } cases[] = {
      {"half the steps", {{"k_relaxation", true}}, 30, 15, nullptr},
      {"no step", {}, 30, 0, nullptr},
      {"k_relaxation", {{"k_relaxation", true}}, 30, 16, "16 of its 30 steps again (after a refresh beyond tolerance or for local-model error); solver.k_relaxation is true"},
      {"no refits at predicted ends", {{"refit_at_prediction", false}}, 30, 30, "solver.refit_at_prediction is false"},
      {"the tolerances", {{"model_error_limit", 1e-5}}, 30, 29, "solver.model_error_limit (1e-05)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Case k = example("flash_drum_short.json", {{"solver", c.solver}});
    const std::vector<std::string> w = run_warnings(k, resolving_run(c.steps, c.resolved));
    if (!c.said) {
      // The message is evaluated only if the expectation fails, that is when w has a first
      // element.
      EXPECT_TRUE(w.empty()) << w.front();
      continue;
    }
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find(c.said), std::string::npos) << w[0];
  }
}

TEST(Warnings, SectionSaysEachOnceAndNothingWithoutWarnings) {
  EXPECT_EQ(warnings_section({}), "");
  const std::string s = warnings_section({"a", "b", "a"});
  EXPECT_NE(s.find("warnings"), std::string::npos);
  // The first and last occurrence coincide, so the repeated "a" is listed once.
  EXPECT_EQ(s.find("- a"), s.rfind("- a"));
  EXPECT_NE(s.find("- b"), std::string::npos);
}

}  // namespace
}  // namespace lpsim
