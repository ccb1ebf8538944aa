#include "numerics/dense_lu.h"

#include <cmath>
#include <utility>

namespace lpsim {

namespace {

// y -= a x over len entries; distinct columns of one matrix never overlap.
void subtract_scaled(double* __restrict y, const double* __restrict x, double a, Eigen::Index len) {
  for (Eigen::Index i = 0; i < len; ++i) y[i] -= x[i] * a;
}

}  // namespace

void DenseLU::compute(Eigen::MatrixXd& A) {
  const Eigen::Index n = A.rows();
  lu_ = &A;
  pivot_.resize(static_cast<std::size_t>(n));
  // A zero pivot leaves an infinite reciprocal, so the solve's result is not finite.
  inverse_pivot_.assign(static_cast<std::size_t>(n), INFINITY);
  double* a = A.data();
  for (Eigen::Index k = 0; k < n; ++k) {
    double* col_k = a + k * n;
    Eigen::Index p = k;
    double largest = std::fabs(col_k[k]);
    for (Eigen::Index i = k + 1; i < n; ++i)
      if (std::fabs(col_k[i]) > largest) {
        largest = std::fabs(col_k[i]);
        p = i;
      }
    pivot_[static_cast<std::size_t>(k)] = p;
    if (p != k)
      for (Eigen::Index j = k; j < n; ++j) std::swap(a[j * n + k], a[j * n + p]);
    if (largest == 0.0) continue;  // nothing to eliminate below a zero column
    // One division per column, off the elimination's path: the multipliers and the solve's
    // back substitution multiply by the pivot's reciprocal.
    const double inverse = 1.0 / col_k[k];
    inverse_pivot_[static_cast<std::size_t>(k)] = inverse;
    for (Eigen::Index i = k + 1; i < n; ++i) col_k[i] *= inverse;
    // The rank-one update of the trailing block, two columns at a time (each multiplier loaded
    // once for both); a flowsheet's Jacobian is mostly zeros, and columns with zeros in row k
    // do not change.
    const Eigen::Index rows = n - k - 1;
    const double* l = col_k + k + 1;
    Eigen::Index j = k + 1;
    for (; j + 1 < n; j += 2) {
      double* __restrict c0 = a + j * n + k + 1;
      double* __restrict c1 = a + (j + 1) * n + k + 1;
      const double u0 = c0[-1], u1 = c1[-1];
      if (u0 == 0.0 && u1 == 0.0) continue;
      for (Eigen::Index i = 0; i < rows; ++i) {
        c0[i] -= l[i] * u0;
        c1[i] -= l[i] * u1;
      }
    }
    if (j < n) subtract_scaled(a + j * n + k + 1, l, a[j * n + k], rows);
  }
}

void DenseLU::solve(const Eigen::VectorXd& b, Eigen::VectorXd& x) const {
  const Eigen::Index n = lu_->rows();
  if (&x != &b) x = b;
  const double* a = lu_->data();
  double* v = x.data();
  // L y = P b, column by column (L has a unit diagonal), each interchange made when its column
  // is reached: the columns of L were left where the elimination wrote them.
  for (Eigen::Index k = 0; k < n; ++k) {
    std::swap(v[k], v[pivot_[static_cast<std::size_t>(k)]]);
    subtract_scaled(v + k + 1, a + k * n + k + 1, v[k], n - k - 1);
  }
  // U x = y, from the last row up.
  for (Eigen::Index k = n - 1; k >= 0; --k) {
    const double* col_k = a + k * n;
    v[k] *= inverse_pivot_[static_cast<std::size_t>(k)];
    subtract_scaled(v, col_k, v[k], k);
  }
}

}  // namespace lpsim
