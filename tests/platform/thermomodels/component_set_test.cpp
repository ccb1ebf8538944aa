// Binary parameters as the models use them: exactly the table's (platform/data/pr_kij.csv), and 0
// for every pair the table does not list; no value is supplied in code.
#include "thermomodels/component_set.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "reference_data.h"

namespace {

TEST(ComponentSet, EveryPairTakesTheDataFilesKijAndAnUnlistedPairZero) {
  const refdata::Table t(refdata::data_dir() + "/pr_kij.csv");
  std::set<std::pair<std::string, std::string>> listed;
  for (std::size_t r = 0; r < t.rows(); ++r) {
    const std::string a = t.text(r, "id1"), b = t.text(r, "id2");
    listed.insert({a, b});
    listed.insert({b, a});
  }
  const auto table = tp::component_table();
  for (const tp::ComponentRecord& a : table) {
    for (const tp::ComponentRecord& b : table) {
      if (&a == &b) continue;
      const tp::ComponentRecord* pair[] = {&a, &b};
      const double one_minus_kij = thermo::make_component_set(pair, true).pr.one_minus_kij[1];
      double expected = 0.0;
      for (std::size_t r = 0; r < t.rows(); ++r)
        if ((t.text(r, "id1") == a.id && t.text(r, "id2") == b.id) || (t.text(r, "id1") == b.id && t.text(r, "id2") == a.id))
          expected = t.number(r, "kij");
      EXPECT_EQ(one_minus_kij, 1.0 - expected) << a.id << " " << b.id;
      if (!listed.count({a.id, b.id})) EXPECT_EQ(one_minus_kij, 1.0) << a.id << " " << b.id;
    }
  }
  // The water + hydrocarbon rows are there (hexane and benzene are the validated liquid splits).
  EXPECT_TRUE(listed.count({"WATER", "HEXANE"}));
  EXPECT_TRUE(listed.count({"WATER", "BENZENE"}));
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
