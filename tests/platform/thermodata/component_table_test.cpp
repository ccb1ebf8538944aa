// The compiled-in component table against the CSV files it was generated from.
#include "thermodata/component_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The data directory is resolved from this source file's own path, so the tests don't depend on
// the working directory, but the path the compiler recorded must still resolve when they run.
const std::filesystem::path kDataDir = std::filesystem::path(__FILE__).parent_path() / "../../../platform/data";

// Splits at every comma with no quote handling, so no cell may contain one. A file that can't be
// opened yields no rows, which the row-count assertions in the tests report.
std::vector<std::vector<std::string>> read_csv(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    std::string cell;
    while (std::getline(s, cell, ',')) cells.push_back(cell);
    // getline gives no cell after a final comma: "a,b," splits into two. Adding the empty third
    // keeps the column count right for a row whose last value is blank.
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    rows.push_back(cells);
  }
  return rows;
}

// An empty cell means the table must hold NaN. Any other cell must parse to exactly the stored
// double, with no tolerance.
void expect_value(const std::string& text, double value) {
  if (text.empty())
    EXPECT_TRUE(std::isnan(value));
  else
    EXPECT_EQ(value, std::stod(text)) << text;
}

TEST(ComponentTable, EveryRowMatchesComponentsCsv) {
  const auto rows = read_csv(kDataDir / "components.csv");
  const auto table = tp::component_table();
  // Must stop the test on a mismatch, because the loop indexes the table by the CSV's row count.
  ASSERT_EQ(rows.size(), table.size());
  ASSERT_EQ(rows.size(), 20u);
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    const tp::ComponentRecord& c = table[i];
    SCOPED_TRACE(r[0]);
    ASSERT_EQ(r.size(), 28u);
    EXPECT_EQ(c.database_index, static_cast<int64_t>(i + 1));
    EXPECT_EQ(r[0], c.id);
    EXPECT_EQ(r[1], c.name);
    EXPECT_EQ(r[2], c.cas);
    EXPECT_EQ(r[3], c.formula);
    // The order here must follow CSV columns 4 to 11, since values are paired by position alone.
    const double scalars[] = {c.mw_kg_per_kmol, c.tc_K, c.pc_Pa, c.omega, c.vc_m3_per_kmol, c.zc, c.zra_rackett, c.tb_K};
    for (size_t k = 0; k < 8; ++k) expect_value(r[4 + k], scalars[k]);
    for (size_t k = 0; k < 5; ++k) expect_value(r[12 + k], c.cpig_R[k]);
    expect_value(r[17], c.cpig_tmin_K);
    expect_value(r[18], c.cpig_tmax_K);
    expect_value(r[19], c.hf_ig_298_J_per_mol);
    expect_value(r[20], c.s0_ig_298_1bar_J_per_mol_K);
    for (size_t k = 0; k < 5; ++k) expect_value(r[21 + k], c.vp_c[k]);
    expect_value(r[26], c.vp_tmin_K);
    expect_value(r[27], c.vp_tmax_K);
  }
}

TEST(ComponentTable, EveryKijRowIsFoundBothWaysAndOtherPairsAreZero) {
  const auto rows = read_csv(kDataDir / "pr_kij.csv");
  ASSERT_EQ(rows.size(), 92u);
  for (const auto& r : rows) {
    SCOPED_TRACE(r[0] + "-" + r[1]);
    EXPECT_EQ(tp::pr_kij(r[0], r[1]), std::stod(r[2]));
    EXPECT_EQ(tp::pr_kij(r[1], r[0]), std::stod(r[2]));
  }
  EXPECT_EQ(tp::pr_kij("WATER", "WATER"), 0.0);
  EXPECT_EQ(tp::pr_kij("WATER", "NOSUCH"), 0.0);
}

TEST(ComponentTable, LookupsIgnoreCaseAndBlanksAndRefuseUnknowns) {
  ASSERT_NE(tp::find_component(" n-butane "), nullptr);
  EXPECT_STREQ(tp::find_component(" n-butane ")->id, "N-BUTANE");
  EXPECT_EQ(tp::find_component("BUTANE"), nullptr);
  EXPECT_EQ(tp::find_component(""), nullptr);
  // Positions count from 1, so 0 and 21 lie just outside the twenty entries.
  EXPECT_EQ(tp::component_at(0), nullptr);
  EXPECT_EQ(tp::component_at(21), nullptr);
  EXPECT_STREQ(tp::component_at(20)->id, "ACETONE");
}

}  // namespace
