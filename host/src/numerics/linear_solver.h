#pragma once

#include <memory>

#include "numerics/dae.h"

namespace lpsim {

// The Newton step's linear algebra: the Jacobian assembled from the system's entries and
// factorised with partial pivoting: dense for a tiny system; by a band LU straight from the
// entries when the bandwidth is small against the size (a column's block-tridiagonal Jacobian,
// whose cost then grows linearly with the stages); else by a sparse LU whose symbolic analysis
// (ordering and elimination tree) is kept while the sparsity pattern stays the same, as it does
// from iteration to iteration and step to step. Times itself.
class LinearSolver {
 public:
  LinearSolver();
  ~LinearSolver();
  LinearSolver(const LinearSolver&) = delete;
  LinearSolver& operator=(const LinearSolver&) = delete;
  // du = -J^-1 R with J the system's Jacobian at its last evaluation; false when J is singular.
  bool solve(const DaeSystem& s, const Vec& R, Vec& du);
  // du = -J0^-1 R with J0 the Jacobian of the last factorisation (a chord step, for a solve that
  // starts where the last one converged and whose Jacobian has barely moved); false when there is
  // no factorisation of that size.
  bool solve_with_last_factorisation(const Vec& R, Vec& du);
  // Whether keeping a factorisation of a system of m unknowns saves time: not for one solved
  // dense, whose factorisation costs less than an evaluation of its equations.
  static bool factorisation_worth_keeping(std::size_t m);

  double seconds = 0.0;  // assembly, factorisation and solve
  long factorisations = 0;
  long analyses = 0;  // set-ups for a new structure: sparse symbolic analyses, band shapes

 private:
  bool solve_band(const Triplets& entries, std::size_t m, std::size_t kl, std::size_t ku, const Vec& R, Vec& du);
  bool solve_sparse(const Triplets& entries, std::size_t m, const Vec& R, Vec& du);
  // What the dense, band and sparse factorisations keep from call to call.
  struct Workspace;
  std::unique_ptr<Workspace> work_;
};

}  // namespace lpsim
