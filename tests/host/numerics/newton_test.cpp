// Newton's method on a two-unknown system with a root known in closed form: a re-solve by chord
// steps from a converged state after its equations moved a little (as after a refit) reaches the
// root of the moved equations without factorising again; a chord that stops contracting gives
// way to full steps; steps started with the last factorisation take no more iterations; a step the limits cut to a sliver fails the solve and leaves the state.
#include "numerics/newton.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lpsim {
namespace {

// F = (y0^2 - a, y1 - y0 y0 y0 / 10): root y0 = sqrt(a), y1 = a^1.5 / 10.
class Parabola final : public DaeSystem {
 public:
  double a = 2.0, limit = 1.0;
  std::size_t size() const override { return 2; }
  std::size_t holdup_size() const override { return 0; }
  std::vector<bool> differential() const override { return {false, false}; }
  std::vector<double> event_times(double, double) const override { return {}; }
  void residual(double, const Vec& y, const Accumulation&, Vec& F, Vec& holdups) override {
    holdups.resize(0);
    F.resize(2);
    F[0] = y[0] * y[0] - a;
    F[1] = y[1] - y[0] * y[0] * y[0] / 10.0;
    entries_ = {{0, 0, 2.0 * y[0]}, {1, 0, -0.3 * y[0] * y[0]}, {1, 1, 1.0}};
  }
  const Triplets& jacobian_entries() const override { return entries_; }
  double step_limit(const Vec&, const Vec&) const override { return limit; }
  void project(Vec&) const override {}
  std::string unknown_name(std::size_t) const override { return "y"; }
  std::string why_not_solved(const Vec&) const override { return {}; }
  void begin_solve() override {}
  bool before_step(const Vec&) override { return false; }
  bool after_solve(const Vec&) override { return false; }

 private:
  Triplets entries_;
};

TEST(Newton, AChordResolveReachesTheMovedRootWithTheLastFactorisation) {
  for (const double moved : {1e-4, 0.5}) {
    SCOPED_TRACE(moved);
    Parabola s;
    LinearSolver solver;
    Vec y(2), held;
    y << 1.0, 0.0;
    ASSERT_TRUE(newton(s, 0.0, y, Accumulation{}, 1e-12, 30, held, solver).converged);
    const long factorised = solver.factorisations;
    s.a += moved;
    const NewtonReport r = newton(s, 0.0, y, Accumulation{}, 1e-12, 30, held, solver, Chord::while_contracting);
    ASSERT_TRUE(r.converged);
    EXPECT_NEAR(y[0], std::sqrt(s.a), 1e-12);
    EXPECT_NEAR(y[1], std::pow(s.a, 1.5) / 10.0, 1e-12);
    // A small move is solved by chord steps alone; a large one contracts too slowly and
    // factorises again.
    if (moved < 1e-3)
      EXPECT_EQ(solver.factorisations, factorised);
    else
      EXPECT_GT(solver.factorisations, factorised);
  }
}

// Steps that move the root a little each, as a time integration's do: started with the last
// factorisation, each takes no more iterations than Newton's method with a fresh Jacobian at every
// iteration (a chord step is taken later only where the contraction so far says it reaches the
// tolerance), and the steps factorise less.
TEST(Newton, StepsStartedWithTheLastFactorisationTakeNoMoreIterationsAndFactoriseLess) {
  Parabola fresh_s, chord_s;
  LinearSolver fresh, chord;
  Vec y_fresh(2), y_chord(2), held;
  y_fresh << 1.4, 0.3;
  y_chord = y_fresh;
  for (int step = 0; step < 20; ++step) {
    SCOPED_TRACE(step);
    fresh_s.a = chord_s.a = 2.0 + 0.02 * step;
    const NewtonReport f = newton(fresh_s, 0.0, y_fresh, Accumulation{}, 1e-12, 30, held, fresh);
    const NewtonReport c = newton(chord_s, 0.0, y_chord, Accumulation{}, 1e-12, 30, held, chord, Chord::where_it_finishes);
    ASSERT_TRUE(f.converged && c.converged);
    EXPECT_LE(c.iterations, f.iterations);
    EXPECT_NEAR(y_chord[0], std::sqrt(chord_s.a), 1e-12);
  }
  EXPECT_LT(chord.factorisations, fresh.factorisations / 2);
}

TEST(Newton, TheLastFactorisationServesOnlyASystemOfItsSize) {
  LinearSolver solver;
  Vec du;
  EXPECT_FALSE(solver.solve_with_last_factorisation(Vec::Ones(2), du));
  Parabola s;
  Vec y(2), held, R;
  y << 1.0, 0.0;
  s.residual(0.0, y, Accumulation{}, R, held);
  ASSERT_TRUE(solver.solve(s, R, du));
  const Vec full = du;
  EXPECT_TRUE(solver.solve_with_last_factorisation(R, du));
  EXPECT_EQ(du, full);
  EXPECT_FALSE(solver.solve_with_last_factorisation(Vec::Ones(3), du));
}

TEST(Newton, AStepCutToASliverFailsTheSolveAndLeavesTheState) {
  Parabola s;
  s.limit = 1e-6;
  LinearSolver solver;
  Vec y(2), held;
  y << 1.0, 0.0;
  const NewtonReport r = newton(s, 0.0, y, Accumulation{}, 1e-12, 30, held, solver);
  EXPECT_FALSE(r.converged);
  EXPECT_EQ(r.iterations, 0);
  EXPECT_EQ(y, (Vec(2) << 1.0, 0.0).finished());
}

}  // namespace
}  // namespace lpsim
