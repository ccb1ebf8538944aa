/*
 * Tests the flash drum on simple stand-alone properties in two ways. The first evaluates a chain
 * of two drums at a state that solves nothing and compares the assembled Jacobian with differences
 * of the residuals, so it needs no converged solution. The second solves one drum to steady state
 * with Newton's method, then recomputes the balances from the reported flows and the property
 * functions, independently of the residuals.
 */
#include "units/flash_drum.h"

#include <gtest/gtest.h>

#include "flowsheet/flowsheet.h"
#include "flowsheet/simulation.h"
#include "numerics/newton.h"
#include "host/simple_properties.h"

namespace lpsim {
namespace {

using test::SimpleProvider;

// A state off the solution for every drum of the flowsheet, with every unknown away from zero.
Vec off_solution_state(const Flowsheet& f) {
  Vec u(f.size());
  // The sums are 0.98 and 1.02, so the summation equations are off their solution too.
  const double x[] = {0.12, 0.31, 0.55}, y[] = {0.58, 0.29, 0.15};
  const auto cols = f.columns();
  std::size_t k = 0;
  for (const auto& unit : f.units())
    for (const Quantity& q : unit->unknowns()) {
      // Counts through the units in order, which must be the layout of the state vector. Each
      // unknown has to match a branch below, since u starts uninitialised.
      const auto i = static_cast<Eigen::Index>(k++);
      // Gives the second drum its own state: 44 C and 6.3 bar against 47 C and 9.3 bar.
      const double shift = unit->id() == "drum" ? 0.0 : 3.0;
      if (q.kind == Kind::temperature) u[i] = 47.0 - shift;
      if (q.kind == Kind::pressure) u[i] = 9.3 - shift;
      // The name's last letter is the index, so components must be called A, B and C: a liquid
      // fraction ending in C gets 0.55.
      if (q.kind == Kind::mole_fraction) u[i] = (q.name[0] == 'x' ? x : y)[q.name.back() - 'A'];
      if (q.name == "liquid_holdup_kmol") u[i] = 21.0 + shift;
      if (q.name == "vapour_holdup_kmol") u[i] = 1.7 + shift;
    }
  return u;
}

// Every Jacobian entry against central differences of the residuals, for a steady and a
// transient accumulation: a drum fed by a feed, and a second drum fed by the first one's
// liquid (its inlet's derivatives by the first drum's unknowns).
TEST(FlashDrum, JacobianMatchesCentralDifferencesOfTheResiduals) {
  nlohmann::json j = test::simple_case_json();
  nlohmann::json second = j["units"][1];
  second["id"] = "after";
  second["inlet"] = "drum.liquid";
  second["outlet_pressure_bar"] = 2.0;
  j["units"].push_back(second);
  const Case c = parse_case(j, "test", nullptr);
  SimpleProvider props;
  const auto f = test::flowsheet_of(c, props);
  f->at_time(10.0);
  const Vec u = off_solution_state(*f);

  Accumulation transient;
  transient.steady = false;
  transient.alpha = 1.5;
  transient.dt_s = 5.0;
  // With dN/dt = (alpha N - base) / dt, a holdup's derivative enters with the factor 1.5 / 5 = 0.3
  // per second; the constant base drops out.
  transient.base = Vec::Constant(static_cast<Eigen::Index>(f->holdup_size()), 7.0);
  for (const Accumulation& acc : {Accumulation{}, transient}) {
    SCOPED_TRACE(acc.steady ? "steady" : "transient");
    Vec R, Rp, Rm, held;
    Eigen::MatrixXd J;
    f->evaluate(u, acc, R, held);
    // Taken before the perturbed evaluations below, which replace the derivatives of u.
    f->jacobian(J);
    for (Eigen::Index k = 0; k < u.size(); ++k) {
      // Relative above 1, absolute below: 4.7e-5 for 47 C, 1e-6 for a mole fraction.
      const double h = 1e-6 * std::max(1.0, std::fabs(u[k]));
      Vec up = u, um = u;
      up[k] += h;
      um[k] -= h;
      f->evaluate(up, acc, Rp, held);
      f->evaluate(um, acc, Rm, held);
      const Vec fd = (Rp - Rm) / (2 * h);
      for (Eigen::Index r = 0; r < R.size(); ++r)
        EXPECT_NEAR(J(r, k), fd[r], 1e-6 * std::max(1.0, std::fabs(fd[r])))
            << "row " << f->unknown_name(static_cast<std::size_t>(r)) << " column "
            << f->unknown_name(static_cast<std::size_t>(k));
    }
  }
}

TEST(FlashDrum, SteadyStateClosesTheBalancesAndTheEquilibrium) {
  const Case c = test::simple_case();
  SimpleProvider provider;
  const auto f = test::flowsheet_of(c, provider);
  f->at_time(0.0);
  f->start();
  Vec u = f->initial_guess();
  Vec held;
  LinearSolver solver;
  const NewtonReport rep = newton(*f, 0.0, u, Accumulation{}, 1e-11, 30, held, solver);
  ASSERT_TRUE(rep.converged) << rep.residual;

  // Unit 0 is the feed.
  auto& drum = static_cast<FlashDrum&>(*f->units()[1]);
  const StageState s = drum.stage(u);
  test::SimpleStage props(provider);
  const std::vector<double> v = f->values(u, 0.0);
  const auto cols = f->columns();
  auto value = [&](const std::string& name) {
    for (std::size_t k = 0; k < cols.size(); ++k)
      if (cols[k].name == name) return v[k];
    // Fails the test but lets it run on with a zero.
    ADD_FAILURE() << "no column " << name;
    return 0.0;
  };
  const double L = value("drum.liquid_kmol_per_h") / 3600.0, V = value("drum.vapour_kmol_per_h") / 3600.0;
  // The feed must repeat the simple case's: 100 kmol/h, liquid at 40 C and 20 bar.
  const double F = 100.0 / 3600.0, z[] = {0.3, 0.3, 0.4};
  Scalar hL, hV, hF, vL, vV;
  props.liquid_enthalpy(s.T_C, s.P_bar, s.x, hL);
  props.vapour_enthalpy(s.T_C, s.P_bar, s.y, hV);
  props.liquid_enthalpy(40.0, 20.0, Eigen::Map<const Vec>(z, 3), hF);
  props.liquid_molar_volume(s.T_C, s.P_bar, s.x, vL);
  props.vapour_molar_volume(s.T_C, s.P_bar, s.y, vV);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(F * z[i], L * s.x[i] + V * s.y[i], 1e-12) << "component " << i;
    EXPECT_NEAR(s.y[i], props.K(i, s.T_C, s.P_bar) * s.x[i], 1e-10);
  }
  // Enthalpy flows are in GJ/s, so 150e-6 is a duty of 150 kW.
  EXPECT_NEAR(F * hF.value + 150e-6, L * hL.value + V * hV.value, 1e-12);
  EXPECT_NEAR(s.x.sum(), 1.0, 1e-12);
  EXPECT_NEAR(s.y.sum(), 1.0, 1e-12);
  // Both holdups together fill the drum's volume of 5.
  EXPECT_NEAR(value("drum.liquid_holdup_kmol") * vL.value + value("drum.vapour_holdup_kmol") * vV.value, 5.0, 1e-9);
  EXPECT_GT(V, 0.0);
}

}  // namespace
}  // namespace lpsim
