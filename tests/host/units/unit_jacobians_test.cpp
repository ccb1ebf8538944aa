// Every unit type's analytic Jacobian, accumulation terms and inlet derivatives included, against
// central differences of its residuals, in both modes, at a state off the solution: the flash
// drum, the free-water drum, the decanter (with liquid outflow constants that differ, so that
// exchanging them shows), the recycle (mixer, splitter and the torn stream's rows) and the gas
// plant (compressor, expander, pumps, coalescer) and the settler. The feed
// has no unknowns; its stream enters every case. The column's own test does the same for it. And
// the holdups' time derivatives formed from the unknowns' agree with those of the holdups; the
// residuals evaluated alone equal those with the Jacobian.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "app/session.h"
#include "case/case_file.h"
#include "host/in_both_modes.h"
#include "host/simple_properties.h"
#include "units/column/column.h"

namespace lpsim {
namespace {

struct UnitCase {
  const char* file;
  const char* patch;  // merged into units[k] of the file, as {"k": {...}}
  // Its rigorous mode calls module procedures (else the platform alone: the settler).
  bool rigorous_module_calls = true;
};

void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.file; }

Case load(const UnitCase& u) {
  std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/" + u.file);
  nlohmann::json j = nlohmann::json::parse(in);
  const nlohmann::json patches = nlohmann::json::parse(u.patch);
  for (const auto& [k, patch] : patches.items()) j["units"][std::stoul(k)].merge_patch(patch);
  return parse_case(j, u.file, platform_component_id);
}

// Each column of J against (R(u + h e_k) - R(u - h e_k)) / 2h, for a steady and a transient
// accumulation (holdups 1 % below those at u, at one step of 5 s).
void expect_central_differences(Flowsheet& f, const Vec& u, double tolerance) {
  Vec R, held;
  f.evaluate(u, Accumulation{}, R, held);
  Accumulation transient;
  transient.steady = false;
  transient.alpha = 1.5;
  transient.dt_s = 5.0;
  transient.base = 0.99 * held;
  for (const Accumulation& acc : {Accumulation{}, transient}) {
    SCOPED_TRACE(acc.steady ? "steady" : "transient");
    Eigen::MatrixXd J;
    f.evaluate(u, acc, R, held);
    f.jacobian(J);
    for (Eigen::Index k = 0; k < u.size(); ++k) {
      const double h = 1e-6 * std::max(1.0, std::fabs(u[k]));
      Vec up = u, down = u, Rp, Rm, scratch;
      up[k] += h;
      down[k] -= h;
      f.evaluate(up, acc, Rp, scratch);
      f.evaluate(down, acc, Rm, scratch);
      const Vec fd = (Rp - Rm) / (2.0 * h);
      for (Eigen::Index r = 0; r < u.size(); ++r)
        EXPECT_NEAR(J(r, k), fd[r], tolerance * std::max({1.0, std::fabs(fd[r]), std::fabs(J(r, k))}))
            << "d(" << f.unknown_name(static_cast<std::size_t>(r)) << ") / d("
            << f.unknown_name(static_cast<std::size_t>(k)) << ")";
    }
  }
}

// The units' guess moved off itself, every unknown by its own small factor.
Vec off_the_guess(Flowsheet& f) {
  f.at_time(0.0);
  f.start();
  Vec u = f.initial_guess();
  for (Eigen::Index k = 0; k < u.size(); ++k) u[k] *= 1.0 + 1e-3 * std::sin(static_cast<double>(k) + 1.0);
  return u;
}

// The residuals with the holdups' derivatives formed from the unknowns' (N' = dN/dy y', as a
// general DAE integrator gives them) against the same residuals with N' the central difference
// of the holdups along y' (formed from the holdups, (alpha N - base) / dt with alpha = 0): every
// unit's dN/dy is the one its holdups have.
void expect_holdup_derivatives(Flowsheet& f, const Vec& y, double tolerance) {
  Vec ydot(y.size());
  for (Eigen::Index k = 0; k < y.size(); ++k) ydot[k] = 1e-3 * std::cos(static_cast<double>(k)) * std::max(1.0, std::fabs(y[k]));
  const double e = 1e-4;
  Vec R, Np, Nm, scratch;
  f.evaluate(y + e * ydot, Accumulation{}, R, Np);
  f.evaluate(y - e * ydot, Accumulation{}, R, Nm);
  Accumulation by_holdups;
  by_holdups.steady = false;
  by_holdups.alpha = 0.0;
  by_holdups.dt_s = 2.0 * e;
  by_holdups.base = Nm - Np;
  Accumulation by_unknowns;
  by_unknowns.steady = false;
  by_unknowns.ydot = &ydot;
  Vec Rh, Ru;
  f.evaluate(y, by_holdups, Rh, scratch);
  f.evaluate(y, by_unknowns, Ru, scratch);
  for (Eigen::Index r = 0; r < y.size(); ++r)
    EXPECT_NEAR(Ru[r], Rh[r], tolerance * std::max(1.0, std::fabs(Rh[r]))) << f.unknown_name(static_cast<std::size_t>(r));
}

// Every unknown the holdups depend on is called differential: a y' on an algebraic unknown
// changes no residual. (A differential one may change none where a property does not depend on
// it in that mode: the local liquid enthalpy on P.)
void expect_differential_flags(Flowsheet& f, const Vec& y) {
  const std::vector<bool> differential = f.differential();
  Vec steady, moved, scratch;
  f.evaluate(y, Accumulation{}, steady, scratch);
  for (Eigen::Index k = 0; k < y.size(); ++k) {
    Vec ydot = Vec::Zero(y.size());
    ydot[k] = 1.0;
    Accumulation acc;
    acc.steady = false;
    acc.ydot = &ydot;
    f.evaluate(y, acc, moved, scratch);
    if (!differential[static_cast<std::size_t>(k)])
      EXPECT_EQ((moved - steady).cwiseAbs().maxCoeff(), 0.0) << f.unknown_name(static_cast<std::size_t>(k));
  }
}

// The residuals alone (no Jacobian formed) against those with the Jacobian, in both forms of the
// holdups' time derivatives (y' given: the enthalpies' derivatives are still read; differences:
// none is read), each asked first at a state not evaluated before so that no answer with
// derivatives is held for it: equal, with no Jacobian entries, property procedures called
// without derivatives and the rigorous stages through their value-only procedures alone (where
// the case calls module procedures in that mode: module_calls).
void expect_residuals_alone(Flowsheet& f, PropertyProvider& props, Vec u, bool module_calls = true) {
  f.tell_needs_to(&props);
  Vec ydot = Vec::Zero(u.size());
  const std::vector<bool> differential = f.differential();
  for (Eigen::Index k = 0; k < u.size(); ++k)
    if (differential[static_cast<std::size_t>(k)]) ydot[k] = 1e-3 * std::cos(static_cast<double>(k)) * std::max(1.0, std::fabs(u[k]));
  for (const bool with_rates : {true, false}) {
    SCOPED_TRACE(with_rates ? "N' = dN/dy y'" : "N' from differences");
    Accumulation acc;
    acc.steady = false;
    acc.dt_s = 5.0;
    acc.base = Vec::Zero(static_cast<Eigen::Index>(f.holdup_size()));
    if (with_rates) acc.ydot = &ydot;
    u *= 1.0 + 1e-4;
    const PropertyCounters before = props.tally().counters;
    acc.jacobian = false;
    Vec R_alone, held_alone, R, held;
    f.evaluate(u, acc, R_alone, held_alone);
    EXPECT_TRUE(f.jacobian_entries().empty());
    const PropertyCounters alone = props.tally().counters;
    EXPECT_EQ(props.need(), DerivativeNeed::all);  // only for the evaluation's duration
    acc.jacobian = true;
    f.evaluate(u, acc, R, held);
    for (Eigen::Index r = 0; r < R.size(); ++r)
      EXPECT_NEAR(R_alone[r], R[r], 1e-12 * std::max(1.0, std::fabs(R[r]))) << f.unknown_name(static_cast<std::size_t>(r));
    for (Eigen::Index k = 0; k < held.size(); ++k)
      EXPECT_NEAR(held_alone[k], held[k], 1e-12 * std::max(1.0, std::fabs(held[k]))) << "holdup " << k;
    EXPECT_EQ(alone.rigorous_stage_derivative_calls, before.rigorous_stage_derivative_calls);
    if (!module_calls) continue;
    EXPECT_GT(alone.value_only_evaluations, before.value_only_evaluations);
    if (std::string(props.name()) == "rigorous") {
      EXPECT_GT(alone.rigorous_stage_value_calls, before.rigorous_stage_value_calls);
      EXPECT_GT(props.tally().counters.rigorous_stage_derivative_calls, alone.rigorous_stage_derivative_calls);
    }
  }
  f.tell_needs_to(nullptr);
}

class UnitJacobians : public ::testing::TestWithParam<UnitCase> {};

// Runs check(f, provider, u, mode) on the case's flowsheet in each mode, at a state off the guess.
template <class Check>
void in_both_modes(const Case& c, Check&& check) {
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  test::in_both_modes(session, c, [&](Flowsheet& f, PropertyProvider& provider, Mode mode) {
    check(f, provider, off_the_guess(f), mode);
  });
}

TEST_P(UnitJacobians, MatchCentralDifferencesInBothModes) {
  in_both_modes(load(GetParam()), [](Flowsheet& f, PropertyProvider& props, const Vec& u, Mode mode) {
    expect_central_differences(f, u, 2e-5);
    expect_holdup_derivatives(f, u, 1e-6);
    expect_differential_flags(f, u);
    expect_residuals_alone(f, props, u, mode == Mode::local || GetParam().rigorous_module_calls);
  });
}

// A variable-step integrator's corrector may leave an absent component a hair below zero, where
// BDF2's Newton projects it back: the drum then asks its phase properties at the composition
// clipped at zero (the platform refuses a negative entry), in both modes, at every position of
// the liquid's and the vapour's composition.
TEST(FlashDrumCompositions, AHairBelowZeroAtAnyPositionIsEvaluatedInBothModes) {
  const Case c = load({"flash_drum_short.json", "{}"});
  in_both_modes(c, [&](Flowsheet& f, PropertyProvider&, const Vec& u, Mode) {
    int positions = 0;
    for (std::size_t k = 0; k < f.size(); ++k) {
      const std::string name = f.unknown_name(k);
      if (name.find(".x_") == std::string::npos && name.find(".y_") == std::string::npos) continue;
      SCOPED_TRACE(name);
      ++positions;
      Vec v = u, R, held;
      v[static_cast<Eigen::Index>(k)] = -1e-20;
      EXPECT_NO_THROW(f.evaluate(v, Accumulation{}, R, held));
      EXPECT_TRUE(R.allFinite());
    }
    EXPECT_EQ(positions, 2 * static_cast<int>(c.components.size()));
  });
}

// The column's holdups likewise (its Jacobian has a test of its own); and the trays' SPPHASEF
// history moves with an evaluation that forms the Jacobian only (call mode 0 otherwise), so that
// an integrator's residual calls do not make its slopes.
TEST(ColumnHoldups, DerivativesFromTheUnknownsAreThoseOfTheHoldupsInBothModes) {
  const Case c = load({"column_short.json", "{}"});
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  test::in_both_modes(session, c, [&](Flowsheet& f, PropertyProvider& provider, Mode) {
    const Vec u = off_the_guess(f);
    expect_holdup_derivatives(f, u, 1e-6);
    expect_differential_flags(f, u);
    expect_residuals_alone(f, provider, u);

    const auto& column = dynamic_cast<const DistillationColumn&>(*f.units().back());
    const auto histories = [&] {
      std::vector<std::vector<double>> h;
      for (std::size_t k = 0; k + 1 < column.stages(); ++k)  // the trays; the last stage is the reboiler
        h.push_back(column.phase_fraction(k).history());
      return h;
    };
    f.tell_needs_to(&provider);
    Accumulation acc;
    acc.jacobian = false;
    Vec R, held;
    const auto before = histories();
    f.evaluate(1.001 * u, acc, R, held);
    EXPECT_EQ(histories(), before);
    acc.jacobian = true;
    f.evaluate(1.001 * u, acc, R, held);
    EXPECT_NE(histories(), before);
    f.tell_needs_to(nullptr);
  });
}

INSTANTIATE_TEST_SUITE_P(
    EveryUnitType, UnitJacobians,
    ::testing::Values(UnitCase{"flash_drum_short.json", "{}"},
                      // Free water standing at the guess.
                      UnitCase{"flash_drum_free_water_short.json", "{}"},
                      UnitCase{"decanter_short.json", R"({"1": {"liquid1_outflow_per_s": 0.003, "liquid2_outflow_per_s": 0.0017}})"},
                      UnitCase{"recycle_short.json", "{}"},
                      // The compressor, expander, pumps and coalescer, with free water in the coalescer.
                      UnitCase{"gas_plant_short.json", "{}"},
                      UnitCase{"settler_short.json", "{}", false}),
    [](const ::testing::TestParamInfo<UnitCase>& i) {
      std::string name = i.param.file;
      return name.substr(0, name.find('.'));
    });

// The tests' simple properties serve every unit type of the shipped cases (the column's trays,
// its single phases and phase-fraction relation included), and a recycle of simple drums keeps
// its Jacobian.
TEST(SimpleProperties, ServeEveryUnitTypeAndARecycleKeepsItsJacobian) {
  for (const char* file : {"flash_drum_short.json", "flash_drum_free_water_short.json", "decanter_short.json",
                           "column_short.json", "recycle_short.json"}) {
    test::SimpleProvider p;
    Flowsheet f;
    EXPECT_NO_THROW(build_flowsheet(load({file, "{}"}), p, f)) << file;
  }
  nlohmann::json j = test::simple_case_json();
  j["units"][1]["inlet"] = "mix";
  j["units"].push_back({{"type", "mixer"}, {"id", "mix"}, {"inlets", {"feed", "split.back"}}});
  j["units"].push_back({{"type", "splitter"}, {"id", "split"}, {"inlet", "drum.liquid"},
                        {"fractions", {{"out", 0.7}, {"back", 0.3}}}});
  const Case c = parse_case(j, "test", nullptr);
  test::SimpleProvider p;
  Flowsheet f;
  build_flowsheet(c, p, f);
  // The drum reads the mixer, and the mixer the splitter, before they are evaluated: both torn.
  EXPECT_EQ(f.torn_streams(), (std::vector<std::string>{"mix", "split.back"}));
  expect_central_differences(f, off_the_guess(f), 1e-6);
}

}  // namespace
}  // namespace lpsim
