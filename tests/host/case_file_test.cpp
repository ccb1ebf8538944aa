/*
 * Checks the reader of a case with one feed and one drum, whose sections sit at the top level of
 * the JSON. A table of patches, each merged into a fresh valid case, drives one parameterised test
 * that expects an error naming the field. Further tests follow settings into solver codes,
 * evaluate the composition step and the duty ramp around their switching times, and load files
 * that are absent, cut short or shipped as examples.
 */
#include "case_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "session.h"
#include "simple_properties.h"

namespace lpsim {
namespace {

// One row of the table. The description doubles as the test's name, the field must equal the
// reported path, and the message need only occur in the error's text.
struct BadCase {
  const char* what;
  nlohmann::json patch;  // merged into the valid case (null removes a field)
  const char* field;
  const char* message;
};

class CaseFileErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(CaseFileErrors, NameTheField) {
  const BadCase& b = GetParam();
  nlohmann::json j = test::simple_case_json();
  // A merge patch descends into objects and changes just the leaves it names, but replaces arrays
  // whole. That is why a row for one bad component spells out the full list.
  j.merge_patch(b.patch);
  // D is left out on purpose of both this check and the valid case; the row that gives a fraction
  // for it expects the complaint about the case's own list.
  const ComponentCheck known = [](std::string_view id) { return id == "A" || id == "B" || id == "C"; };
  try {
    parse_case(j, "test", known);
    // FAIL returns from the test and throws nothing, so the handler below does not see it.
    FAIL() << "accepted: " << j.dump();
  } catch (const CaseError& e) {
    EXPECT_EQ(e.field(), b.field) << e.what();
    EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(b.field), std::string::npos) << e.what();
  }
}

using nlohmann::json;
// Each patch spoils one value and leaves the rest valid. Setting A to 0.2 in the feed keeps the
// other two fractions, 0.7 together, so the message must report 0.9. A null in a patch takes the
// field away, which is how the rows for missing fields are made.
INSTANTIATE_TEST_SUITE_P(
    Table, CaseFileErrors,
    ::testing::Values(
        BadCase{"unknown component", json{{"components", {"A", "B", "XX"}}}, "components[2]", "unknown component \"XX\""},
        BadCase{"repeated component", json{{"components", {"A", "B", "A"}}}, "components[2]", "listed twice"},
        BadCase{"missing drum volume", json{{"drum", {{"volume_m3", nullptr}}}}, "drum.volume_m3", "missing"},
        BadCase{"missing feed", json{{"feed", nullptr}}, "feed", "missing"},
        BadCase{"negative volume", json{{"drum", {{"volume_m3", -2.0}}}}, "drum.volume_m3", "not physical"},
        BadCase{"zero feed", json{{"feed", {{"flow_kmol_per_h", 0.0}}}}, "feed.flow_kmol_per_h", "not physical"},
        BadCase{"below absolute zero", json{{"feed", {{"T_C", -300.0}}}}, "feed.T_C", "not physical"},
        BadCase{"text for a number", json{{"solver", {{"step_s", "five"}}}}, "solver.step_s", "expected a number"},
        BadCase{"fractions not summing to 1", json{{"feed", {{"composition", {{"A", 0.2}}}}}}, "feed.composition",
                "sum to 0.9"},
        BadCase{"negative fraction",
                json{{"initial_guess", {{"liquid", {{"A", -0.1}, {"B", 0.5}, {"C", 0.6}}}}}}, "initial_guess.liquid.A",
                "not physical"},
        BadCase{"fraction of a foreign component",
                json{{"feed", {{"composition_step", {{"composition", {{"D", 0.1}}}}}}}},
                "feed.composition_step.composition.D", "not in the case's component list"},
        BadCase{"ramp ending before it starts", json{{"heat_duty", {{"ramp", {{"end_s", 50.0}}}}}},
                "heat_duty.ramp.end_s", "must end after it starts"},
        BadCase{"unknown integrator", json{{"solver", {{"integrator", "rk4"}}}}, "solver.integrator",
                "\"rk4\" is not one of"},
        BadCase{"unknown property method", json{{"property_method", "NRTL"}}, "property_method", "is not one of"},
        BadCase{"end before one step", json{{"solver", {{"end_s", 1.0}}}}, "solver.end_s", "shorter than one step"},
        BadCase{"vapour fraction of one", json{{"initial_guess", {{"vapour_fraction", 1.0}}}},
                "initial_guess.vapour_fraction", "below 1"}),
    [](const auto& info) {
      // Replaces whatever GoogleTest does not allow in a name, so "negative volume" runs as
      // "negative_volume".
      std::string s = info.param.what;
      for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

TEST(CaseFile, SettingsReachTheOptionCodesAndEventsApply) {
  const Case c = test::simple_case(
      {{"solver", {{"procedure_tearing", "start"}, {"tear_update", "wegstein"}, {"refresh_tolerance", {{"relative", 1e-3}, {"absolute", 2e-6}}}}}});
  EXPECT_EQ(c.solver.procedure_tearing, 2);
  EXPECT_EQ(c.solver.tear_update, 2);
  EXPECT_EQ(c.solver.integration_method(), 1);
  EXPECT_DOUBLE_EQ(c.solver.refresh_relative, 1e-3);
  EXPECT_DOUBLE_EQ(c.solver.initial_refresh_absolute, 2e-6);  // defaults to the run's tolerance
  // The step takes effect at its own time: just before 50 s the fraction of A is still 0.3, and at
  // exactly 50 s it is already 0.25.
  EXPECT_DOUBLE_EQ(c.feed_composition(49.9)[0], 0.3);
  EXPECT_DOUBLE_EQ(c.feed_composition(50.0)[0], 0.25);
  // The ramp starts from 150 kW and gains 50 kW in 50 s.
  EXPECT_DOUBLE_EQ(c.duty_at_kW(100.0), 150.0);
  EXPECT_DOUBLE_EQ(c.duty_at_kW(150.0), 200.0);
  // Long after the ramp the duty holds its end value. Carried on at 1 kW per second it would have
  // reached 10050 kW by then.
  EXPECT_DOUBLE_EQ(c.duty_at_kW(1e4), 250.0);
}

TEST(CaseFile, FileErrorsNameTheFile) {
  // The inner handler inspects the message and the outer macro checks the type, so both are
  // verified with one call.
  EXPECT_THROW(
      {
        try {
          load_case("/nonexistent/case.json", nullptr);
        } catch (const CaseError& e) {
          EXPECT_NE(std::string(e.what()).find("/nonexistent/case.json"), std::string::npos);
          // Passes the error on to EXPECT_THROW, which would otherwise report that nothing was
          // thrown.
          throw;
        }
      },
      CaseError);
  const std::string path = ::testing::TempDir() + "lpsim_bad_case.json";
  {
    // The text breaks off where a value is due. The temporary stream closes at the end of the
    // statement, so the file is complete on disk before it is read.
    std::ofstream(path) << "{\"components\": [\"A\", \"B\"], \"drum\": ";
  }
  try {
    load_case(path, nullptr);
    FAIL();
  } catch (const CaseError& e) {
    EXPECT_NE(std::string(e.what()).find("not valid JSON"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  std::remove(path.c_str());
}

TEST(CaseFile, ExamplesParseAgainstThePlatformsComponents) {
  for (const char* name : {"flash_drum.json", "flash_drum_short.json"}) {
    SCOPED_TRACE(name);
    const Case c = load_case(std::string(LPSIM_EXAMPLES_DIR) + "/" + name, platform_knows_component);
    EXPECT_GE(c.n(), 2u);
  }
  // A made-up id must be refused, or the check used in the loop would accept anything.
  EXPECT_FALSE(platform_knows_component("UNOBTAINIUM"));
}

}  // namespace
}  // namespace lpsim
