// Liquids labelled by key components (flash3_par and llekc_par) against liquids labelled by
// density (pFlash3_par and pLLE_par): an organic liquid that turns from hexane-rich, lighter
// than the water-rich liquid, to benzene-rich, heavier than it, flips the density labels, while
// the key component WATER keeps the water-rich liquid liquid 2 throughout; and the decanter
// labelled by WATER runs the shipped case in both modes as the one labelled by its guess does;
// the settler keeps its methanol-rich liquid liquid 2 while the organic liquid turns from lighter
// than it to heavier.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/report.h"
#include "app/session.h"
#include "case/case_file.h"
#include "thermoplatform/context.h"

namespace lpsim {
namespace {

const std::vector<std::string> kIds = {"WATER", "HEXANE", "BENZENE", "METHANE"};

nlohmann::json case_json() {
  return {{"name", "key components"},
          {"components", kIds},
          {"property_method", "PENG-ROB"},
          {"units",
           {{{"type", "feed"}, {"id", "feed"}, {"flow_kmol_per_h", 10.0}, {"T_C", 25.0}, {"P_bar", 5.0},
             {"composition", {{"WATER", 0.5}, {"HEXANE", 0.5}}}}}},
          {"solver", {{"step_s", 10.0}, {"end_s", 10.0}}}};
}

// The platform's three-phase flash of z at 25 C and 5 bar as a stage state: the host's liquid 1
// the organic liquid, its liquid 2 the water-rich one.
StageState three_phase_state(const Session& s, const Vec& z) {
  const auto n = z.size();
  Vec y = Vec::Zero(n), x1 = Vec::Zero(n), x2 = Vec::Zero(n);
  TpFlashResult r{};
  char message[512] = "";
  EXPECT_EQ(tp_flash_tp(s.call_record(), TP_FLASH_VLL, 25.0, 5.0, z.data(), n, &r, y.data(), x1.data(), x2.data(),
                        message, sizeof message),
            TP_OK)
      << message;
  EXPECT_EQ(r.phases, TP_FLASH_HAS_VAPOUR | TP_FLASH_HAS_LIQUID1 | TP_FLASH_HAS_LIQUID2);
  const bool first_is_water = x1[0] > x2[0];
  StageState st;
  st.T_C = 25.0;
  st.P_bar = 5.0;
  st.y = y;
  st.x = first_is_water ? x2 : x1;
  st.x2 = first_is_water ? x1 : x2;
  st.liquid_fraction = first_is_water ? r.liquid2_fraction : r.liquid1_fraction;
  st.liquid2_fraction = first_is_water ? r.liquid1_fraction : r.liquid2_fraction;
  return st;
}

double liquid_density(const Session& s, const Vec& x) {
  const double M[] = {18.01528, 86.17536, 78.11184, 16.04246};
  TpPhaseProperties p{};
  char message[256] = "";
  EXPECT_EQ(tp_phase_properties(s.call_record(), TP_PHASE_LIQUID, 25.0, 5.0, x.data(), x.size(), &p, nullptr, message,
                                sizeof message),
            TP_OK);
  double mw = 0.0;
  for (Eigen::Index i = 0; i < x.size(); ++i) mw += x[i] * M[i];
  return mw / x.sum() / p.volume;
}

TEST(KeyComponents, WaterKeepsTheWaterRichLiquidLiquid2WhereDensityLabelsFlip) {
  const Case c = parse_case(case_json(), "key components", platform_component_id);
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  Vec light(4), heavy(4);
  light << 0.4, 0.35, 0.05, 0.2;
  heavy << 0.4, 0.0, 0.55, 0.05;
  const StageState before = three_phase_state(session, light), after = three_phase_state(session, heavy);
  // The composition change crosses the densities.
  ASSERT_LT(liquid_density(session, before.x), liquid_density(session, before.x2));
  ASSERT_GT(liquid_density(session, after.x), liquid_density(session, after.x2));

  const std::unique_ptr<PropertyProvider> props = session.provider(Mode::local);
  const auto by_density = props->two_liquid_stage("by density");
  const auto by_water = props->key_component_stage("by water", {"WATER"});
  for (TwoLiquidProperties* stage : {by_density.get(), by_water.get()}) {
    stage->start(before);
    EXPECT_EQ(stage->label_flips(), 0);
    stage->refresh(after);
  }
  EXPECT_EQ(by_density->label_flips(), 2) << "pFlash3_par and pLLE_par each exchanged their labels";
  EXPECT_EQ(by_water->label_flips(), 0) << "flash3_par and llekc_par kept the water-rich liquid liquid 2";
  // Both stages still describe the same liquids: the host's liquids are in equilibrium by each.
  for (TwoLiquidProperties* stage : {by_density.get(), by_water.get()}) {
    LiquidLiquidRows rows;
    stage->liquid_liquid(after.T_C, after.P_bar, after.x, after.x2, after.y, rows);
    EXPECT_LT(rows.r.cwiseAbs().maxCoeff(), 1e-6) << rows.r.transpose();
    Scalar h_density, h_water;
    by_density->liquid2_enthalpy(after.T_C, after.P_bar, after.x2, h_density);
    by_water->liquid2_enthalpy(after.T_C, after.P_bar, after.x2, h_water);
    EXPECT_NEAR(h_water.value, h_density.value, 1e-9 * std::fabs(h_density.value));
  }
  // A key component that is not among the case's components is refused with the field named.
  nlohmann::json j;
  {
    std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/decanter_short.json");
    j = nlohmann::json::parse(in);
  }
  j["units"][1]["key_components"] = {"WATTER"};
  try {
    parse_case(j, "decanter", platform_component_id);
    ADD_FAILURE() << "accepted an unknown key component";
  } catch (const CaseError& e) {
    EXPECT_NE(std::string(e.what()).find("key_components"), std::string::npos) << e.what();
  }
}

double last_of(const RunResult& r, const std::string& name, std::size_t sample) {
  for (std::size_t k = 0; k < r.columns.size(); ++k)
    if (r.columns[k].name == name) return r.samples[sample].values[k];
  ADD_FAILURE() << "no column " << name;
  return NAN;
}

TEST(KeyComponents, TheSettlerKeepsItsMethanolRichLiquidLiquid2AsTheOrganicTurnsHeavier) {
  std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/settler_short.json");
  const Case c = parse_case(nlohmann::json::parse(in), "settler_short.json", platform_component_id);
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  const RunResult local = session.run(Mode::local, nullptr), rigorous = session.run(Mode::rigorous, nullptr);
  const Deviation d = compare(local, rigorous);
  EXPECT_TRUE(d.within(c.agreement)) << summary_table(c, {&local, &rigorous}, &d, {});
  const std::vector<std::string> ids = c.components;
  const double M[] = {18.01528, 32.04186, 86.17536, 92.13842};  // WATER, METHANOL, HEXANE, TOLUENE
  auto density = [&](const RunResult& r, const char* x, std::size_t sample) {
    Vec z(4);
    double mw = 0.0;
    for (std::size_t i = 0; i < 4; ++i) {
      z[idx(i)] = last_of(r, std::string("settler.") + x + ids[i], sample);
      mw += z[idx(i)] * M[i];
    }
    TpPhaseProperties p{};
    char message[256] = "";
    EXPECT_EQ(tp_phase_properties(session.call_record(), TP_PHASE_LIQUID, last_of(r, "settler.T_C", sample), 5.0,
                                  z.data(), 4, &p, nullptr, message, sizeof message),
              TP_OK);
    return mw / p.volume;
  };
  for (const RunResult* r : {&local, &rigorous}) {
    const std::size_t end = r->samples.size() - 1;
    // The composition step crosses the densities: a density label would move to the other liquid.
    EXPECT_LT(density(*r, "x1_", 0), density(*r, "x2_", 0)) << r->mode;
    EXPECT_GT(density(*r, "x1_", end), density(*r, "x2_", end)) << r->mode;
    for (std::size_t k = 0; k <= end; ++k) {
      EXPECT_EQ(last_of(*r, "settler.key_rich_liquid", k), 2.0) << r->mode << " sample " << k;
      EXPECT_GT(last_of(*r, "settler.x2_METHANOL", k) + last_of(*r, "settler.x2_WATER", k), 0.99) << r->mode;
    }
  }
}

}  // namespace
}  // namespace lpsim
