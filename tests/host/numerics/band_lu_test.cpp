// The band LU solves as the library's dense partial-pivoting LU does, for bands narrow and wide
// against the size, with row interchanges at every step (the factor's upper part then widens to
// kl + ku), and refuses a singular matrix.
#include "numerics/band_lu.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace lpsim {
namespace {

struct Shape {
  std::size_t m, kl, ku;
};

// A random matrix with kl sub- and ku superdiagonals; small diagonal entries force interchanges.
Eigen::MatrixXd banded(const Shape& s, double diagonal) {
  Eigen::MatrixXd A = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(s.m), static_cast<Eigen::Index>(s.m));
  for (std::size_t i = 0; i < s.m; ++i)
    for (std::size_t j = 0; j < s.m; ++j)
      if (j + s.kl >= i && i + s.ku >= j)
        A(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j)) =
            static_cast<double>(std::rand()) / RAND_MAX - 0.5 + (i == j ? diagonal : 0.0);
  return A;
}

TEST(BandLU, SolvesAsTheDensePartialPivotingLUDoes) {
  std::srand(11);
  // A column's band (tens of entries below and above), bands wider than the rest of the matrix,
  // and the smallest sizes.
  for (const Shape s : {Shape{300, 23, 24}, Shape{60, 5, 2}, Shape{20, 19, 19}, Shape{7, 1, 6}, Shape{1, 0, 0}}) {
    for (const double diagonal : {4.0, 1e-8}) {
      SCOPED_TRACE(::testing::Message() << s.m << " " << s.kl << " " << s.ku << " " << diagonal);
      const Eigen::MatrixXd A = banded(s, diagonal);
      const Eigen::VectorXd b = Eigen::VectorXd::Random(A.rows());
      BandLU lu;
      lu.reshape(s.m, s.kl, s.ku);
      for (Eigen::Index i = 0; i < A.rows(); ++i)
        for (Eigen::Index j = 0; j < A.cols(); ++j)
          if (A(i, j) != 0.0) lu.add(static_cast<std::size_t>(i), static_cast<std::size_t>(j), A(i, j));
      ASSERT_TRUE(lu.factorize());
      Eigen::VectorXd x = b;
      lu.solve(x);
      const Eigen::VectorXd reference = A.partialPivLu().solve(b);
      EXPECT_LE((x - reference).cwiseAbs().maxCoeff(), 1e-9 * (1.0 + reference.cwiseAbs().maxCoeff()));
      EXPECT_LE((A * x - b).cwiseAbs().maxCoeff(), 1e-9 * (1.0 + b.cwiseAbs().maxCoeff()));
    }
  }
}

TEST(BandLU, RefusesASingularMatrix) {
  BandLU lu;
  lu.reshape(3, 1, 1);
  lu.add(0, 0, 1.0);
  lu.add(1, 0, 2.0);
  lu.add(0, 1, 2.0);
  lu.add(1, 1, 4.0);  // rows 0 and 1 proportional
  lu.add(2, 2, 1.0);
  EXPECT_FALSE(lu.factorize());
}

}  // namespace
}  // namespace lpsim
