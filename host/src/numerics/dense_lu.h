// LU factorisation with partial pivoting of a small dense matrix, in place, and the solve with
// it. For the few tens of unknowns that a flowsheet of one or two units has, plain column loops
// cost a fraction of a general library factorisation's set-up and blocking.
#pragma once

#include <vector>

#include <Eigen/Dense>

namespace lpsim {

class DenseLU {
 public:
  // Factorises A (square) in place into unit-lower L and upper U with row interchanges (made in
  // the columns not yet eliminated; the solve applies them to L's columns as it goes), pivoting
  // on the largest entry of each column (the first of equal ones). A zero pivot is left in U, so
  // a singular matrix gives a solution with an entry that is not finite; so does a matrix with
  // an entry that is not finite.
  void compute(Eigen::MatrixXd& A);
  // x = A^-1 b with the last factorised A; x may be b.
  void solve(const Eigen::VectorXd& b, Eigen::VectorXd& x) const;

 private:
  const Eigen::MatrixXd* lu_ = nullptr;
  std::vector<Eigen::Index> pivot_;  // row interchanged with row k at step k
  std::vector<double> inverse_pivot_;  // 1 / U(k, k)
};

}  // namespace lpsim
