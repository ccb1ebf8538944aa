#include "numerics/linear_solver.h"

#include <algorithm>
#include <chrono>

#include <Eigen/SparseLU>

#include "numerics/band_lu.h"
#include "numerics/dense_lu.h"
#include "numerics/index.h"

namespace lpsim {

namespace {

using SparseMat = Eigen::SparseMatrix<double>;
constexpr std::size_t kLargestDenseSystem = 40;

}  // namespace

struct LinearSolver::Workspace {
  SparseMat J;
  Eigen::SparseLU<SparseMat> lu;
  // The pattern the symbolic analysis was made for.
  std::vector<SparseMat::StorageIndex> outer, inner;
  bool analysed = false;
  BandLU band;
  // A small system: dense, factorised in place.
  Eigen::MatrixXd dense_J;
  DenseLU dense_lu;
};

LinearSolver::LinearSolver() : work_(std::make_unique<Workspace>()) {}
LinearSolver::~LinearSolver() = default;

bool LinearSolver::solve(const DaeSystem& f, const Vec& R, Vec& du) {
  const auto t0 = std::chrono::steady_clock::now();
  struct Clock {
    double& s;
    std::chrono::steady_clock::time_point t0;
    ~Clock() { s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); }
  } clock{seconds, t0};
  ++factorisations;
  // A tiny system is solved dense: there the sparse factorisation's set-up costs more than it saves.
  const std::size_t m = f.size();
  Workspace& s = *work_;
  if (m <= kLargestDenseSystem) {
    s.dense_J.setZero(idx(m), idx(m));
    for (const auto& t : f.jacobian_entries()) s.dense_J(t.row(), t.col()) += t.value();
    s.dense_lu.compute(s.dense_J);
    du = -R;
    s.dense_lu.solve(du, du);
    return true;
  }
  // A banded Jacobian (a column's block-tridiagonal one, its stages in order) goes to the band LU
  // straight from the entries, without sorting them; any other to the sparse LU.
  std::size_t kl = 0, ku = 0;
  const auto& entries = f.jacobian_entries();
  for (const auto& t : entries) {
    const auto i = static_cast<std::size_t>(t.row()), j = static_cast<std::size_t>(t.col());
    if (i > j) kl = std::max(kl, i - j);
    else ku = std::max(ku, j - i);
  }
  if (2 * (kl + ku + 1) <= m) {
    if (!s.band.fits(m, kl, ku)) {
      s.band.reshape(m, kl, ku);
      ++analyses;
    } else {
      s.band.clear();
    }
    for (const auto& t : entries)
      s.band.add(static_cast<std::size_t>(t.row()), static_cast<std::size_t>(t.col()), t.value());
    if (!s.band.factorize()) return false;
    du = -R;
    s.band.solve(du);
    return true;
  }
  s.J.resize(idx(m), idx(m));
  s.J.setFromTriplets(entries.begin(), entries.end());
  s.J.makeCompressed();
  const auto columns = static_cast<std::size_t>(s.J.outerSize());
  const auto nnz = static_cast<std::size_t>(s.J.nonZeros());
  const bool same = s.analysed && s.outer.size() == columns + 1 && s.inner.size() == nnz &&
                    std::equal(s.outer.begin(), s.outer.end(), s.J.outerIndexPtr()) &&
                    std::equal(s.inner.begin(), s.inner.end(), s.J.innerIndexPtr());
  if (!same) {
    s.lu.analyzePattern(s.J);
    s.outer.assign(s.J.outerIndexPtr(), s.J.outerIndexPtr() + columns + 1);
    s.inner.assign(s.J.innerIndexPtr(), s.J.innerIndexPtr() + nnz);
    s.analysed = true;
    ++analyses;
  }
  s.lu.factorize(s.J);
  if (s.lu.info() != Eigen::Success) {
    s.analysed = false;  // analysed again next time, in case the ordering is what failed
    return false;
  }
  du = s.lu.solve(-R);
  return true;
}

}  // namespace lpsim
