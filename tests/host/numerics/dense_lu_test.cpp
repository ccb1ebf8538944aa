#include "numerics/dense_lu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lpsim {
namespace {

// A x = b solved by the small dense LU agrees with the library's partial-pivoting LU.
void expect_solves_as_library(const Eigen::MatrixXd& A, const Eigen::VectorXd& b) {
  Eigen::MatrixXd factors = A;
  DenseLU lu;
  lu.compute(factors);
  Eigen::VectorXd x;
  lu.solve(b, x);
  const Eigen::VectorXd reference = A.partialPivLu().solve(b);
  ASSERT_TRUE(x.allFinite());
  EXPECT_LE((x - reference).cwiseAbs().maxCoeff(), 1e-12 * (1.0 + reference.cwiseAbs().maxCoeff()));
  EXPECT_LE((A * x - b).cwiseAbs().maxCoeff(), 1e-12 * (1.0 + b.cwiseAbs().maxCoeff()));
}

TEST(DenseLU, SolvesAsThePartialPivotingLibraryLUDoes) {
  std::srand(7);
  for (const int n : {1, 2, 5, 16, 40}) {
    SCOPED_TRACE(n);
    expect_solves_as_library(Eigen::MatrixXd::Random(n, n) + n * Eigen::MatrixXd::Identity(n, n),
                             Eigen::VectorXd::Random(n));
    // Small diagonal entries: every step interchanges rows.
    Eigen::MatrixXd A = Eigen::MatrixXd::Random(n, n);
    A.diagonal() *= 1e-6;
    expect_solves_as_library(A, Eigen::VectorXd::Random(n));
  }
  // A flowsheet's Jacobian is mostly zeros, with whole zero rows to the right of the pivot.
  Eigen::MatrixXd sparse = Eigen::MatrixXd::Identity(6, 6);
  sparse(0, 0) = 1e-3;
  sparse(3, 0) = 2.0;
  sparse(5, 1) = -4.0;
  sparse(2, 4) = 0.5;
  expect_solves_as_library(sparse, Eigen::VectorXd::LinSpaced(6, 1.0, 6.0));
  // The solution may overwrite the right-hand side.
  Eigen::MatrixXd A = Eigen::MatrixXd::Random(4, 4) + 4 * Eigen::MatrixXd::Identity(4, 4), factors = A;
  Eigen::VectorXd b = Eigen::VectorXd::Random(4);
  const Eigen::VectorXd reference = A.partialPivLu().solve(b);
  DenseLU lu;
  lu.compute(factors);
  lu.solve(b, b);
  EXPECT_LE((b - reference).cwiseAbs().maxCoeff(), 1e-13);
}

TEST(DenseLU, SingularOrNotFiniteMatricesGiveASolutionThatIsNotFinite) {
  Eigen::MatrixXd singular(3, 3);
  singular << 1, 2, 3, 2, 4, 6, 0, 1, 1;
  Eigen::MatrixXd zero_column = Eigen::MatrixXd::Identity(3, 3);
  zero_column.col(1).setZero();
  Eigen::MatrixXd nan_entry = Eigen::MatrixXd::Identity(3, 3);
  nan_entry(2, 0) = std::numeric_limits<double>::quiet_NaN();
  Eigen::MatrixXd inf_entry = Eigen::MatrixXd::Identity(3, 3);
  inf_entry(0, 2) = std::numeric_limits<double>::infinity();
  for (Eigen::MatrixXd A : {singular, zero_column, nan_entry, inf_entry}) {
    DenseLU lu;
    lu.compute(A);
    Eigen::VectorXd x;
    lu.solve(Eigen::VectorXd::Ones(3), x);
    EXPECT_FALSE(x.allFinite()) << A;
  }
}

}  // namespace
}  // namespace lpsim
