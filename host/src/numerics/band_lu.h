// LU with partial pivoting of a band matrix, for the Newton step of a system whose Jacobian is
// banded (a column's block-tridiagonal one, its stages in order).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include <Eigen/Dense>

namespace lpsim {

// LU with partial pivoting of a band matrix with kl sub- and ku superdiagonals, column-major in
// 2 kl + ku + 1 rows per column (the factor's upper part widens to kl + ku by the row swaps).
// Its cost is m kl (kl + ku), linear in the size m for a fixed bandwidth.
class BandLU {
 public:
  void reshape(std::size_t m, std::size_t kl, std::size_t ku) {
    m_ = m;
    kl_ = kl;
    ku_ = ku;
    ld_ = 2 * kl + ku + 1;
    ab_.assign(ld_ * m, 0.0);
    pivot_.assign(m, 0);
  }
  bool fits(std::size_t m, std::size_t kl, std::size_t ku) const { return m == m_ && kl == kl_ && ku == ku_; }
  void clear() { std::fill(ab_.begin(), ab_.end(), 0.0); }
  void add(std::size_t i, std::size_t j, double v) { ab_[at(i, j)] += v; }

  bool factorize();
  // b := A^-1 b
  void solve(Eigen::VectorXd& b) const;

 private:
  std::size_t at(std::size_t i, std::size_t j) const { return kl_ + ku_ + i - j + j * ld_; }
  std::size_t m_ = 0, kl_ = 0, ku_ = 0, ld_ = 1;
  std::vector<double> ab_;
  std::vector<std::size_t> pivot_;
};

}  // namespace lpsim
