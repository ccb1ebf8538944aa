// Binary parameters as the models use them: exactly the tables' (platform/data/pr_kij.csv and, for
// a water-rich liquid, pr_kij_aqueous.csv), and 0 for every pair the first does not list; no value
// is supplied in code.
#include "thermomodels/component_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "reference_data.h"

namespace {

// The kij a file lists for the pair, in either order, or otherwise.
double listed(const refdata::Table& t, const std::string& a, const std::string& b, double otherwise) {
  for (std::size_t r = 0; r < t.rows(); ++r)
    if ((t.text(r, "id1") == a && t.text(r, "id2") == b) || (t.text(r, "id1") == b && t.text(r, "id2") == a))
      return t.number(r, "kij");
  return otherwise;
}

// Every pair of the component table: its kij is the file's (0 where it lists none); with water,
// an aqueous liquid's kij is the aqueous file's where it lists one, and a set whose water has no
// pair of its own there has no aqueous shift.
TEST(ComponentSet, EveryPairTakesTheDataFilesKijAndAnUnlistedPairZero) {
  const refdata::Table t(refdata::data_dir() + "/pr_kij.csv");
  const refdata::Table aq(refdata::data_dir() + "/pr_kij_aqueous.csv");
  const auto table = tp::component_table();
  for (const tp::ComponentRecord& a : table) {
    for (const tp::ComponentRecord& b : table) {
      if (&a == &b) continue;
      SCOPED_TRACE(std::string(a.id) + " " + b.id);
      const tp::ComponentRecord* pair[] = {&a, &b};
      const thermo::PrSystem pr = thermo::make_component_set(pair, true).pr;
      const double kij = listed(t, a.id, b.id, 0.0), own = listed(aq, a.id, b.id, NAN);
      EXPECT_EQ(pr.one_minus_kij[1], 1.0 - kij);
      const bool with_water = std::string(a.id) == "WATER" || std::string(b.id) == "WATER";
      EXPECT_EQ(pr.aqueous_shift.empty(), !with_water || std::isnan(own));
      if (!pr.aqueous_shift.empty()) EXPECT_NEAR(pr.aqueous_shift[1], own - kij, 1e-15);
    }
  }
  // The water + hydrocarbon rows are there (hexane and benzene are the validated liquid splits).
  EXPECT_FALSE(std::isnan(listed(t, "WATER", "HEXANE", NAN)));
  EXPECT_FALSE(std::isnan(listed(aq, "WATER", "BENZENE", NAN)));
}

TEST(ComponentSet, SetCarriesDataInTheGivenOrderAndKijOnlyWhenAsked) {
  const tp::ComponentRecord* r[] = {tp::find_component("HEXANE"), tp::find_component("WATER")};
  const thermo::ComponentSet with = thermo::make_component_set(r, true);
  EXPECT_EQ(with.n, 2);
  EXPECT_EQ(with.water, 1);
  EXPECT_DOUBLE_EQ(with.mw[0], 86.17536);
  EXPECT_DOUBLE_EQ(with.ideal_gas[1].hf_J_per_kmol, -241826e3);
  EXPECT_DOUBLE_EQ(with.pr.one_minus_kij[1], 1.0 - tp::pr_kij("HEXANE", "WATER"));
  const thermo::ComponentSet without = thermo::make_component_set(r, false);
  EXPECT_DOUBLE_EQ(without.pr.one_minus_kij[1], 1.0);
}

}  // namespace
