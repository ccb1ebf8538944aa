/*
 * Feeds the case reader good and bad input and checks what it refuses and what it makes of the
 * rest. Bad cases are rows of a table: each applies a few edits to a fresh copy of one valid case,
 * and the parse must fail with an error that names the field at fault. The remaining tests cover
 * normalised compositions, settings turned into solver codes, defaults, and errors met when
 * loading from disk. The last ones hold the example cases and the written key reference against
 * the reader and its schema.
 */
#include "case/case_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/session.h"
#include "host/simple_properties.h"

namespace lpsim {
namespace {

using nlohmann::json;

// One row of the table. The edits address the JSON with slashes ("/units/0/T_C"), while the field
// is written as the reader reports it, with dots and brackets ("units[0].T_C"). The field must
// match exactly; the message is only a fragment of the full text, so wording around it can change
// freely.
struct BadCase {
  const char* what;
  json edits;  // JSON pointer -> new value (null removes it), applied to the valid case
  const char* field;
  const char* message;
};

// Applies the edits to a new copy of the valid case, so that no row sees another's changes.
// Writing to a key that does not exist creates it, and writing to the index just past the end of
// an array appends: the valid case has two units, so "/units/2" adds a third.
json edited(const json& edits) {
  json j = test::simple_case_json();
  for (auto it = edits.begin(); it != edits.end(); ++it) {
    const json::json_pointer at(it.key());
    // Removal goes through the parent, because erase takes a key of the object that holds it. For
    // "/solver" the parent is the root itself. This works for object members only: erasing an
    // array element by a string key throws.
    if (it.value().is_null())
      j[at.parent_pointer()].erase(at.back());
    else
      j[at] = it.value();
  }
  return j;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadCase.
// Without it a failing row would be printed as raw bytes.
void PrintTo(const BadCase& b, std::ostream* os) { *os << b.what; }

class CaseFileErrors : public ::testing::TestWithParam<BadCase> {};

// Runs once per row. An exception of another type than CaseError is not caught here and fails the
// row as well.
TEST_P(CaseFileErrors, NameTheField) {
  const BadCase& b = GetParam();
  const json j = edited(b.edits);
  // D is known to the platform but is not in the valid case's list of A, B and C. That keeps two
  // errors apart: "DD" is an unknown component, while a fraction given for D is foreign to this
  // case.
  const ComponentCheck known = [](std::string_view id) { return id == "A" || id == "B" || id == "C" || id == "D"; };
  try {
    // The list of ids supplies the nearest match and the listing in the unknown-component message;
    // the check before it decides what is accepted.
    parse_case(j, "test", known, {"A", "B", "C", "D"});
    // Reached only if the parse accepted the bad case; the dump shows the edited JSON that got
    // through.
    FAIL() << "accepted: " << j.dump();
  } catch (const CaseError& e) {
    EXPECT_EQ(e.field(), b.field) << e.what();
    EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    // The field must also stand in the text itself, since that is what a user gets to read, not
    // just in the error's accessor.
    EXPECT_NE(std::string(e.what()).find(b.field), std::string::npos) << e.what();
  }
}

// Each row breaks one thing, so that the field reported can only be the one under test. Rows that
// write "/units/2" append a unit behind the feed and the drum, hence the paths under units[2].
// Sums follow from the valid feed of 0.3, 0.3 and 0.4: with A at 0.2 they give 0.9, and with A at
// 0.30011 they give 1.00011, which is off by 0.00011 and just past the tolerance of 0.0001.
// "feed.outlet" and "feed" are one stream, so the row using the long form expects the short one in
// the message.
INSTANTIATE_TEST_SUITE_P(
    Table, CaseFileErrors,
    ::testing::Values(
        // Keys that are not in the schema, each with the nearest valid key.
        BadCase{"misspelt top key", {{"/solvr", json::object()}}, "solvr", "the nearest valid key is \"solver\""},
        BadCase{"misspelt agreement", {{"/agrement", json::object()}}, "agrement", "nearest valid key is \"agreement\""},
        BadCase{"misspelt composition step", {{"/units/0/composition_setp", json::object()}},
                "units[0].composition_setp", "nearest valid key is \"composition_step\""},
        BadCase{"misspelt ramp", {{"/units/1/heat_duty/rmap", json::object()}}, "units[1].heat_duty.rmap",
                "nearest valid key is \"ramp\""},
        BadCase{"misspelt Newton tolerance", {{"/solver/newton_tolerence", 1e-8}}, "solver.newton_tolerence",
                "nearest valid key is \"newton_tolerance\""},
        BadCase{"misspelt unit type", {{"/units/1/type", "flash_drun"}}, "units[1].type",
                "unknown unit type \"flash_drun\"; the nearest is \"flash_drum\" (types: feed, flash_drum"},
        // Unknown ids, with the valid ones.
        BadCase{"unknown component", {{"/components", {"A", "B", "DD"}}}, "components[2]",
                "unknown component \"DD\" (not in the platform's database); the nearest is \"D\"; the platform's "
                "components are A, B, C, D"},
        BadCase{"repeated component", {{"/components", {"A", "B", "A"}}}, "components[2]", "listed twice"},
        BadCase{"fraction of a foreign component", {{"/units/0/composition_step/composition/D", 0.1}},
                "units[0].composition_step.composition.D", "not in the case's component list (A, B, C)"},
        BadCase{"unknown inlet stream", {{"/units/1/inlet", "fed"}}, "units[1].inlet",
                "unknown stream \"fed\"; the streams are: feed, drum.liquid, drum.vapour"},
        BadCase{"stream entering two units",
                {{"/units/2", {{"type", "splitter"}, {"id", "second"}, {"inlet", "feed.outlet"}, {"fractions", {{"all", 1.0}}}}}},
                "units[2].inlet",
                "the stream \"feed\" already enters unit \"drum\""},
        // The mixer and the splitter behind the drum: keys, streams and fractions.
        BadCase{"mixer key misspelt", {{"/units/2", {{"type", "mixer"}, {"id", "mix"}, {"inlet", {"drum.liquid"}}}}},
                "units[2].inlet", "the nearest valid key is \"inlets\""},
        BadCase{"mixer of an unknown stream",
                {{"/units/2", {{"type", "mixer"}, {"id", "mix"}, {"inlets", {"drum.liquid", "drum.steam"}}}}},
                "units[2].inlets[1]", "unknown stream \"drum.steam\"; the streams are: feed, drum.liquid, drum.vapour, mix"},
        BadCase{"mixer of no stream", {{"/units/2", {{"type", "mixer"}, {"id", "mix"}, {"inlets", json::array()}}}},
                "units[2].inlets", "expected at least one stream"},
        BadCase{"mixer of a stream that enters the drum",
                {{"/units/2", {{"type", "mixer"}, {"id", "mix"}, {"inlets", {"drum.vapour", "feed"}}}}},
                "units[2].inlets[1]", "the stream \"feed\" already enters unit \"drum\""},
        BadCase{"splitter key misspelt",
                {{"/units/2", {{"type", "splitter"}, {"id", "split"}, {"inlet", "drum.liquid"}, {"fraction", {{"a", 1.0}}}}}},
                "units[2].fraction", "the nearest valid key is \"fractions\""},
        BadCase{"splitter of an unknown stream",
                {{"/units/2", {{"type", "splitter"}, {"id", "split"}, {"inlet", "drum.liqid"}, {"fractions", {{"a", 1.0}}}}}},
                "units[2].inlet", "unknown stream \"drum.liqid\""},
        BadCase{"splitter fractions not summing to 1",
                {{"/units/2", {{"type", "splitter"}, {"id", "split"}, {"inlet", "drum.liquid"},
                               {"fractions", {{"a", 0.8}, {"b", 0.3}}}}}},
                "units[2].fractions", "fractions sum to 1.1, expected 1 within 0.0001"},
        BadCase{"splitter fraction of zero",
                {{"/units/2", {{"type", "splitter"}, {"id", "split"}, {"inlet", "drum.liquid"},
                               {"fractions", {{"a", 1.0}, {"b", 0.0}}}}}},
                "units[2].fractions.b", "expected > 0 and <= 1"},
        BadCase{"splitter outlet named with a dot",
                {{"/units/2", {{"type", "splitter"}, {"id", "split"}, {"inlet", "drum.liquid"}, {"fractions", {{"a.b", 1.0}}}}}},
                "units[2].fractions.a.b", "a name here is non-empty and without a dot"},
        BadCase{"splitter without fractions", {{"/units/2", {{"type", "splitter"}, {"id", "split"}, {"inlet", "drum.liquid"}}}},
                "units[2].fractions", "missing"},
        BadCase{"repeated unit id", {{"/units/1/id", "feed"}}, "units[1].id", "the id \"feed\" is used twice"},
        // Compositions off 1, with the tolerance.
        BadCase{"fractions not summing to 1", {{"/units/0/composition/A", 0.2}}, "units[0].composition",
                "sum to 0.9, expected 1 within 0.0001"},
        BadCase{"fractions just beyond the tolerance", {{"/units/0/composition/A", 0.30011}}, "units[0].composition",
                "expected 1 within 0.0001"},
        BadCase{"negative fraction", {{"/units/1/initial_guess/liquid/A", -0.1}, {"/units/1/initial_guess/liquid/C", 0.8}},
                "units[1].initial_guess.liquid.A", "not physical"},
        // Values out of range or of the wrong kind; missing fields.
        BadCase{"missing drum volume", {{"/units/1/volume_m3", nullptr}}, "units[1].volume_m3", "missing"},
        BadCase{"missing units", {{"/units", nullptr}}, "units", "missing"},
        BadCase{"negative volume", {{"/units/1/volume_m3", -2.0}}, "units[1].volume_m3", "not physical"},
        BadCase{"zero feed", {{"/units/0/flow_kmol_per_h", 0.0}}, "units[0].flow_kmol_per_h", "not physical"},
        BadCase{"below absolute zero", {{"/units/0/T_C", -300.0}}, "units[0].T_C", "not physical"},
        BadCase{"text for a number", {{"/solver/step_s", "five"}}, "solver.step_s", "expected a number"},
        BadCase{"ramp ending before it starts", {{"/units/1/heat_duty/ramp/end_s", 50.0}}, "units[1].heat_duty.ramp.end_s",
                "must end after it starts"},
        BadCase{"unknown integrator", {{"/solver/integrator", "rk4"}}, "solver.integrator", "\"rk4\" is not one of"},
        BadCase{"unknown property method", {{"/property_method", "NRTL"}}, "property_method", "is not one of"},
        BadCase{"end before one step", {{"/solver/end_s", 1.0}}, "solver.end_s", "shorter than one step"},
        BadCase{"vapour fraction of one", {{"/units/1/initial_guess/vapour_fraction", 1.0}},
                "units[1].initial_guess.vapour_fraction", "below 1"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "zero feed" becomes
      // "zero_feed". They must also be unique: two descriptions that differ only in punctuation
      // would clash.
      std::string s = info.param.what;
      for (char& ch : s)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

TEST(CaseFile, FractionsWithinTheToleranceAreNormalised) {
  // The sum is 1.00005, off by half the tolerance, so the parse must not throw. No component check
  // is given, and the ids pass without one.
  const Case c = parse_case(edited({{"/units/0/composition/A", 0.30005}}), "test", nullptr);
  EXPECT_EQ(c.units.size(), 2u);
  // Accepted: the feed's composition sums to 1 exactly after the read (checked through the run
  // elsewhere); here the reader's own figures.
  const json node = {{"z", {{"A", 0.30005}, {"B", 0.3}, {"C", 0.4}}}};
  // A schema with a single composition is enough to call the reader directly on the small node,
  // without a whole case around it.
  const Schema schema{"t", "", {composition("z", true, "")}};
  const Reader r(node, "", schema);
  // The fractions come back in the order of the ids passed in, so z[0] belongs to A.
  const std::vector<double> z = r.composition("z", {"A", "B", "C"});
  // The bound is a few rounding errors wide. Fractions passed on as read would sum to 1.00005 and
  // fail here.
  EXPECT_NEAR(z[0] + z[1] + z[2], 1.0, 1e-15);
  // Each fraction is divided by the sum, which makes A about 0.300035; the excess is not taken
  // from one component alone.
  EXPECT_NEAR(z[0], 0.30005 / 1.00005, 1e-15);
}

TEST(CaseFile, SettingsReachTheOptionCodesAndDefaultsComeFromTheSchema) {
  // The overrides are nested like the case itself, unlike the pointer keys that edited takes.
  const Case c = test::simple_case({{"solver",
                                     {{"procedure_tearing", "start"},
                                      {"tear_update", "wegstein"},
                                      {"refresh_tolerance", {{"relative", 1e-3}, {"absolute", 2e-6}}}}}});
  // The case file holds words and the solver takes integers: "start" and "wegstein" must each
  // arrive as code 2.
  EXPECT_EQ(c.solver.procedure_tearing, 2);
  EXPECT_EQ(c.solver.tear_update, 2);
  EXPECT_EQ(c.solver.integration_method(), 1);
  EXPECT_DOUBLE_EQ(c.solver.refresh_relative, 1e-3);
  // The start is refitted to a tight tolerance of its own, whatever the run's.
  EXPECT_DOUBLE_EQ(c.solver.initial_refresh_relative, 1e-8);
  EXPECT_DOUBLE_EQ(c.solver.initial_refresh_absolute, 1e-11);
  // From here to the agreement, the values are not among the overrides above, so they show that
  // setting some keys leaves the others as they were.
  EXPECT_EQ(c.solver.max_newton_iterations, 25);
  EXPECT_DOUBLE_EQ(c.solver.newton_tolerance, 1e-9);
  EXPECT_DOUBLE_EQ(c.agreement.T_C, 0.5);
  // With the whole solver section removed the case is still valid, and the step and the integrator
  // can only come from the defaults.
  const Case no_solver = parse_case(edited({{"/solver", nullptr}}), "test", nullptr);
  EXPECT_DOUBLE_EQ(no_solver.solver.step_s, 5.0);
  EXPECT_EQ(no_solver.solver.integrator, "bdf2");
}

// Writes text to a temporary case file and loads it; the error's message.
std::string load_error(const std::string& text) {
  const std::string path = ::testing::TempDir() + "lpsim_bad_case.json";
  {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before load_case opens it.
    std::ofstream(path) << text;
  }
  // Stays empty if the load succeeds, and the check for the path below then fails, so an accepted
  // file does not go unnoticed.
  std::string what;
  try {
    load_case(path, nullptr);
  } catch (const CaseError& e) {
    what = e.what();
  }
  std::remove(path.c_str());
  // Holds every caller to the same rule: whatever the error, its text names the file. The check
  // does not stop the test, so the caller still gets the text.
  EXPECT_NE(what.find(path), std::string::npos) << what;
  return what;
}

TEST(CaseFile, JsonSyntaxErrorsNameTheFileLineAndColumn) {
  // Lines and columns count from 1. On the third line two spaces, "units", the colon, a space, the
  // bracket and another space fill columns 1 to 13, which puts the stray brace at 14.
  EXPECT_NE(load_error("{\n  \"components\": [\"A\", \"B\"],\n  \"units\": [ }\n").find("line 3, column 14"),
            std::string::npos)
      << load_error("{\n  \"components\": [\"A\", \"B\"],\n  \"units\": [ }\n");
  const std::string trailing = load_error("{\"name\": \"x\",}");
  EXPECT_NE(trailing.find("not valid JSON: line 1, column 14"), std::string::npos) << trailing;
  // The JSON library's own exception prefix must not leak into the message.
  EXPECT_EQ(trailing.find("json.exception"), std::string::npos) << trailing;
  // The text ends where a value is due, so the error lies at the end of the input; only the line
  // is pinned down.
  const std::string cut = load_error("{\"components\": [\"A\", \"B\"], \"units\": ");
  EXPECT_NE(cut.find("line 1"), std::string::npos) << cut;
  // This one is well-formed JSON that breaks the schema. It also lacks the required units, so the
  // unknown key has to be reported ahead of missing ones.
  EXPECT_NE(load_error("{\"solvr\": {}}").find("field 'solvr'"), std::string::npos);
}

TEST(CaseFile, MissingFileIsNamed) {
  try {
    load_case("/nonexistent/case.json", nullptr);
    FAIL();
  } catch (const CaseError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot open case file /nonexistent/case.json"), std::string::npos);
  }
}

TEST(CaseFile, ExamplesParseAgainstThePlatformsComponents) {
  for (const char* name : {"flash_drum.json", "flash_drum_short.json"}) {
    SCOPED_TRACE(name);
    const Case c = load_case(std::string(LPSIM_EXAMPLES_DIR) + "/" + name, platform_knows_component);
    EXPECT_GE(c.n(), 2u);
    EXPECT_EQ(c.units.size(), 2u);
  }
  // Shows that the check can say no; if it accepted every id, the loop above would prove nothing
  // about the components.
  EXPECT_FALSE(platform_knows_component("UNOBTAINIUM"));
}

// The shipped reference is the one the schema generates.
TEST(CaseFile, ReferenceFileMatchesTheSchema) {
  const std::string path = std::string(LPSIM_EXAMPLES_DIR) + "/../CASES.md";
  std::ifstream in(path);
  // Stops the test here, as comparing against an unopened file would only add a misleading
  // difference.
  ASSERT_TRUE(in) << "missing " << path;
  std::stringstream text;
  text << in.rdbuf();
  // Compares the whole text, so a change in spacing or line ends counts as a difference too.
  EXPECT_EQ(text.str(), case_reference())
      << path << " differs from the schema: regenerate it with `lpsim --case-reference > host/CASES.md`";
}

// Looks for a fixed list of keys in the generated text and does not walk the schema, so a new key
// is covered only once it is added here. The backquotes make the match exact: `ramp` is not
// satisfied by a longer word containing it.
TEST(CaseFile, EveryKeyOfTheSchemaIsInTheReference) {
  const std::string ref = case_reference();
  for (const char* key : {"`flow_kmol_per_h`", "`composition_step`", "`volume_m3`", "`ramp`", "`newton_tolerance`",
                          "`refresh_tolerance`", "`mole_fraction`", "`inlet`"})
    EXPECT_NE(ref.find(key), std::string::npos) << key;
}

}  // namespace
}  // namespace lpsim
