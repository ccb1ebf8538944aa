/*
 * Tests the drum's equations on their own, without time stepping. The first test compares the
 * analytic Jacobian with central differences of the residuals, with and without the accumulation
 * terms. The second solves the steady state by Newton's method and then recomputes balances,
 * equilibrium and volume from the property functions, so that an error in the residuals cannot
 * hide behind its own convergence.
 */
#include "flash_drum.h"

#include <gtest/gtest.h>

#include "integrator.h"
#include "simple_properties.h"

namespace lpsim {
namespace {

using test::SimpleProperties;

// A state off the solution, with every unknown away from zero.
Vec off_solution_state(const FlashDrum& d) {
  Vec u(d.size());
  u[d.iT()] = 47.0;
  u[d.iP()] = 9.3;
  // The liquid fractions sum to 0.98 and the vapour fractions to 1.02, so this is no solution, and
  // terms that would vanish at one still show up in the Jacobian.
  const double x[] = {0.12, 0.31, 0.55}, y[] = {0.58, 0.29, 0.15};
  for (std::size_t i = 0; i < 3; ++i) {
    u[d.ix(i)] = x[i];
    u[d.iy(i)] = y[i];
  }
  u[d.iML()] = 21.0;
  u[d.iMV()] = 1.7;
  return u;
}

TEST(FlashDrum, JacobianMatchesCentralDifferencesOfTheResiduals) {
  const Case c = test::simple_case();
  SimpleProperties props;
  FlashDrum drum(c, props);
  const Vec u = off_solution_state(drum);
  const DrumInputs in = drum.inputs_at(10.0);

  Accumulation transient;
  transient.steady = false;
  // Differs from 1 so that a derivative missing this factor is caught.
  transient.alpha = 1.5;
  transient.dt_s = 5.0;
  transient.base.N = Vec::Constant(3, 7.0);
  transient.base.U = -0.3;
  for (const Accumulation& acc : {Accumulation{}, transient}) {
    SCOPED_TRACE(acc.steady ? "steady" : "transient");
    Vec R, Rp, Rm;
    Mat J, Jp;
    Holdup held;
    drum.evaluate(u, in, acc, R, J, held);
    for (Eigen::Index k = 0; k < u.size(); ++k) {
      // The step grows with the unknown to stay clear of rounding: 4.7e-5 for a temperature of 47,
      // but 1e-6 for a mole fraction.
      const double h = 1e-6 * std::max(1.0, std::fabs(u[k]));
      Vec up = u, um = u;
      up[k] += h;
      um[k] -= h;
      drum.evaluate(up, in, acc, Rp, Jp, held);
      drum.evaluate(um, in, acc, Rm, Jp, held);
      // Taking both sides cancels the error of first order in h, which is what allows the tight
      // tolerance below.
      const Vec fd = (Rp - Rm) / (2 * h);
      for (Eigen::Index r = 0; r < R.size(); ++r)
        EXPECT_NEAR(J(r, k), fd[r], 1e-6 * std::max(1.0, std::fabs(fd[r]))) << "row " << r << " column " << k;
    }
  }
}

TEST(FlashDrum, SteadyStateClosesTheBalancesAndTheEquilibrium) {
  const Case c = test::simple_case();
  SimpleProperties props;
  FlashDrum drum(c, props);
  Vec u = drum.initial_guess();
  const DrumInputs in = drum.inputs_at(0.0);
  Holdup held;
  const NewtonReport rep = newton(drum, u, in, Accumulation{}, 1e-11, 30, held);
  // Stops here if Newton failed, since the checks below mean nothing for an unconverged state.
  ASSERT_TRUE(rep.converged) << rep.residual;

  const double T = u[drum.iT()], P = u[drum.iP()];
  const double L = drum.liquid_flow(u), V = drum.vapour_flow(u);
  double sx = 0, sy = 0, enthalpy_out = L * 0, volume = 0;
  Scalar hL, hV, vL, vV;
  const Vec x = u.segment(drum.ix(0), 3), y = u.segment(drum.iy(0), 3);
  props.liquid_enthalpy(T, P, x, hL);
  props.vapour_enthalpy(T, P, y, hV);
  props.liquid_molar_volume(T, P, x, vL);
  props.vapour_molar_volume(T, P, y, vV);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(in.feed_kmol_per_s * in.feed_z[i], L * x[i] + V * y[i], 1e-12) << "component " << i;
    EXPECT_NEAR(y[i], props.K(static_cast<int>(i), T, P) * x[i], 1e-10);
    sx += x[i];
    sy += y[i];
  }
  enthalpy_out = L * hL.value + V * hV.value;
  EXPECT_NEAR(in.feed_kmol_per_s * in.feed_h_GJ_per_kmol + in.duty_GJ_per_s, enthalpy_out, 1e-12);
  // Liquid and vapour holdups times their molar volumes must fill the vessel exactly.
  volume = u[drum.iML()] * vL.value + u[drum.iMV()] * vV.value;
  EXPECT_NEAR(sx, 1.0, 1e-12);
  EXPECT_NEAR(sy, 1.0, 1e-12);
  EXPECT_NEAR(volume, c.volume_m3, 1e-9);
  // Both phases must be present; without vapour the equilibrium check would describe a phase that
  // is not there.
  EXPECT_GT(u[drum.iMV()], 0.0);
  EXPECT_GT(V, 0.0);
}

}  // namespace
}  // namespace lpsim
