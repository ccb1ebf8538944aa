/*
 * Checks how a local run is compared with a rigorous one and how runs are written out. Short
 * hand-made state vectors become runs sampled every 5 s, which go to the comparison, the summary
 * table or the CSV writer. Known edits to single entries fix the expected deviations and their
 * times.
 */
#include "report.h"

#include <gtest/gtest.h>

#include <fstream>

#include "simple_properties.h"

namespace lpsim {
namespace {

RunResult run_with(const std::vector<Vec>& states, const char* mode) {
  RunResult r;
  r.mode = mode;
  double t = 0.0;
  for (const Vec& u : states) {
    Sample s;
    s.t_s = t;
    s.u = u;
    // Entries 0 and 1 of u are T and P, 2 to 4 are x, 5 to 7 are y; the last two, 20 and 1 in
    // these tests, give 1 / 21.
    s.vapour_fraction = u[9] / (u[8] + u[9]);
    r.samples.push_back(s);
    t += 5.0;
  }
  r.steps = static_cast<long>(states.size()) - 1;
  return r;
}

TEST(Report, DeviationTakesTheLargestOfEachQuantityAndSaysWhere) {
  const Case c = test::simple_case();
  Vec a(10), b(10);
  a << 40, 10, 0.2, 0.3, 0.5, 0.6, 0.3, 0.1, 20, 1;
  b = a;
  const RunResult rigorous = run_with({b, b, b}, "rigorous");
  Vec a1 = a, a2 = a;
  a1[0] += 0.3;    // T
  a2[0] -= 0.1;
  a2[1] += 0.02;   // P
  a2[6] += 0.004;  // y of B
  a1[3] -= 0.001;  // x of B
  const RunResult local = run_with({a, a1, a2}, "local");
  // T is off by 0.3 at 5 s and by 0.1 at 10 s, so the first decides. x and y share one maximum: y
  // of B, 0.004 at 10 s, beats x of B, 0.001 at 5 s.
  const Deviation d = compare(c, local, rigorous);
  EXPECT_NEAR(d.T_C, 0.3, 1e-12);
  EXPECT_DOUBLE_EQ(d.t_T, 5.0);
  EXPECT_NEAR(d.P_bar, 0.02, 1e-12);
  EXPECT_NEAR(d.mole_fraction, 0.004, 1e-12);
  EXPECT_EQ(d.z_where, "y B");
  EXPECT_DOUBLE_EQ(d.t_z, 10.0);
  EXPECT_TRUE(d.within(c.agreement));
  Agreement tight = c.agreement;
  tight.mole_fraction = 0.003;
  EXPECT_FALSE(d.within(tight));

  const std::string table = summary_table(c, {&local, &rigorous}, &d, Timings{{0.5, 0.4, 0.6}, {2.0, 2.4, 1.2}});
  EXPECT_NE(table.find("median of runs"), std::string::npos) << table;
  // The ratio of the mean times would be about 3.73 instead.
  EXPECT_NE(table.find("4.00x"), std::string::npos) << table;  // median of 4, 6, 2
  EXPECT_NE(table.find("(y B)"), std::string::npos) << table;
}

TEST(Report, NotANumberCountsAsTheLargestDeviation) {
  const Case c = test::simple_case();
  Vec a(10);
  a << 40, 10, 0.2, 0.3, 0.5, 0.6, 0.3, 0.1, 20, 1;
  Vec bad = a;
  bad[0] = std::nan("");
  const Deviation d = compare(c, run_with({a, bad}, "local"), run_with({a, a}, "rigorous"));
  // Comparisons with NaN are false, so a plain running maximum could pass over it; infinity
  // exceeds every finite tolerance.
  EXPECT_TRUE(std::isinf(d.T_C));
  EXPECT_FALSE(d.within(c.agreement));
}

TEST(Report, TrajectoryCsvHasOneColumnPerQuantityAndARowPerSample) {
  const Case c = test::simple_case();
  Vec a(10);
  a << 40, 10, 0.2, 0.3, 0.5, 0.6, 0.3, 0.1, 20, 1;
  const std::string path = ::testing::TempDir() + "lpsim_report_test.csv";
  write_trajectory_csv(path, c, run_with({a, a}, "local"));
  std::ifstream in(path);
  std::string header, row;
  std::getline(in, header);
  EXPECT_EQ(header,
            "t_s,T_C,P_bar,vapour_fraction,liquid_holdup_kmol,vapour_holdup_kmol,liquid_kmol_per_h,"
            "vapour_kmol_per_h,duty_kW,x_A,x_B,x_C,y_A,y_B,y_C,newton_iterations,refreshes");
  int rows = 0;
  while (std::getline(in, row)) {
    ++rows;
    // Equal comma counts mean that no row has a field more or less than the header.
    EXPECT_EQ(std::count(row.begin(), row.end(), ','), std::count(header.begin(), header.end(), ','));
  }
  EXPECT_EQ(rows, 2);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace lpsim
