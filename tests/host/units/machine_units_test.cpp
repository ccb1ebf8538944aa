// The machines (compressor, expander, pumps), the coalescer and the settler on their own: the compressor's
// outlet at efficiency 1 is the platform's isentropic state, an expander's work is what its
// compressor would take back, the coalescer's free water vanishes where its inlet holds less
// water than the liquid dissolves, and the cases and providers that cannot serve them are
// refused with the reason. Their Jacobians are checked in the gas plant's flowsheet
// (unit_jacobians_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/session.h"
#include "case/case_file.h"
#include "host/simple_properties.h"
#include "thermoplatform/context.h"

namespace lpsim {
namespace {

const nlohmann::json kComponents = {"METHANE", "ETHANE", "PROPANE", "N-BUTANE", "PENTANE", "HEXANE", "WATER"};

nlohmann::json gas_feed(double T_C, double P_bar) {
  return {{"type", "feed"},
          {"id", "feed"},
          {"flow_kmol_per_h", 300.0},
          {"T_C", T_C},
          {"P_bar", P_bar},
          {"composition",
           {{"METHANE", 0.854}, {"ETHANE", 0.08}, {"PROPANE", 0.04}, {"N-BUTANE", 0.015}, {"PENTANE", 0.005},
            {"HEXANE", 0.005}, {"WATER", 0.001}}}};
}

nlohmann::json case_of(nlohmann::json units) {
  return {{"name", "machines"},
          {"components", kComponents},
          {"property_method", "PENG-ROB"},
          {"free_water_method", "STEAM"},
          {"units", std::move(units)},
          {"solver",
           {{"integrator", "bdf2"}, {"step_s", 10.0}, {"end_s", 10.0}, {"newton_tolerance", 1e-10},
            {"max_newton_iterations", 30}, {"procedure_tearing", "update"}, {"tear_update", "direct"},
            {"refresh_tolerance", {{"relative", 1e-4}, {"absolute", 1e-6}}}, {"max_refreshes_per_step", 6}}},
          {"agreement", {{"T_C", 0.5}, {"P_bar", 0.05}, {"vapour_fraction", 0.01}, {"mole_fraction", 0.005}}}};
}

double last(const RunResult& r, const std::string& name) {
  for (std::size_t k = 0; k < r.columns.size(); ++k)
    if (r.columns[k].name == name) return r.samples.back().values[k];
  ADD_FAILURE() << "no column " << name;
  return NAN;
}

// The platform's vapour at (T, P) of the feed's composition (dry enough to stay a vapour at 40 C
// and 20 bar).
TpPhaseProperties vapour(int64_t record, double T, double P, const Vec& z) {
  TpPhaseProperties p{};
  char message[256] = "";
  EXPECT_EQ(tp_phase_properties(record, TP_PHASE_VAPOUR, T, P, z.data(), z.size(), &p, nullptr, message, sizeof message),
            TP_OK)
      << message;
  return p;
}

// The isentropic flash of the platform: the vapour's temperature at P_out with the entropy it
// has at (T_in, P_in), by Newton's method on T.
double isentropic_T(int64_t record, double T_in, double P_in, double P_out, const Vec& z) {
  const double s = vapour(record, T_in, P_in, z).entropy;
  double T = T_in;
  for (int k = 0; k < 50; ++k) {
    const TpPhaseProperties p = vapour(record, T, P_out, z);
    const double step = (p.entropy - s) / p.entropy_dT;
    T -= step;
    if (std::fabs(step) < 1e-12) break;
  }
  return T;
}

TEST(Compressor, OutletAtEfficiencyOneIsThePlatformsIsentropicStateInBothModes) {
  const nlohmann::json units = {gas_feed(40.0, 20.0),
                                {{"type", "compressor"}, {"id", "c"}, {"inlet", "feed"}, {"outlet_pressure_bar", 60.0},
                                 {"efficiency", 1.0}, {"inlet_T_C", 30.0}, {"outlet_T_C", 120.0}}};
  const Case c = parse_case(case_of(units), "compressor", platform_component_id);
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  Vec z(7);
  z << 0.854, 0.08, 0.04, 0.015, 0.005, 0.005, 0.001;
  const double T_s = isentropic_T(session.call_record(), 40.0, 20.0, 60.0, z);
  const RunResult rigorous = session.run(Mode::rigorous, nullptr);
  // Newton's tolerance on the scaled residuals, 1e-10, is worth far less than this.
  EXPECT_NEAR(last(rigorous, "c.T_in_C"), 40.0, 1e-6);
  EXPECT_NEAR(last(rigorous, "c.T_out_C"), T_s, 1e-6);
  EXPECT_NEAR(last(rigorous, "c.T_isentropic_C"), T_s, 1e-6);
  // The local models fitted at the outlet state, within what the refresh tolerance leaves.
  const RunResult local = session.run(Mode::local, nullptr);
  EXPECT_NEAR(last(local, "c.T_out_C"), T_s, 0.02);
  EXPECT_NEAR(last(local, "c.power_kW"), last(rigorous, "c.power_kW"), 1e-3 * last(rigorous, "c.power_kW"));
  // Isentropic: no entropy made.
  EXPECT_NEAR(last(rigorous, "c.entropy_rise_kW_per_K"), 0.0, 1e-9);
}

// An expander after a compressor at the same efficiency takes back less than the compressor
// took, and both make entropy; the pumps' work is v dP over the efficiency.
TEST(Machines, CompressorExpanderAndPumpsAgreeAcrossModesAndLoseWork) {
  nlohmann::json water_feed = gas_feed(30.0, 2.0);
  water_feed["id"] = "water";
  water_feed["composition"] = {{"WATER", 1.0}};
  const nlohmann::json units = {
      gas_feed(40.0, 20.0),
      {{"type", "compressor"}, {"id", "c"}, {"inlet", "feed"}, {"outlet_pressure_bar", 60.0}, {"efficiency", 0.7},
       {"inlet_T_C", 30.0}, {"outlet_T_C", 140.0}},
      {{"type", "expander"}, {"id", "e"}, {"inlet", "c"}, {"outlet_pressure_bar", 20.0}, {"efficiency", 0.7},
       {"inlet_T_C", 140.0}, {"outlet_T_C", 90.0}},
      water_feed,
      {{"type", "pump"}, {"id", "p"}, {"inlet", "water"}, {"outlet_pressure_bar", 40.0}, {"efficiency", 0.5},
       {"phase", "water"}, {"inlet_T_C", 30.0}, {"outlet_T_C", 30.0}}};
  const Case c = parse_case(case_of(units), "machines", platform_component_id);
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  for (const Mode mode : {Mode::rigorous, Mode::local}) {
    SCOPED_TRACE(mode == Mode::local ? "local" : "rigorous");
    const RunResult r = session.run(mode, nullptr);
    const double taken = last(r, "c.power_kW"), given = -last(r, "e.power_kW");
    EXPECT_GT(taken, 0.0);
    EXPECT_GT(given, 0.0);
    EXPECT_LT(given, taken);
    EXPECT_GT(last(r, "e.T_out_C"), 40.0);  // the lost work heats the gas
    EXPECT_GT(last(r, "c.entropy_rise_kW_per_K"), 0.0);
    EXPECT_GT(last(r, "e.entropy_rise_kW_per_K"), 0.0);
    // 300 kmol/h of water, 18.07 kg/kmol at ~996 kg/m3: v dP / efficiency.
    const double v = 18.01528 / 995.7;
    EXPECT_NEAR(last(r, "p.power_kW"), 300.0 / 3600.0 * v * 38.0 * 1e2 / 0.5, 0.01 * last(r, "p.power_kW"));
    EXPECT_GT(last(r, "p.T_out_C"), last(r, "p.T_in_C"));
  }
}

// Dry condensate: the liquid dissolves all the water the inlet brings and no free water stands;
// wet condensate: free water stands and the liquid is saturated.
TEST(Coalescer, FreeWaterStandsOnlyWhenTheInletHoldsMoreThanTheLiquidDissolves) {
  struct Variant {
    const char* label;
    double water;
    bool free_water;
  };
  for (const Variant& v : {Variant{"dry", 1e-6, false}, Variant{"wet", 0.05, true}}) {
    SCOPED_TRACE(v.label);
    nlohmann::json feed = gas_feed(25.0, 20.0);
    feed["composition"] = {{"PROPANE", 0.3}, {"N-BUTANE", 0.3}, {"PENTANE", 0.2}, {"HEXANE", 0.2 - v.water},
                           {"WATER", v.water}};
    const nlohmann::json units = {
        feed, {{"type", "coalescer"},
               {"id", "k"},
               {"inlet", "feed"},
               {"initial_guess",
                {{"T_C", 25.0}, {"liquid_kmol_per_h", 290.0}, {"free_water_kmol_per_h", 10.0},
                 {"liquid", {{"PROPANE", 0.3}, {"N-BUTANE", 0.3}, {"PENTANE", 0.2}, {"HEXANE", 0.2}}}}}}};
    const Case c = parse_case(case_of(units), "coalescer", platform_component_id);
    Session session(c, LPSIM_DEFAULT_MODULE, true);
    const RunResult r = session.run(Mode::rigorous, nullptr);
    EXPECT_EQ(last(r, "k.free_water_present"), v.free_water ? 1.0 : 0.0);
    EXPECT_NEAR(last(r, "k.T_C"), 25.0, 0.5);
    if (!v.free_water) EXPECT_NEAR(last(r, "k.x_WATER"), v.water, 1e-9);
    if (v.free_water) EXPECT_GT(last(r, "k.free_water_m3_per_h"), 0.0);
  }
}

TEST(Machines, CasesAndProvidersThatCannotServeThemAreRefused) {
  nlohmann::json dry = case_of({gas_feed(40.0, 20.0),
                                {{"type", "pump"}, {"id", "p"}, {"inlet", "feed"}, {"outlet_pressure_bar", 30.0},
                                 {"efficiency", 0.5}, {"phase", "water"}}});
  dry["components"] = {"METHANE", "ETHANE", "PROPANE", "N-BUTANE", "PENTANE", "HEXANE"};
  dry["units"][0]["composition"].erase("WATER");
  dry["units"][0]["composition"]["METHANE"] = 0.855;
  EXPECT_THROW(
      try { parse_case(dry, "dry", platform_component_id); } catch (const CaseError& e) {
        EXPECT_NE(std::string(e.what()).find("needs WATER"), std::string::npos) << e.what();
        throw;
      },
      CaseError);
  for (const double efficiency : {0.0, 1.5}) {
    nlohmann::json j = case_of({gas_feed(40.0, 20.0),
                                {{"type", "compressor"}, {"id", "c"}, {"inlet", "feed"}, {"outlet_pressure_bar", 60.0},
                                 {"efficiency", efficiency}}});
    EXPECT_THROW(parse_case(j, "efficiency", platform_component_id), CaseError) << efficiency;
  }
  // A settler needs a key component among the components, and liquids that can split.
  std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/settler_short.json");
  const nlohmann::json settler = nlohmann::json::parse(in);
  for (const nlohmann::json& keys : {nlohmann::json::array(), nlohmann::json{"ETHANOL"}}) {
    nlohmann::json j = settler;
    j["units"][1]["key_components"] = keys;
    EXPECT_THROW(parse_case(j, "settler", platform_component_id), CaseError) << keys;
  }
  nlohmann::json ideal = settler;
  ideal["property_method"] = "IDEAL";
  EXPECT_THROW(parse_case(ideal, "settler", platform_component_id), CaseError);
  // A property method without the properties of a machine, a coalescer or a settler says which
  // it lacks.
  test::SimpleProvider simple;
  for (const char* kind : {"vapour of a machine", "hydrocarbon liquid over free water", "two liquids without a vapour"}) {
    try {
      if (std::string(kind).starts_with("vapour"))
        simple.phase_state(MachinePhase::vapour, "c.inlet");
      else if (std::string(kind).starts_with("hydrocarbon"))
        simple.liquid_water_stage("k");
      else
        simple.settler("s", {"WATER"});
      ADD_FAILURE() << kind;
    } catch (const PropertyError& e) {
      EXPECT_NE(std::string(e.what()).find(kind), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace lpsim
