// The example host end to end: the built module loaded with dlopen, the platform's context, a
// short case in both modes.
#include <gtest/gtest.h>

#include <fstream>

#include "units/flash_drum.h"
#include "flowsheet/simulation.h"
#include "app/report.h"
#include "app/session.h"
#include "thermoplatform/context.h"
#include "properties/water_properties.h"
#include "host/in_both_modes.h"

namespace lpsim {
namespace {

nlohmann::json example_json(const std::string& file) {
  std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/" + file);
  return nlohmann::json::parse(in);
}

// A shipped example with a patch merged into its top level.
Case example(const std::string& file, const nlohmann::json& top = nlohmann::json::object()) {
  nlohmann::json j = example_json(file);
  j.merge_patch(top);
  return parse_case(j, file, platform_component_id);
}

Case short_case(const nlohmann::json& top = nlohmann::json::object()) { return example("flash_drum_short.json", top); }

std::size_t col(const RunResult& r, const std::string& name) {
  for (std::size_t k = 0; k < r.columns.size(); ++k)
    if (r.columns[k].name == name) return k;
  ADD_FAILURE() << "no column " << name;
  return 0;
}

// A case run in local mode on a flowsheet kept for the test: the drum (the second unit) and
// the unknowns at the end. The session answers the module from the case, so the case is kept too.
struct LocalDrumRun {
  explicit LocalDrumRun(Case c)
      : kept(std::move(c)), session(kept, LPSIM_DEFAULT_MODULE, true), props(session.provider(Mode::local)) {
    build_flowsheet(kept, *props, flowsheet);
    const RunResult r = simulate(flowsheet, *props, kept.solver.integrator_settings(), nullptr, nullptr);
    end.resize(static_cast<Eigen::Index>(flowsheet.size()));
    for (std::size_t j = 0; j < flowsheet.size(); ++j) end[static_cast<Eigen::Index>(j)] = r.samples.back().values[j];
  }
  FlashDrum& drum() { return dynamic_cast<FlashDrum&>(*flowsheet.units()[1]); }

  Case kept;
  Session session;
  std::unique_ptr<PropertyProvider> props;
  Flowsheet flowsheet;
  Vec end;
};

TEST(LpsimModes, ShortCaseAgreesWithinTheCasesTolerance) {
  const Case c = short_case();
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  const RunResult local = session.run(Mode::local, nullptr);
  const RunResult rigorous = session.run(Mode::rigorous, nullptr);
  ASSERT_EQ(local.samples.size(), rigorous.samples.size());
  EXPECT_EQ(local.steps, static_cast<long>(c.solver.end_s / c.solver.step_s));
  const Deviation d = compare(local, rigorous);
  EXPECT_TRUE(d.within(c.agreement)) << summary_table(c, {&local, &rigorous}, &d, {});
  // The case moves the drum, the local run refreshed its data set, and only the rigorous run
  // called the platform's thermodynamics at every iteration.
  const std::size_t T = col(rigorous, "drum.T_C");
  EXPECT_GT(std::fabs(rigorous.samples.back().values[T] - rigorous.samples.front().values[T]), 0.5);
  EXPECT_GT(local.refreshes, 0);
  // pFlash2_par after every converged step and once more after every refresh.
  EXPECT_GE(local.counters.parameter_calls, local.steps + local.refreshes);
  EXPECT_GT(rigorous.platform_calls, 2 * local.counters.parameter_calls);
  // Each fit calls the platform's monitors several times, and the platform counts every call.
  EXPECT_GT(local.platform_calls, 2 * local.counters.parameter_calls);
  EXPECT_GT(local.platform_s, 0.0);
  EXPECT_LT(local.platform_s, local.wall_s);
  EXPECT_GT(rigorous.platform_s, 0.0);
  EXPECT_LT(rigorous.platform_s, rigorous.wall_s);
  EXPECT_EQ(session.sink().errors(), 0) << session.sink().last_error();
}

// A component that is in neither the feed nor the guess starts at zero in the drum: the
// Newton steps keep it at zero or a trace above in both modes (a step taking it below zero had the platform refuse
// the composition, and a step cut to nothing at it stalled), and the modes agree.
TEST(LpsimModes, AComponentAbsentFromFeedAndGuessStaysAtZeroInBothModes) {
  nlohmann::json j = example_json("flash_drum_short.json");
  auto& feed = j["units"][0];
  feed["composition"]["PENTANE"] = 0.38;
  feed["composition"]["HEXANE"] = 0.0;
  feed["composition_step"]["composition"]["PENTANE"] = 0.32;
  feed["composition_step"]["composition"]["HEXANE"] = 0.0;
  auto& guess = j["units"][1]["initial_guess"];
  guess["liquid"]["PENTANE"] = 0.53;
  guess["liquid"]["HEXANE"] = 0.0;
  guess["vapour"]["PENTANE"] = 0.06;
  guess["vapour"]["HEXANE"] = 0.0;
  const Case c = parse_case(j, "absent hexane", platform_component_id);
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  for (const Mode mode : {Mode::local, Mode::rigorous}) {
    const RunResult r = session.run(mode, nullptr);
    ASSERT_EQ(r.steps, static_cast<long>(c.solver.end_s / c.solver.step_s)) << r.mode;
    EXPECT_EQ(r.step_retries, 0) << r.mode;
    for (const char* name : {"drum.x_HEXANE", "drum.y_HEXANE"})
      for (const Sample& s : r.samples) {
        ASSERT_GE(s.values[col(r, name)], 0.0) << r.mode << " " << name;
        ASSERT_LT(s.values[col(r, name)], 1e-15) << r.mode << " " << name;
      }
  }
  EXPECT_EQ(session.sink().errors(), 0) << session.sink().last_error();
}

// A component that is absent at the solution (in neither the feed nor the column's guess, or
// water in a free-water drum's feed without water) is driven to zero by every Newton step; a step
// cut short wherever it would take that fraction below zero converged only linearly, and the
// column's local run then diverged while settling and the drum's rigorous run ran out of
// iterations. Both modes run the case through and agree.
TEST(LpsimModes, AComponentAbsentAtTheSolutionDoesNotSlowNewtonInEitherMode) {
  struct Variant {
    const char* label;
    const char* file;
    nlohmann::json patch;  // merged into the shipped case
    const char* absent;    // a column that must stay at zero
  };
  const std::vector<Variant> variants = {
      {"column without ethane",
       "column_short.json",
       {{"units",
         {{{"composition", {{"ETHANE", 0.0}, {"PROPANE", 0.4}}}, {"composition_step", nullptr}},
          {{"initial_guess", {{"distillate", {{"ETHANE", 0.0}, {"PROPANE", 0.95}}}}}}}},
        {"solver", {{"end_s", 30.0}}}},
       "column.tray_01.x_ETHANE"},
      {"free-water drum without water",
       "flash_drum_free_water_short.json",
       {{"units",
         {{{"composition",
            {{"WATER", 0.0}, {"METHANE", 0.31}, {"ETHANE", 0.16}, {"PROPANE", 0.16}, {"N-BUTANE", 0.16},
             {"PENTANE", 0.105}, {"HEXANE", 0.105}}}},
          {{"initial_guess", {{"free_water_fraction", 0.0}}}}}},
        {"solver", {{"end_s", 30.0}}}},
       "drum.y_WATER"},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.label);
    nlohmann::json j = example_json(v.file);
    // merge_patch replaces arrays whole: patch the units one by one.
    for (std::size_t u = 0; u < v.patch["units"].size(); ++u) j["units"][u].merge_patch(v.patch["units"][u]);
    j["solver"].merge_patch(v.patch["solver"]);
    const Case c = parse_case(j, v.label, platform_component_id);
    Session session(c, LPSIM_DEFAULT_MODULE, true);
    RunResult local, rigorous;
    try {
      local = session.run(Mode::local, nullptr);
      rigorous = session.run(Mode::rigorous, nullptr);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    for (const RunResult* r : {&local, &rigorous}) {
      ASSERT_EQ(r->steps, static_cast<long>(c.solver.end_s / c.solver.step_s)) << r->mode;
      for (const Sample& s : r->samples) EXPECT_LT(std::fabs(s.values[col(*r, v.absent)]), 1e-12) << r->mode;
    }
    const Deviation d = compare(local, rigorous);
    EXPECT_TRUE(d.within(c.agreement)) << summary_table(c, {&local, &rigorous}, &d, {});
    EXPECT_EQ(session.sink().errors(), 0) << session.sink().last_error();
  }
}

// A drum heated until its liquid boils away cannot be solved (its equations hold a liquid and a
// vapour throughout); the failure says that the liquid vanishes, not only which residual was
// largest, in both modes.
TEST(LpsimModes, ADrumWhoseLiquidVanishesFailsSayingSo) {
  struct Variant {
    const char* file;
    nlohmann::json feed, drum;  // merged into the shipped case's feed and drum
    const char* says;
  };
  const std::vector<Variant> variants = {
      {"flash_drum_short.json", {{"T_C", 200.0}, {"P_bar", 5.0}}, nlohmann::json::object(),
       "drum's liquid holdup fell to"},
      {"flash_drum_free_water_short.json", nlohmann::json::object(),
       {{"heat_duty", {{"initial_kW", 100.0}, {"ramps", nlohmann::json::array()}}},
        {"initial_guess", {{"T_C", 120.0}, {"free_water_fraction", 0.0}}}},
       "drum's hydrocarbon liquid holdup fell to"},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.file);
    nlohmann::json j = example_json(v.file);
    j["units"][0].merge_patch(v.feed);
    j["units"][1].merge_patch(v.drum);
    j["solver"]["end_s"] = 10.0;
    const Case c = parse_case(j, v.file, platform_component_id);
    Session session(c, LPSIM_DEFAULT_MODULE, true);
    for (const Mode mode : {Mode::local, Mode::rigorous}) {
      try {
        session.run(mode, nullptr);
        ADD_FAILURE() << "the run did not fail";
      } catch (const std::exception& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find(v.says), std::string::npos) << what;
        EXPECT_NE(what.find("vanishes there"), std::string::npos) << what;
      }
    }
  }
}

// An IDEAL liquid never splits in two, so a decanter under IDEAL has no solution: the case is
// refused naming the property method, not run into Newton's failure at t = 0.
TEST(LpsimModes, ADecanterUnderIdealIsRefusedNamingThePropertyMethod) {
  nlohmann::json j = example_json("decanter_short.json");
  j["property_method"] = "IDEAL";
  try {
    parse_case(j, "decanter under IDEAL", platform_component_id);
    FAIL() << "accepted";
  } catch (const CaseError& e) {
    EXPECT_EQ(e.field(), "property_method") << e.what();
    EXPECT_NE(std::string(e.what()).find("needs PENG-ROB"), std::string::npos) << e.what();
  }
}

// Water and methanol at 1 bar: the liquid enthalpy fitted at one composition moves by about
// 1e-3 of cp T when the drum's composition moves in one step, while its parameters stay inside
// the refresh tolerance. Only solving such steps again with the fresh fit keeps the local run
// with the rigorous one.
TEST(LpsimModes, WaterMethanolCaseAgreesByActingOnTheModelError) {
  const Case c = example("water_methanol.json");
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  const RunResult local = session.run(Mode::local, nullptr);
  const RunResult rigorous = session.run(Mode::rigorous, nullptr);
  const Deviation d = compare(local, rigorous);
  EXPECT_TRUE(d.within(c.agreement)) << summary_table(c, {&local, &rigorous}, &d, {});
  EXPECT_GT(local.counters.model_error_resolves, 0);
  ASSERT_TRUE(local.fitted_models);
  EXPECT_FALSE(rigorous.fitted_models);
  // Every step's error is recorded; the K-values' is small but never exactly 0 after a move.
  for (std::size_t k = 1; k < local.samples.size(); ++k) EXPECT_GT(local.samples[k].model_error[ModelProperty::K], 0.0);
  const ModelErrorPeak& h = local.model_error_peaks[static_cast<std::size_t>(ModelProperty::h_liquid)];
  EXPECT_GT(h.value, c.solver.model_error_limit);
  EXPECT_GT(h.t_s, 0.0);
  const std::string table = summary_table(c, {&local, &rigorous}, &d, {});
  EXPECT_NE(table.find("largest local-model error over the run"), std::string::npos) << table;
  EXPECT_NE(table.find("re-solves for local-model error"), std::string::npos) << table;
}

// Without events a run must stay at the steady state it starts from, the rigorous one: a start
// whose models were refitted only to the run's loose tolerance is a steady state of models that
// the first refit changes, and the first step jumps by the change of the energy they hold.
TEST(LpsimModes, WithoutEventsTheLocalRunStaysAtTheRigorousSteadyState) {
  for (const char* file : {"water_methanol.json", "flash_drum_short.json"}) {
    SCOPED_TRACE(file);
    nlohmann::json j = example_json(file);
    j["units"][0].erase("composition_step");
    j["units"][1]["heat_duty"].erase("ramp");
    j["solver"]["end_s"] = 100.0;
    const Case still = parse_case(j, file, platform_component_id);
    Session session(still, LPSIM_DEFAULT_MODULE, true);
    const RunResult local = session.run(Mode::local, nullptr);
    const RunResult rigorous = session.run(Mode::rigorous, nullptr);
    const std::size_t T = col(local, "drum.T_C"), P = col(local, "drum.P_bar");
    ASSERT_EQ(local.samples.size(), rigorous.samples.size());
    for (std::size_t k = 0; k < local.samples.size(); ++k) {
      EXPECT_NEAR(local.samples[k].values[T], rigorous.samples.front().values[T], 1e-4) << "t = " << local.samples[k].t_s;
      EXPECT_NEAR(local.samples[k].values[P], rigorous.samples.front().values[P], 1e-5) << "t = " << local.samples[k].t_s;
    }
  }
}

// The platform's flash of the feed's composition at T and the drum's pressure: its enthalpy and
// vapour fraction.
TpFlashResult flash_at(const Session& s, double T_C, double P_bar, const std::vector<double>& z) {
  std::vector<double> y(z.size()), x1(z.size()), x2(z.size());
  TpFlashResult r{};
  char message[256] = "";
  EXPECT_EQ(tp_flash_tp(s.call_record(), TP_FLASH_VL, T_C, P_bar, z.data(), static_cast<int64_t>(z.size()), &r,
                        y.data(), x1.data(), x2.data(), message, sizeof message),
            TP_OK)
      << message;
  return r;
}

// A feed of light hydrocarbons at 80 C and 15 bar with 10 % methane is 40 % vapour. At steady
// state the drum holds what a flash of the feed plus the duty at the drum's pressure gives: the
// temperature at which the feed's own enthalpy plus duty over flow is the mixture's, found here
// by bisection on the platform's isothermal flash, and that flash's vapour fraction is the
// drum's vapour share of its outflow.
TEST(LpsimModes, TwoPhaseFeedEntersWithTheEnthalpyOfItsPhasesInBothModes) {
  nlohmann::json j = example_json("flash_drum_short.json");
  j["units"][0]["T_C"] = 80.0;
  j["units"][0]["P_bar"] = 15.0;
  j["units"][0].erase("composition_step");
  j["units"][1]["heat_duty"].erase("ramp");
  j["solver"]["end_s"] = 10.0;
  const Case c = parse_case(j, "two-phase feed", platform_component_id);
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  std::vector<double> z;
  for (const std::string& id : c.components) z.push_back(j["units"][0]["composition"][id].get<double>());
  const TpFlashResult feed = flash_at(session, 80.0, 15.0, z);
  ASSERT_GT(feed.vapour_fraction, 0.3);
  ASSERT_LT(feed.vapour_fraction, 0.5);
  const double F = 100.0 / 3600.0, Q = j["units"][1]["heat_duty"]["initial_kW"].get<double>() * 1e-6;  // kmol/s, GJ/s
  for (const Mode mode : {Mode::local, Mode::rigorous}) {
    SCOPED_TRACE(mode == Mode::local ? "local" : "rigorous");
    const RunResult r = session.run(mode, nullptr);
    const std::vector<double>& end = r.samples.back().values;
    const double T = end[col(r, "drum.T_C")], P = end[col(r, "drum.P_bar")];
    EXPECT_NEAR(end[col(r, "feed.vapour_fraction")], feed.vapour_fraction, 1e-12);
    double lo = T - 30.0, hi = T + 30.0;
    const double target = feed.h_mixture + Q / F;
    for (int k = 0; k < 60; ++k) {
      const double mid = 0.5 * (lo + hi);
      (flash_at(session, mid, P, z).h_mixture < target ? lo : hi) = mid;
    }
    EXPECT_NEAR(T, 0.5 * (lo + hi), 1e-3);
    const double L = end[col(r, "drum.liquid_kmol_per_h")], V = end[col(r, "drum.vapour_kmol_per_h")];
    EXPECT_NEAR(V / (L + V), flash_at(session, T, P, z).vapour_fraction, 1e-5);
  }
}

// The error measure compares the data set's models, evaluated by the evaluation procedures, with
// the values pFlash2_par writes back: at a state where the models were just fitted the two must
// be the same values (same units, same phase, same composition basis). What remains is the two
// kelvin offsets: pFlash2_par's platform conversion adds 273.15, the evaluation procedures the
// single-precision 273.1499939, 6e-6 K apart, which moves K by about 2e-7.
TEST(LpsimModes, ModelErrorIsZeroWhereTheModelsWereJustFitted) {
  // The largest temperature deviation accepted [C]: the drum's, well below the 0.09 C of the drift.
  const std::pair<const char*, double> cases[] = {{"flash_drum_short.json", 0.02}, {"water_methanol.json", 0.5}};
  for (const auto& [file, largest_T] : cases) {
    SCOPED_TRACE(file);
    LocalDrumRun run(example(file, {{"solver", {{"end_s", 20.0}}}}));
    const StageState s = run.drum().stage(run.end);
    run.drum().properties().refresh(s);
    run.props->tally().model_error = {};
    run.drum().properties().refresh(s);
    for (std::size_t p = 0; p < kModelProperties; ++p)
      EXPECT_LT(run.props->tally().model_error.value[p], 1e-6) << model_property_label(p);
  }
}

// A refit at a predicted state stores the fit there: it reports the models in use as moved too
// far when they were fitted elsewhere, not right after a refit at that state, and the check at
// that state then finds nothing to re-solve. The K-value relaxation takes no refit at a
// prediction, since its history would read the predicted temperature as an iterate.
TEST(LpsimModes, ARefitAtAPredictedStateIsWhatTheCheckThereFinds) {
  for (const bool relaxation : {false, true}) {
    SCOPED_TRACE(relaxation ? "k_relaxation" : "no relaxation");
    LocalDrumRun run(short_case({{"solver", {{"end_s", 20.0}, {"k_relaxation", relaxation}}}}));
    StageProperties& props = run.drum().properties();
    StageState ahead = run.drum().stage(run.end);
    ahead.T_C += 3.0;
    const PropertyCounters before = run.props->tally().counters;
    EXPECT_EQ(props.prefit(ahead), !relaxation);
    EXPECT_FALSE(props.prefit(ahead));
    EXPECT_EQ(run.props->tally().counters.predicted_fits - before.predicted_fits, relaxation ? 0 : 2);
    EXPECT_EQ(run.props->tally().counters.parameter_calls - before.parameter_calls, relaxation ? 0 : 2);
    if (relaxation) continue;
    run.props->tally().model_error = {};
    EXPECT_FALSE(props.refresh(ahead));
    EXPECT_LT(run.props->tally().model_error.largest(), 1e-6);
  }
}

// The short case refits at predicted step ends: fewer steps are solved again than without, and
// the modes still agree.
TEST(LpsimModes, RefitsAtPredictedStepEndsSaveResolvesAndTheModesStillAgree) {
  const Case on = short_case(), off = short_case({{"solver", {{"refit_at_prediction", false}}}});
  Session session(on, LPSIM_DEFAULT_MODULE, true);
  const RunResult rigorous = session.run(Mode::rigorous, nullptr);
  const RunResult predicted = session.run(Mode::local, nullptr);
  Session without(off, LPSIM_DEFAULT_MODULE, true);
  const RunResult plain = without.run(Mode::local, nullptr);
  EXPECT_GT(predicted.counters.predicted_fits, 0);
  EXPECT_EQ(plain.counters.predicted_fits, 0);
  EXPECT_LT(2 * predicted.refreshes, plain.refreshes);
  EXPECT_LT(predicted.newton_iterations, plain.newton_iterations);
  const Deviation d = compare(predicted, rigorous);
  EXPECT_TRUE(d.within(on.agreement)) << summary_table(on, {&predicted, &rigorous}, &d, {});
}

// The model check after a converged solve reads back what the solve's last evaluation answered
// at that state, but nothing answered before a refit stands for the refitted data set.
TEST(LpsimModes, ModelCheckReadsBackTheLastEvaluationAndForgetsItAtARefit) {
  const Case c = short_case();
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  const std::unique_ptr<PropertyProvider> props = session.provider(Mode::local);
  Flowsheet f;
  build_flowsheet(c, *props, f);
  f.at_time(0.0);
  f.start();
  Vec u = f.initial_guess();
  Vec R, held;
  f.evaluate(u, Accumulation{}, R, held);
  const long before = props->tally().counters.evaluations;
  f.after_solve(u);  // a refit at the initial guess, checked against the answers at u
  EXPECT_EQ(props->tally().counters.evaluations, before);
  EXPECT_EQ(props->tally().counters.parameter_calls, 3);  // precall, first call, this refit

  // Away from the fit, the models answer at a new state; the refit there changes them, and the
  // same inputs are then evaluated again with the refitted data set.
  auto& drum = dynamic_cast<FlashDrum&>(*f.units()[1]);
  u[static_cast<Eigen::Index>(FlashDrum::iT)] += 15.0;
  const StageState s = drum.stage(u);
  Scalar old_h, new_h;
  drum.properties().liquid_enthalpy(s.T_C, s.P_bar, s.x, old_h);
  drum.properties().refresh(s);
  const long after_refit = props->tally().counters.evaluations;
  drum.properties().liquid_enthalpy(s.T_C, s.P_bar, s.x, new_h);
  EXPECT_EQ(props->tally().counters.evaluations, after_refit + 1);
  EXPECT_GT(std::fabs(new_h.value - old_h.value), 1e-9 * std::fabs(old_h.value));
  // The refitted models are those pFlash2_par wrote back at s.
  props->tally().model_error = {};
  drum.properties().refresh(s);
  EXPECT_LT(props->tally().model_error[ModelProperty::h_liquid], 1e-6);
}

// The drum's Jacobian with each mode's properties against differences of its residuals: shows a
// derivative column of a module procedure read in the wrong place, or a wrong derivative of the
// platform's phase properties.
class LpsimJacobian : public ::testing::TestWithParam<const char*> {};

TEST_P(LpsimJacobian, OfEachModeMatchesDifferences) {
  const Case c = short_case({{"property_method", GetParam()}});
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  test::in_both_modes(session, c, [&](Flowsheet& f, PropertyProvider&, Mode) {
    f.at_time(0.0);
    f.start();
    const Vec u = f.initial_guess();
    Accumulation acc;
    acc.steady = false;
    acc.dt_s = 10.0;
    acc.base = Vec::Constant(static_cast<Eigen::Index>(f.holdup_size()), 5.0);
    acc.base[static_cast<Eigen::Index>(c.n())] = -3.0;
    Vec R, Rp, Rm, held;
    Eigen::MatrixXd J;
    f.evaluate(u, acc, R, held);
    f.jacobian(J);
    for (Eigen::Index k = 0; k < u.size(); ++k) {
      const double h = 1e-6 * std::max(1.0, std::fabs(u[k]));
      Vec up = u, um = u;
      up[k] += h;
      um[k] -= h;
      f.evaluate(up, acc, Rp, held);
      f.evaluate(um, acc, Rm, held);
      const Vec fd = (Rp - Rm) / (2 * h);
      for (Eigen::Index r = 0; r < R.size(); ++r)
        EXPECT_NEAR(J(r, k), fd[r], 1e-5 * std::max(1.0, std::fabs(fd[r])))
            << "row " << f.unknown_name(static_cast<std::size_t>(r)) << " column "
            << f.unknown_name(static_cast<std::size_t>(k));
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Methods, LpsimJacobian, ::testing::Values("PENG-ROB", "IDEAL"),
                         [](const auto& info) { return std::string(info.param) == "IDEAL" ? "Ideal" : "PengRobinson"; });

TEST(LpsimModes, ReusedRigorousDerivativesReachTheSameTrajectoryWithFewerDirections) {
  const Case c = short_case();
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  const RunResult full = session.run(Mode::rigorous, nullptr);
  session.set_reuse_rigorous_derivatives(true);
  const RunResult reused = session.run(Mode::rigorous, nullptr);
  ASSERT_EQ(full.samples.size(), reused.samples.size());
  for (std::size_t k = 0; k < full.samples.size(); ++k)
    for (std::size_t j = 0; j < full.columns.size(); ++j)
      ASSERT_NEAR(full.samples[k].values[j], reused.samples[k].values[j], 1e-6 * std::max(1.0, std::fabs(full.samples[k].values[j])))
          << "t = " << full.samples[k].t_s << ", " << full.columns[j].name;
  EXPECT_NE(reused.note, full.note);
}

TEST(LpsimModes, ModuleRefusalOfTheSolverSettingsIsReported) {
  const Case c = short_case({{"solver", {{"procedure_tearing", "none"}}}});
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  try {
    session.run(Mode::local, nullptr);
    FAIL() << "local mode ran with procedure tearing off";
  } catch (const PropertyError& e) {
    EXPECT_NE(std::string(e.what()).find("Procedure Tearing"), std::string::npos) << e.what();
  }
  EXPECT_GE(session.sink().errors(), 1);
}

// Under IDA the drum's one rigorous stage is called by SPYKX at every residual-only evaluation
// and by SPYKXD only where a Jacobian is formed (IDA's, and the Newton solves of the start and of
// the short steps onto consistent values); local mode calls most procedures without derivatives.
TEST(LpsimModes, UnderIdaResidualsAloneGoThroughTheValueOnlyStageProcedure) {
  const Case c = short_case({{"solver", {{"integrator", "ida"}}}});
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  const RunResult rigorous = session.run(Mode::rigorous, nullptr);
  EXPECT_EQ(rigorous.counters.rigorous_stage_value_calls, rigorous.integrator.residuals);
  EXPECT_EQ(rigorous.counters.rigorous_stage_value_calls, rigorous.residual_evaluations);
  EXPECT_EQ(rigorous.counters.rigorous_stage_derivative_calls, rigorous.jacobian_evaluations);
  EXPECT_GE(rigorous.jacobian_evaluations, rigorous.integrator.jacobians);
  EXPECT_LT(rigorous.jacobian_evaluations, rigorous.residual_evaluations / 5);
  const RunResult local = session.run(Mode::local, nullptr);
  EXPECT_GT(local.counters.value_only_evaluations, local.counters.evaluations / 2);
  EXPECT_EQ(local.counters.rigorous_stage_value_calls + local.counters.rigorous_stage_derivative_calls, 0);
}

// Every short case but the column's runs under IDA in both modes, and the modes agree: the
// free-water drum through the free water's vanishing (its holdup kept at or above zero) and the
// decanter across its feed step (the duty, algebraic, jumps there).
TEST(LpsimModes, UnderIdaTheShortCasesRunInBothModesAndAgree) {
  for (const char* file : {"flash_drum_free_water_short.json", "decanter_short.json", "recycle_short.json"}) {
    SCOPED_TRACE(file);
    const Case c = example(file, {{"solver", {{"integrator", "ida"}}}});
    Session session(c, LPSIM_DEFAULT_MODULE, true);
    const RunResult local = session.run(Mode::local, nullptr);
    const RunResult rigorous = session.run(Mode::rigorous, nullptr);
    ASSERT_EQ(local.samples.size(), rigorous.samples.size());
    EXPECT_GT(local.integrator.reinitialisations, 0);
    const Deviation d = compare(local, rigorous);
    EXPECT_TRUE(d.within(c.agreement)) << summary_table(c, {&local, &rigorous}, &d, {});
  }
}

// Local mode under IDA against rigorous BDF2 at a tenth of the step: refitting at the end of each
// output interval keeps the holdups IDA integrated (with the new models at the same unknowns
// each refit would add the models' change to the energy; the drum's temperature then drifted
// 0.09 C from the reference by 300 s, against 0.003 C now, and water-methanol's 2 C).
TEST(LpsimModes, UnderIdaLocalModeFollowsAFineReference) {
  // The largest temperature deviation accepted [C]: the drum's, well below the 0.09 C of the drift.
  const std::pair<const char*, double> cases[] = {{"flash_drum_short.json", 0.02}, {"water_methanol.json", 0.5}};
  for (const auto& [file, largest_T] : cases) {
    SCOPED_TRACE(file);
    const Case ida = example(file, {{"solver", {{"integrator", "ida"}}}});
    Session session(ida, LPSIM_DEFAULT_MODULE, true);
    const RunResult local = session.run(Mode::local, nullptr);
    nlohmann::json fine_step = {{"solver", {{"step_s", ida.solver.step_s / 10.0}}}};
    const Case fine = example(file, fine_step);
    Session reference_session(fine, LPSIM_DEFAULT_MODULE, true);
    RunResult reference = reference_session.run(Mode::rigorous, nullptr);
    std::vector<Sample> at_outputs;
    for (std::size_t k = 0; k < reference.samples.size(); k += 10) at_outputs.push_back(reference.samples[k]);
    reference.samples = at_outputs;
    ASSERT_EQ(local.samples.size(), reference.samples.size());
    const Deviation d = compare(local, reference);
    EXPECT_LT(d.T_C.value, largest_T) << d.T_C.where << " at " << d.T_C.t_s;
    EXPECT_TRUE(d.within(ida.agreement));
  }
}

// Both modes offer every kind of stage; free water needs water among the components, and a case
// without it is refused with that reason before anything runs.
TEST(LpsimModes, EveryKindOfStageIsOfferedAndFreeWaterNeedsWater) {
  const Case c = short_case();
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  for (const Mode mode : {Mode::local, Mode::rigorous}) {
    const std::unique_ptr<PropertyProvider> props = session.provider(mode);
    EXPECT_NE(props->two_phase_stage("drum"), nullptr);
    EXPECT_NE(props->two_liquid_stage("decanter"), nullptr);
    EXPECT_NE(props->tray("column.tray_01"), nullptr);
    EXPECT_NE(props->single_phase(true, "column.condenser"), nullptr);
    EXPECT_NE(props->single_phase(false, "column.drum"), nullptr);
    EXPECT_NE(props->phase_fraction_relation("column.tray_01"), nullptr);
    try {
      props->free_water_stage("drum");
      FAIL() << props->name();
    } catch (const PropertyError& e) {
      EXPECT_NE(std::string(e.what()).find("water"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("drum"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace lpsim
