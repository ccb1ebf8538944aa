#include "numerics/band_lu.h"

#include <cmath>
#include <utility>

#include "numerics/index.h"

namespace lpsim {

bool BandLU::factorize() {
  std::size_t last = 0;  // the last column the row swaps so far reach
  for (std::size_t j = 0; j < m_; ++j) {
    const std::size_t below = std::min(kl_, m_ - 1 - j);
    double* col = &ab_[at(j, j)];
    std::size_t p = 0;
    for (std::size_t i = 1; i <= below; ++i)
      if (std::fabs(col[i]) > std::fabs(col[p])) p = i;
    if (!(col[p] != 0.0) || !std::isfinite(col[p])) return false;
    pivot_[j] = j + p;
    last = std::max(last, std::min(j + ku_ + p, m_ - 1));
    if (p != 0)
      for (std::size_t c = j; c <= last; ++c) std::swap(ab_[at(j, c)], ab_[at(j + p, c)]);
    const double inverse = 1.0 / col[0];
    for (std::size_t i = 1; i <= below; ++i) col[i] *= inverse;
    for (std::size_t c = j + 1; c <= last; ++c) {
      double* target = &ab_[at(j, c)];
      const double a = target[0];
      if (a == 0.0) continue;
      for (std::size_t i = 1; i <= below; ++i) target[i] -= a * col[i];
    }
  }
  return true;
}

void BandLU::solve(Eigen::VectorXd& b) const {
  for (std::size_t j = 0; j < m_; ++j) {
    const auto q = idx(j);
    if (pivot_[j] != j) std::swap(b[q], b[idx(pivot_[j])]);
    const std::size_t below = std::min(kl_, m_ - 1 - j);
    const double* col = &ab_[at(j, j)];
    for (std::size_t i = 1; i <= below; ++i) b[q + idx(i)] -= col[i] * b[q];
  }
  const std::size_t wide = kl_ + ku_;
  for (std::size_t j = m_; j-- > 0;) {
    const auto q = idx(j);
    b[q] /= ab_[at(j, j)];
    const std::size_t top = j > wide ? j - wide : 0;
    for (std::size_t i = top; i < j; ++i) b[idx(i)] -= ab_[at(i, j)] * b[q];
  }
}

}  // namespace lpsim
