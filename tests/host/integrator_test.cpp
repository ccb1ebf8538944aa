/*
 * Runs whole simulations with simple properties and checks the time integration: conservation over
 * each step, the order of accuracy of both integrators, the repeated solves when property
 * parameters go stale, and the error when Newton gives up. The tests read the samples' state
 * vectors by position, so they depend on the order of the drum's unknowns.
 */
#include "integrator.h"

#include <gtest/gtest.h>

#include "simple_properties.h"

namespace lpsim {
namespace {

using test::SimpleProperties;

// Moles of each component in the drum, liquid plus vapour. The state holds temperature and
// pressure, then n liquid and n vapour fractions, then the two holdups; for n = 3 the fractions
// start at 2 and 5 and the holdups sit at 8 and 9.
Vec holdup_of(const Sample& s, std::size_t n) {
  const Vec x = s.u.segment(2, static_cast<Eigen::Index>(n)), y = s.u.segment(2 + static_cast<Eigen::Index>(n), static_cast<Eigen::Index>(n));
  return s.u[static_cast<Eigen::Index>(2 + 2 * n)] * x + s.u[static_cast<Eigen::Index>(3 + 2 * n)] * y;
}

TEST(Integrator, ImplicitEulerConservesEveryComponentStepByStep) {
  const Case c = test::simple_case();
  SimpleProperties props;
  const RunResult r = simulate(c, props, nullptr, nullptr);
  ASSERT_EQ(r.steps, 60);
  // One sample more than steps, because the initial state is stored as well.
  ASSERT_EQ(r.samples.size(), 61u);
  for (std::size_t k = 1; k < r.samples.size(); ++k) {
    const Sample& now = r.samples[k];
    const Vec dN = holdup_of(now, 3) - holdup_of(r.samples[k - 1], 3);
    // Implicit Euler takes feed and outflows at the end of the step, so the composition is read at
    // the new time.
    const auto& z = c.feed_composition(now.t_s);
    for (std::size_t i = 0; i < 3; ++i) {
      const double net = c.feed_kmol_per_h / 3600.0 * z[i] - now.liquid_kmol_per_s * now.u[2 + i] -
                         now.vapour_kmol_per_s * now.u[5 + i];
      // This holds for the discrete equations themselves and not just as the step shrinks, so the
      // bound reflects the solver's accuracy alone.
      ASSERT_NEAR(dN[static_cast<Eigen::Index>(i)], c.solver.step_s * net, 1e-10) << "t = " << now.t_s << ", component " << i;
    }
  }
  // The composition step and the duty ramp move the drum.
  EXPECT_GT(std::fabs(r.samples.back().u[0] - r.samples.front().u[0]), 1.0);
}

// Temperature at the end of the run for a given integrator and step.
double end_temperature(const std::string& integrator, double step_s) {
  // The ramp spans the entire run and beyond, and the composition step is removed. A jump or kink
  // inside the run would spoil the order measured from the errors.
  const Case c = test::simple_case({{"solver", {{"integrator", integrator}, {"step_s", step_s}, {"end_s", 200.0}}},
                                    {"heat_duty", {{"ramp", {{"start_s", 0.0}, {"end_s", 400.0}}}}},
                                    {"feed", {{"composition_step", nullptr}}}});
  SimpleProperties props;
  return simulate(c, props, nullptr, nullptr).samples.back().u[0];
}

TEST(Integrator, BDF2IsSecondOrderAndEulerFirstOrder) {
  // Sixteen times finer than the finest step compared, so its own error is negligible beside
  // theirs.
  const double reference = end_temperature("bdf2", 0.3125);
  const double euler_coarse = std::fabs(end_temperature("implicit-euler", 10.0) - reference);
  const double euler_fine = std::fabs(end_temperature("implicit-euler", 5.0) - reference);
  const double bdf_coarse = std::fabs(end_temperature("bdf2", 10.0) - reference);
  const double bdf_fine = std::fabs(end_temperature("bdf2", 5.0) - reference);
  // Halving the step should halve a first-order error and quarter a second-order one; the bounds
  // of 2 plus or minus 0.5 and above 3 leave room for higher-order terms.
  EXPECT_NEAR(euler_coarse / euler_fine, 2.0, 0.5);
  EXPECT_GT(bdf_coarse / bdf_fine, 3.0);
  EXPECT_LT(bdf_fine, euler_fine);
}

TEST(Integrator, RefreshBeyondToleranceSolvesTheStepAgain) {
  // Allows many refreshes per step, so that the steps can settle with K-values frozen this
  // tightly.
  const Case c = test::simple_case({{"solver", {{"max_refreshes_per_step", 20}}}});
  SimpleProperties exact;
  test::FrozenKProperties frozen(0.01);
  const RunResult a = simulate(c, exact, nullptr, nullptr);
  const RunResult b = simulate(c, frozen, nullptr, nullptr);
  EXPECT_GT(b.refreshes, 0);
  EXPECT_EQ(b.refreshes, b.counters.refreshes);
  // One refresh per step at least, plus one per re-solve.
  EXPECT_EQ(b.counters.parameter_calls, b.steps + 1 + b.refreshes);
  long counted = 0;
  double worst = 0.0;
  // Both runs take the same steps, so samples with the same index belong to the same time.
  for (std::size_t k = 0; k < a.samples.size(); ++k) {
    counted += b.samples[k].refreshes;
    worst = std::max(worst, std::fabs(a.samples[k].u[0] - b.samples[k].u[0]));
  }
  EXPECT_EQ(counted, b.refreshes);
  // Frozen K-values refreshed whenever T moved 0.01 K stay close to the exact ones.
  EXPECT_LT(worst, 0.05);
}

TEST(Integrator, NewtonFailureIsRetriedInHalvesThenReportedWithTheTime) {
  // One iteration is too few for this nonlinear problem, which forces the failure; the error must
  // carry the time at which the run stopped.
  const Case c = test::simple_case({{"solver", {{"max_newton_iterations", 1}}}});
  SimpleProperties props;
  try {
    simulate(c, props, nullptr, nullptr);
    FAIL() << "expected a SolveError";
  } catch (const SolveError& e) {
    EXPECT_NE(std::string(e.what()).find("did not converge at t = 0"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace lpsim
