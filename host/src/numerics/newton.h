// Newton's method on a system's equations at one time, and the solve that repeats while the
// system's properties ask for it after converging.
#pragma once

#include <stdexcept>
#include <string>

#include "numerics/dae.h"
#include "numerics/linear_solver.h"

namespace lpsim {

class SolveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct NewtonReport {
  bool converged = false;
  int iterations = 0;
  double residual = 0.0;  // largest scaled residual at the end
  std::size_t worst = 0;  // the unknown whose equation has it
};

// Newton's method on the system's equations at time t from y; y holds the last iterate, holdups
// the holdups there.
// When the iterations take the solver's last factorisation (chord steps) instead of factorising
// the Jacobian at the iterate. Always the first; then while each cuts the largest residual tenfold
// (a re-solve from a converged state after a refit), or where the contraction of the iteration
// before, repeated, reaches the tolerance (a step whose Jacobian has barely moved since the last
// factorisation: elsewhere a fresh Jacobian converges in fewer iterations).
enum class Chord { none, while_contracting, where_it_finishes };

// Every iteration is counted, chord steps included.
NewtonReport newton(DaeSystem& s, double t, Vec& y, const Accumulation& acc, double tolerance, int max_iterations,
                    Vec& holdups, LinearSolver& solver, Chord chord = Chord::none);

// What a solve takes from the case's settings; label names the run in messages ("local").
struct NewtonSettings {
  double tolerance = 1e-9;  // on the scaled residuals
  int max_iterations = 25;
  std::string label;
  // Every solve starts with the last factorisation (see newton's chord), not only a re-solve.
  bool reuse_factorisation = false;
};

// Solves the equations at t, then lets the system refresh its properties; a refresh beyond
// tolerance makes the same equations be solved again, up to max_refreshes times (counted in
// refreshes). Returns the Newton iterations used; a solve that does not converge is a SolveError
// naming the time, the equation of the largest residual and what the system says explains it.
int solve_with_refresh(DaeSystem& s, Vec& y, double t, const Accumulation& acc, Vec& holdups, int& refreshes,
                       int max_refreshes, const NewtonSettings& settings, LinearSolver& solver);

}  // namespace lpsim
