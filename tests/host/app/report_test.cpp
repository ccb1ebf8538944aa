/*
 * Checks how run results are compared and reported, without running a simulation. The tests build
 * small runs by hand from rows of numbers, pass them to the comparison, the summary table or the
 * CSV writers, and look for expected values and phrases in what comes back. Most runs share one
 * nine-value drum state, and a test edits copies of it at known positions, so the order of the
 * columns ties the tests together. The table checks match exact text, spacing included, so
 * rewording or realigning the summary breaks them.
 */
#include "app/report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <tuple>

#include "host/simple_properties.h"

namespace lpsim {
namespace {

// Columns of one drum with components A, B: T, P, x_A, x_B, y_A, y_B, a holdup, the vapour
// fraction and a flow (which no agreement limits).
std::vector<Column> drum_columns() {
  // This order fixes the index of each quantity: kState, edits such as a2[5] for d.y_B and the
  // expected CSV headers all rely on it.
  return {{"d.T_C", Kind::temperature, "d"},       {"d.P_bar", Kind::pressure, "d"},
          {"d.x_A", Kind::mole_fraction, "d"},     {"d.x_B", Kind::mole_fraction, "d"},
          {"d.y_A", Kind::mole_fraction, "d"},     {"d.y_B", Kind::mole_fraction, "d"},
          {"d.liquid_holdup_kmol", Kind::amount, "d"}, {"d.vapour_fraction", Kind::phase_fraction, "d"},
          {"d.liquid_kmol_per_h", Kind::flow, "d"}};
}

// The samples are 5 s apart starting at 0, so two runs built from equally many states have the
// same sample times.
RunResult run_with(const std::vector<std::vector<double>>& states, const char* mode) {
  RunResult r;
  r.mode = mode;
  r.columns = drum_columns();
  double t = 0.0;
  for (const auto& v : states) {
    r.samples.push_back({t, v, 0, 0, {}});
    t += 5.0;
  }
  // The first state is the initial one and not a step, so three states give two steps. The cast
  // comes before the subtraction to keep it signed.
  r.steps = static_cast<long>(states.size()) - 1;
  return r;
}

// One value per drum column, in column order. The x pair and the y pair each sum to 1.
const std::vector<double> kState = {40, 10, 0.3, 0.7, 0.6, 0.4, 20, 0.1, 30};

TEST(Report, DeviationTakesTheLargestOfEachKindAndSaysWhenAndWhere) {
  const Case c = test::simple_case();
  const RunResult rigorous = run_with({kState, kState, kState}, "rigorous");
  std::vector<double> a1 = kState, a2 = kState;
  a1[0] += 0.3;    // T
  // Smaller than the 0.3 of the sample before and of opposite sign, so it must not replace that
  // maximum or its time of 5 s.
  a2[0] -= 0.1;
  a2[1] += 0.02;   // P
  a2[5] += 0.004;  // y of B
  // Liquid and vapour fractions share one kind, so this 0.001 at 5 s competes with the 0.004 of
  // d.y_B at 10 s and loses.
  a1[3] -= 0.001;  // x of B
  a2[7] += 0.002;  // vapour fraction
  a1[8] += 50.0;   // a flow: not compared
  const RunResult local = run_with({kState, a1, a2}, "local");
  const Deviation d = compare(local, rigorous);
  // 40 + 0.3 - 40 is not exactly 0.3 in floating point, hence a tolerance for the values, while
  // the sample times are exact sums of 5.0.
  EXPECT_NEAR(d.T_C.value, 0.3, 1e-12);
  EXPECT_DOUBLE_EQ(d.T_C.t_s, 5.0);
  EXPECT_EQ(d.T_C.where, "d.T_C");
  EXPECT_NEAR(d.P_bar.value, 0.02, 1e-12);
  EXPECT_NEAR(d.vapour_fraction.value, 0.002, 1e-12);
  EXPECT_NEAR(d.mole_fraction.value, 0.004, 1e-12);
  EXPECT_EQ(d.mole_fraction.where, "d.y_B");
  EXPECT_DOUBLE_EQ(d.mole_fraction.t_s, 10.0);
  EXPECT_TRUE(d.within(c.agreement));
  Agreement tight = c.agreement;
  // Below the 0.004 found above, so this one kind is enough to make the whole agreement fail.
  tight.mole_fraction = 0.003;
  EXPECT_FALSE(d.within(tight));

  // The first list holds the local wall times and the second the rigorous ones. Paired by run, the
  // speed-ups are 2.0/0.5 = 4, 2.4/0.4 = 6 and 1.2/0.6 = 2, with median 4.
  const std::string table = summary_table(c, {&local, &rigorous}, &d, Timings{{0.5, 0.4, 0.6}, {2.0, 2.4, 1.2}, {}, {}});
  EXPECT_NE(table.find("median of runs"), std::string::npos) << table;
  EXPECT_NE(table.find("4.00x   median of 3 runs of each mode"), std::string::npos) << table;  // of 4, 6, 2
  EXPECT_NE(table.find("(projection, median of 3 runs of each mode)"), std::string::npos) << table;
  EXPECT_EQ(table.find("timing: one run"), std::string::npos) << table;
  // One run: the speed-up says so, and how to repeat it when it was short.
  const std::string once = summary_table(c, {&local, &rigorous}, &d, Timings{{0.5}, {2.0}, {}, {}});
  EXPECT_NE(once.find("4.00x   one run of each mode"), std::string::npos) << once;
  EXPECT_NE(once.find("timing: one run of each mode (0.5 s local, 2 s rigorous): a run this short swings"), std::string::npos) << once;
  EXPECT_NE(once.find("--repeat 11"), std::string::npos) << once;
  EXPECT_NE(table.find("(d.y_B)"), std::string::npos) << table;
  EXPECT_NE(table.find("units: feed (feed) drum (flash_drum)"), std::string::npos) << table;
}

// The projection keeps each mode's time outside the platform and scales its platform time.
TEST(Report, ProjectedSpeedupScalesOnlyThePlatformsShareOfEachMode) {
  // Arguments are local wall and platform time, rigorous wall and platform time, then the cost
  // factor. Outside the platform the modes spend 0.9 and 1.0, so a factor of 10 gives (1.0 + 10) /
  // (0.9 + 1.0) = 11/1.9.
  EXPECT_DOUBLE_EQ(projected_speedup(1.0, 0.1, 2.0, 1.0, 1.0), 2.0);
  EXPECT_DOUBLE_EQ(projected_speedup(1.0, 0.1, 2.0, 1.0, 10.0), 11.0 / 1.9);
  EXPECT_DOUBLE_EQ(projected_speedup(1.0, 0.1, 2.0, 1.0, 100.0), 101.0 / 10.9);
  const Case c = test::simple_case();
  RunResult local = run_with({kState, kState}, "local"), rigorous = run_with({kState, kState}, "rigorous");
  local.platform_calls = 120;
  rigorous.platform_calls = 900;
  Timings t;
  // The tuples hold pointers, so the times are written into local and rigorous themselves, which
  // the table reads later, and are in place before each run is added to t.
  for (auto [r, wall, platform] : {std::tuple{&local, 1.0, 0.1}, std::tuple{&rigorous, 2.0, 1.0}}) {
    r->wall_s = wall;
    r->platform_s = platform;
    t.add(*r);
  }
  const std::string table = summary_table(c, {&local, &rigorous}, nullptr, t);
  // The shares are 0.1/1.0 and 1.0/2.0; the projections are 11/1.9 = 5.79 and 101/10.9 = 9.27
  // after rounding.
  for (const char* row : {"platform calls (as the platform counts)             120             900",
                          "  share in the platform                         10.0 %          50.0 %",
                          "projected, platform 10x costlier                                 5.79x   (projection, one run of each mode)",
                          "projected, platform 100x costlier                                9.27x   (projection, one run of each mode)"})
    EXPECT_NE(table.find(row), std::string::npos) << row << "\n" << table;
}

TEST(Report, NotANumberCountsAsTheLargestDeviation) {
  const Case c = test::simple_case();
  std::vector<double> bad = kState;
  // Ordered comparisons with NaN are false, so a plain search for the maximum would pass over it.
  // Reporting infinity instead makes a finite limit fail.
  bad[0] = std::nan("");
  const Deviation d = compare(run_with({kState, bad}, "local"), run_with({kState, kState}, "rigorous"));
  EXPECT_TRUE(std::isinf(d.T_C.value));
  EXPECT_FALSE(d.within(c.agreement));
}

TEST(Report, CsvFilesHaveOneColumnPerNamedQuantityAndARowPerSample) {
  const RunResult r = run_with({kState, kState}, "local");
  const std::string path = ::testing::TempDir() + "lpsim_report_test.csv";
  // Both passes write to the same path, so the second also shows that the writer replaces the old
  // content: appended text would leave the trajectory header first.
  for (bool deviation : {false, true}) {
    SCOPED_TRACE(deviation ? "deviation" : "trajectory");
    if (deviation)
      write_deviation_csv(path, r, r);
    else
      write_trajectory_csv(path, r);
    std::ifstream in(path);
    std::string header, row;
    std::getline(in, header);
    EXPECT_EQ(header, deviation ? "t_s,d.T_C,d.P_bar,d.x_A,d.x_B,d.y_A,d.y_B,d.liquid_holdup_kmol,d.vapour_fraction,"
                                  "d.liquid_kmol_per_h"
                                : "t_s,d.T_C,d.P_bar,d.x_A,d.x_B,d.y_A,d.y_B,d.liquid_holdup_kmol,d.vapour_fraction,"
                                  "d.liquid_kmol_per_h,newton_iterations,refreshes");
    int rows = 0;
    while (std::getline(in, row)) {
      ++rows;
      // Equal comma counts mean that the row has as many fields as the header.
      EXPECT_EQ(std::count(row.begin(), row.end(), ','), std::count(header.begin(), header.end(), ','));
    }
    EXPECT_EQ(rows, 2);
  }
  // The reading stream belongs to the loop body, so it is already closed when the file is removed.
  std::remove(path.c_str());
  EXPECT_THROW(write_trajectory_csv("/nonexistent/dir/local.csv", r), std::runtime_error);
}

TEST(Report, FittedModelsAddTheirErrorsToTheTrajectoryAndTheSummary) {
  const Case c = test::simple_case();
  RunResult r = run_with({kState, kState, kState}, "local");
  r.fitted_models = true;
  r.samples[1].model_error[ModelProperty::K] = 2.5e-4;
  // Belongs to the sample at 10 s. The row at 5 s checked below must still end in 0, which shows
  // that errors are written per sample.
  r.samples[2].model_error[ModelProperty::rho_vapour] = 7e-6;
  // The peak is stored apart from the samples, as a value and its time, in an array indexed by the
  // property's enum value. The summary row checked below shows both.
  r.model_error_peaks[static_cast<std::size_t>(ModelProperty::K)] = {2.5e-4, 5.0};
  const std::string path = ::testing::TempDir() + "lpsim_report_model_error.csv";
  write_trajectory_csv(path, r);
  std::ifstream in(path);
  std::string header, first, second;
  std::getline(in, header);
  std::getline(in, first);
  // The first row is the initial state, so the second is samples[1], where K has an error and the
  // four properties without an entry print as 0.
  std::getline(in, second);
  EXPECT_NE(header.find(",refreshes,model_error_K,model_error_h_liquid,model_error_h_vapour,model_error_rho_liquid,"
                        "model_error_rho_vapour"),
            std::string::npos)
      << header;
  EXPECT_NE(second.find(",0.00025,0,0,0,0"), std::string::npos) << second;
  std::remove(path.c_str());
  const std::string table = summary_table(c, {&r}, nullptr, {});
  EXPECT_NE(table.find("K-values                                  2.50e-04   1.00e-04          5"), std::string::npos)
      << table;
}

// The note on platform calls says what this case's units call, in each mode, and no other unit's.
TEST(Report, PlatformCallsNoteNamesWhatTheCasesUnitsCall) {
  // Phrases are matched as substrings. The w in pFlash2w_par keeps it from matching pFlash2_par,
  // so the two calls can be told apart.
  const struct {
    const char* file;
    std::vector<const char*> named, not_named;
  } cases[] = {
      {"flash_drum_short.json", {"each pFlash2_par fit", "SPYKXD", "the feeds' flashes"}, {"pFlash2w_par", "pFlash3_par", "MURPHREED"}},
      {"flash_drum_free_water_short.json", {"pFlash2w_par", "SPYKXD", "TK_KValuesWater"}, {"pFlash2_par ", "pFlash3_par"}},
      {"decanter_short.json", {"pFlash3_par and pLLE_par", "SPYKXD (one per liquid)"}, {"pFlash2_par", "pFlash2w_par"}},
      {"column_short.json", {"tray's pFlash2_par", "pLiquid_par", "pVapor_par", "SPYKX_MURPHREED"}, {"SPYKXD", "pFlash2w_par"}},
      {"stripper_short.json", {"tray's pFlash2_par", "pFlash2w_par fits of its trays", "SPYKX_MURPHREEW", "TK_KValuesWater"},
       {"pFlash3_par"}},
  };
  for (const auto& k : cases) {
    std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/" + k.file);
    const Case c = parse_case(nlohmann::json::parse(in), k.file, nullptr);
    // The runs are the same drum state for every file, so differences between the notes come from
    // the case alone.
    const RunResult local = run_with({kState}, "local"), rigorous = run_with({kState}, "rigorous");
    std::string table = summary_table(c, {&local, &rigorous}, nullptr, {});
    // The note as one line, whatever its wrapping.
    const std::size_t from = table.find("(platform calls:");
    // Must stop the test here, because substr throws when its start is npos.
    ASSERT_NE(from, std::string::npos) << table;
    // Cuts the note before its closing words. If they are absent, npos - from is larger than what
    // remains and substr takes everything to the end of the table.
    std::string note = table.substr(from, table.find("the column does)", from) - from);
    // Each wrap is a newline and three spaces, four characters replaced by one space, so a phrase
    // broken across lines can still be found. Every replacement removes a newline, so the loop
    // ends.
    for (std::size_t at = note.find("\n   "); at != std::string::npos; at = note.find("\n   ")) note.replace(at, 4, " ");
    for (const char* w : k.named) EXPECT_NE(note.find(w), std::string::npos) << k.file << ": " << w << "\n" << note;
    for (const char* w : k.not_named) EXPECT_EQ(note.find(w), std::string::npos) << k.file << ": " << w << "\n" << note;
  }
}

}  // namespace
}  // namespace lpsim
