// The column's side streams and free water on its trays, on the short stripper (a side feed, a
// liquid draw flashed in a drum, a vapour draw, free water allowed on trays 1-4): both modes run
// and agree; free water spreads to more trays when the duty drops and recedes when it rises,
// never negative; at the steady state every component's flows in and out balance through the
// draws and the free water, and the water over the top tray's free water is that of its Murphree
// relation with the free water's saturation pressure; the Jacobian against central differences in
// both modes; and the case file's refusals of the new keys, each naming its field.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "app/report.h"
#include "app/session.h"
#include "units/column/column.h"
#include "host/in_both_modes.h"
#include "host/units/column/column_checks.h"

namespace lpsim {
namespace {

nlohmann::json stripper_json() { return example_json("stripper_short.json"); }

Case stripper(const nlohmann::json& solver_patch = nlohmann::json::object()) {
  nlohmann::json j = stripper_json();
  j["solver"].merge_patch(solver_patch);
  return parse_case(j, "stripper_short.json", platform_component_id);
}

double at(const RunResult& r, const std::string& name, std::size_t k) {
  return r.samples.at(k).values[column_of(r, name)];
}

// Both modes of the short stripper, run once for all the tests of the suite.
class StripperShortCase : public ::testing::Test {
 protected:
  struct Runs {
    Case c = stripper();
    Session session{c, LPSIM_DEFAULT_MODULE, true};
    RunResult local = session.run(Mode::local, nullptr), rigorous = session.run(Mode::rigorous, nullptr);
  };
  static Runs& runs() {
    static Runs r;
    return r;
  }
  void SetUp() override {
    c_ = &runs().c;
    session_ = &runs().session;
    local_ = &runs().local;
    rigorous_ = &runs().rigorous;
  }
  const Case* c_ = nullptr;
  Session* session_ = nullptr;
  const RunResult *local_ = nullptr, *rigorous_ = nullptr;
};

TEST_F(StripperShortCase, BothModesRunToTheEndAndAgree) {
  ASSERT_EQ(local_->samples.size(), rigorous_->samples.size());
  EXPECT_EQ(local_->steps, static_cast<long>(c_->solver.end_s / c_->solver.step_s));
  const Deviation d = compare(*local_, *rigorous_);
  EXPECT_TRUE(d.within(c_->agreement)) << summary_table(*c_, {local_, rigorous_}, &d, {});
  // One band structure for the whole run: the free-water holdups sit in their trays' blocks.
  EXPECT_EQ(rigorous_->symbolic_analyses, 1);
  EXPECT_EQ(session_->sink().errors(), 0) << session_->sink().last_error();
}

// The duty drop cools the upper trays: free water stands on more of them, and on fewer again
// after the rise; no free-water holdup goes below zero beyond the solver's tolerance and the
// liquid of a tray with free water holds no water, in either mode.
TEST_F(StripperShortCase, FreeWaterSpreadsAndRecedesWithTheDuty) {
  for (const RunResult* r : {local_, rigorous_}) {
    SCOPED_TRACE(r->mode);
    const std::size_t last = r->samples.size() - 1;
    double most = 0.0;
    for (std::size_t k = 0; k <= last; ++k) {
      most = std::max(most, at(*r, "column.free_water_trays", k));
      for (int t = 1; t <= 4; ++t)
        EXPECT_GT(at(*r, "column.tray_0" + std::to_string(t) + ".free_water_holdup_kmol", k), -1e-8);
      EXPECT_LT(std::fabs(at(*r, "column.tray_01.x_WATER", k)), 1e-15);
    }
    const double at_start = at(*r, "column.free_water_trays", 0);
    EXPECT_GE(at_start, 1.0);
    EXPECT_GT(most, at_start);
    EXPECT_LT(at(*r, "column.free_water_trays", last), most);
  }
}

// At the steady state (before the feed's step) each component's flows balance: both feeds and the
// pumparound's return in; distillate, bottoms, the two draws and the free water out.
TEST_F(StripperShortCase, EveryComponentBalancesThroughTheDrawsAndTheFreeWater) {
  const nlohmann::json j = stripper_json();
  const auto& feed = j["units"][0];
  const auto& side = j["units"][1];
  for (const RunResult* r : {local_, rigorous_}) {
    SCOPED_TRACE(r->mode);
    const std::size_t k = 3;  // t = 30 s
    ASSERT_LT(r->samples[k].t_s, feed["composition_step"]["time_s"].get<double>());
    for (const std::string& id : c_->components) {
      SCOPED_TRACE(id);
      const double in = feed["flow_kmol_per_h"].get<double>() * feed["composition"].value(id, 0.0) +
                        side["flow_kmol_per_h"].get<double>() * side["composition"].value(id, 0.0) +
                        3600.0 * at(*r, "pumparound_pump.flow_kmol_per_s", k) * at(*r, "pumparound_pump.z_" + id, k);
      double out = at(*r, "column.distillate_kmol_per_h", k) * at(*r, "column.distillate.x_" + id, k) +
                   at(*r, "column.bottoms_kmol_per_h", k) * at(*r, "column.bottoms.x_" + id, k) +
                   at(*r, "column.side_liquid_kmol_per_h", k) * at(*r, "column.tray_05.x_" + id, k) +
                   at(*r, "column.side_vapour_kmol_per_h", k) * at(*r, "column.tray_07.y_" + id, k);
      if (id == "WATER") out += at(*r, "column.free_water_kmol_per_h", k);
      EXPECT_NEAR(out, in, 1e-6 * (1.0 + in));
    }
    EXPECT_GT(at(*r, "column.free_water_kmol_per_h", k), 1.0);
  }
}

// Over tray 1's free water the vapour's water follows its Murphree relation with free water,
// y = (1 - E) yin + E K, and the free-water K-value is near water's saturation pressure over P
// (the vapour's fugacity coefficient and the liquid's Poynting factor move it by a few percent).
TEST_F(StripperShortCase, TheTopTraysVapourIsSaturatedOverItsFreeWater) {
  const double E = stripper_json()["units"][2]["murphree_efficiency"].get<double>();
  // Antoine's equation for water, 1 to 100 C [mmHg].
  const auto saturation_bar = [](double T) { return std::pow(10.0, 8.07131 - 1730.63 / (233.426 + T)) / 750.062; };
  for (const RunResult* r : {local_, rigorous_}) {
    SCOPED_TRACE(r->mode);
    const std::size_t k = 3;
    const double y1 = at(*r, "column.tray_01.y_WATER", k), y2 = at(*r, "column.tray_02.y_WATER", k);
    const double K = (y1 - (1.0 - E) * y2) / E;
    const double ideal = saturation_bar(at(*r, "column.tray_01.T_C", k)) / at(*r, "column.tray_01.P_bar", k);
    EXPECT_NEAR(K, ideal, 0.05 * ideal);
    EXPECT_GT(at(*r, "column.tray_01.free_water_holdup_kmol", k), 1e-3);
  }
}

// Each value of the unit's outlet streams (flow, composition, enthalpy, pressure) against central
// differences by every unknown, the derivatives it carries summed by column.
void expect_outlets_match_central_differences(Flowsheet& f, const UnitOperation& unit, const OffSteadyState& s) {
  const auto values = [&](const Vec& u) {
    Vec R, held;
    f.evaluate(u, s.acc, R, held);
    std::vector<double> out;
    for (std::size_t p = 0; p < unit.outlet_ports().size(); ++p) {
      const Stream& o = unit.outlet(p);
      for (const Value* x : {&o.flow, &o.h, &o.P}) out.push_back(x->value);
      for (const Value& z : o.z) out.push_back(z.value);
    }
    return out;
  };
  values(s.u);
  std::vector<const Value*> at_u;
  for (std::size_t p = 0; p < unit.outlet_ports().size(); ++p) {
    const Stream& o = unit.outlet(p);
    for (const Value* x : {&o.flow, &o.h, &o.P}) at_u.push_back(x);
    for (const Value& z : o.z) at_u.push_back(&z);
  }
  std::vector<Value> analytic;
  for (const Value* v : at_u) analytic.push_back(*v);
  for (Eigen::Index j = 0; j < s.u.size(); ++j) {
    const double h = 1e-6 * std::max(1.0, std::fabs(s.u[j]));
    Vec up = s.u, down = s.u;
    up[j] += h;
    down[j] -= h;
    const std::vector<double> vp = values(up), vm = values(down);
    for (std::size_t q = 0; q < analytic.size(); ++q) {
      double d = 0.0;
      for (const auto& [c, v] : analytic[q].d)
        if (c == static_cast<std::size_t>(j)) d += v;
      const double fd = (vp[q] - vm[q]) / (2.0 * h);
      EXPECT_NEAR(d, fd, 1e-6 * std::max({1.0, std::fabs(fd), std::fabs(d)}))
          << "outlet value " << q << " by " << f.unknown_name(static_cast<std::size_t>(j));
    }
  }
}

// The column's analytic Jacobian with its side streams and free water (holdups and inlet
// derivatives included) and its outlets' derivatives against central differences, in both modes,
// at a state off the steady state with free water on every tray that may hold it.
TEST_F(StripperShortCase, JacobianMatchesFiniteDifferencesInBothModes) {
  test::in_both_modes(*session_, *c_, [&](Flowsheet& f, PropertyProvider&, Mode) {
    f.at_time(0.0);
    f.start();
    const OffSteadyState state = off_steady_state(f);
    expect_jacobian_matches_central_differences(f, state, 2e-5);
    expect_outlets_match_central_differences(f, *f.units()[2], state);
  });
}

TEST(ColumnSideStreamsCase, RejectsBadKeysNamingTheField) {
  struct Bad {
    const char* what;
    nlohmann::json patch;  // into the column unit
    const char* field;
  };
  const nlohmann::json liquid = {{"name", "side_liquid"}, {"tray", 5}, {"phase", "liquid"}, {"fraction", 0.15}};
  const auto draws = [&](nlohmann::json d) { return nlohmann::json{{"side_draws", nlohmann::json::array({liquid, d})}}; };
  const Bad cases[] = {
      {"a side feed below the column", {{"side_feeds", {{{"inlet", "side_feed"}, {"tray", 9}}}}}, "side_feeds[0].tray"},
      {"a side feed without its stream", {{"side_feeds", {{{"tray", 2}}}}}, "side_feeds[0].inlet"},
      {"a side feed of an unknown stream", {{"side_feeds", {{{"inlet", "nowhere"}, {"tray", 2}}}}}, "side_feeds[0].inlet"},
      {"a side feed without its tray", {{"side_feeds", {{{"inlet", "side_feed"}}}}}, "side_feeds[0].tray"},
      {"a draw below the column", draws({{"name", "d"}, {"tray", 9}, {"fraction", 0.1}}), "side_draws[1].tray"},
      {"tray 1's vapour", draws({{"name", "d"}, {"tray", 1}, {"phase", "vapour"}, {"fraction", 0.1}}), "side_draws[1].tray"},
      {"a second liquid draw from a tray", draws({{"name", "d"}, {"tray", 5}, {"fraction", 0.1}}), "side_draws[1].tray"},
      {"a name used twice", draws({{"name", "side_liquid"}, {"tray", 6}, {"fraction", 0.1}}), "side_draws[1].name"},
      {"the water outlet's name", draws({{"name", "water"}, {"tray", 6}, {"fraction", 0.1}}), "side_draws[1].name"},
      {"a product's name", draws({{"name", "bottoms"}, {"tray", 6}, {"fraction", 0.1}}), "side_draws[1].name"},
      {"a name with a dot", draws({{"name", "a.b"}, {"tray", 6}, {"fraction", 0.1}}), "side_draws[1].name"},
      {"no fraction", draws({{"name", "d"}, {"tray", 6}, {"fraction", 0.0}}), "side_draws[1].fraction"},
      {"a fraction too large", draws({{"name", "d"}, {"tray", 6}, {"fraction", 0.99}}), "side_draws[1].fraction"},
      {"a phase that is neither", draws({{"name", "d"}, {"tray", 6}, {"phase", "gas"}, {"fraction", 0.1}}),
       "side_draws[1].phase"},
      {"a misspelt key", draws({{"name", "d"}, {"tray", 6}, {"fractoin", 0.1}}), "side_draws[1].fractoin"},
      {"free water on a tray below the column", {{"free_water_trays", "1-9"}}, "free_water_trays"},
      {"a reversed range", {{"free_water_trays", "4-2"}}, "free_water_trays"},
      {"tray 0", {{"free_water_trays", "0,1"}}, "free_water_trays"},
      {"a tray named twice", {{"free_water_trays", "1-3,2"}}, "free_water_trays"},
      {"an open range", {{"free_water_trays", "1-"}}, "free_water_trays"},
      {"words", {{"free_water_trays", "top"}}, "free_water_trays"},
      {"a trailing comma", {{"free_water_trays", "1,"}}, "free_water_trays"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.what);
    nlohmann::json j = stripper_json();
    j["units"][2].merge_patch(b.patch);
    try {
      parse_case(j, "stripper_short.json", platform_component_id);
      ADD_FAILURE() << "accepted";
    } catch (const CaseError& e) {
      EXPECT_EQ(e.field(), "units[2]." + std::string(b.field)) << e.what();
    }
  }
  // Free water needs water among the components: the case without it (its water counted as
  // hexane wherever a composition names it).
  nlohmann::json j = stripper_json();
  j["components"].erase(j["components"].size() - 1);
  const std::function<void(nlohmann::json&)> dry = [&](nlohmann::json& node) {
    if (node.is_object() && node.contains("WATER")) {
      node["HEXANE"] = node.value("HEXANE", 0.0) + node["WATER"].get<double>();
      node.erase("WATER");
    }
    if (node.is_structured())
      for (auto& e : node) dry(e);
  };
  dry(j);
  try {
    parse_case(j, "stripper_short.json", platform_component_id);
    ADD_FAILURE() << "accepted";
  } catch (const CaseError& e) {
    EXPECT_EQ(e.field(), "units[2].free_water_trays") << e.what();
  }
}

// "all" names every tray; the keys are optional, and a column without them has its products'
// outlets only.
TEST(ColumnSideStreamsCase, ReadsAllTraysAndDefaults) {
  nlohmann::json j = stripper_json();
  j["units"][2]["free_water_trays"] = "all";
  const Case all = parse_case(j, "stripper_short.json", platform_component_id);
  EXPECT_EQ(all.units[2].outlet_ports,
            (std::vector<std::string>{"distillate", "bottoms", "side_liquid", "side_vapour", "water"}));
  for (const char* key : {"free_water_trays", "side_draws", "side_feeds"}) j["units"][2].erase(key);
  j["units"].erase(4);  // the pump returned the drum's liquid
  j["units"].erase(3);  // the drum took the liquid draw
  j["units"].erase(1);  // the side feed
  const Case plain = parse_case(j, "stripper_short.json", platform_component_id);
  EXPECT_EQ(plain.units[1].outlet_ports, (std::vector<std::string>{"distillate", "bottoms"}));
  EXPECT_EQ(plain.units[1].inlets, std::vector<std::string>{"feed"});
}

}  // namespace
}  // namespace lpsim
