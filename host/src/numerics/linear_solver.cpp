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
  // Which factorisation the last call left, and of what size.
  enum class Kind { none, dense, band, sparse } last = Kind::none;
  std::size_t last_size = 0;
};

LinearSolver::LinearSolver() : work_(std::make_unique<Workspace>()) {}
LinearSolver::~LinearSolver() = default;

namespace {

// A tiny system is solved dense: there the sparse factorisation's set-up costs more than it saves.
void solve_dense(const Triplets& entries, std::size_t m, Eigen::MatrixXd& J, DenseLU& lu, const Vec& R, Vec& du) {
  J.setZero(idx(m), idx(m));
  for (const auto& t : entries) J(t.row(), t.col()) += t.value();
  lu.compute(J);
  du = -R;
  lu.solve(du, du);
}

// The widths below and above the diagonal that hold every entry.
void bandwidths(const Triplets& entries, std::size_t& kl, std::size_t& ku) {
  kl = ku = 0;
  for (const auto& t : entries) {
    const auto i = static_cast<std::size_t>(t.row()), j = static_cast<std::size_t>(t.col());
    if (i > j) kl = std::max(kl, i - j);
    else ku = std::max(ku, j - i);
  }
}

}  // namespace

bool LinearSolver::solve(const DaeSystem& f, const Vec& R, Vec& du) {
  const auto t0 = std::chrono::steady_clock::now();
  struct Clock {
    double& s;
    std::chrono::steady_clock::time_point t0;
    ~Clock() { s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); }
  } clock{seconds, t0};
  ++factorisations;
  const std::size_t m = f.size();
  const Triplets& entries = f.jacobian_entries();
  work_->last = Workspace::Kind::none;
  work_->last_size = m;
  if (m <= kLargestDenseSystem) {
    solve_dense(entries, m, work_->dense_J, work_->dense_lu, R, du);
    work_->last = Workspace::Kind::dense;
    return true;
  }
  // A banded Jacobian (a column's block-tridiagonal one, its stages in order) goes to the band LU
  // straight from the entries, without sorting them; any other to the sparse LU.
  std::size_t kl = 0, ku = 0;
  bandwidths(entries, kl, ku);
  if (2 * (kl + ku + 1) <= m) return solve_band(entries, m, kl, ku, R, du);
  return solve_sparse(entries, m, R, du);
}

bool LinearSolver::solve_band(const Triplets& entries, std::size_t m, std::size_t kl, std::size_t ku, const Vec& R,
                              Vec& du) {
  BandLU& band = work_->band;
  if (!band.fits(m, kl, ku)) {
    band.reshape(m, kl, ku);
    ++analyses;
  } else {
    band.clear();
  }
  for (const auto& t : entries) band.add(static_cast<std::size_t>(t.row()), static_cast<std::size_t>(t.col()), t.value());
  if (!band.factorize()) return false;
  work_->last = Workspace::Kind::band;
  du = -R;
  band.solve(du);
  return true;
}

bool LinearSolver::factorisation_worth_keeping(std::size_t m) { return m > kLargestDenseSystem; }

bool LinearSolver::solve_with_last_factorisation(const Vec& R, Vec& du) {
  const auto t0 = std::chrono::steady_clock::now();
  Workspace& s = *work_;
  if (s.last == Workspace::Kind::none || s.last_size != static_cast<std::size_t>(R.size())) return false;
  du = -R;
  switch (s.last) {
    case Workspace::Kind::dense: s.dense_lu.solve(du, du); break;
    case Workspace::Kind::band: s.band.solve(du); break;
    case Workspace::Kind::sparse: du = s.lu.solve(-R); break;
    case Workspace::Kind::none: break;
  }
  seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return true;
}

// The symbolic analysis (ordering and elimination tree) is kept while the pattern stays.
bool LinearSolver::solve_sparse(const Triplets& entries, std::size_t m, const Vec& R, Vec& du) {
  Workspace& s = *work_;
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
  s.last = Workspace::Kind::sparse;
  du = s.lu.solve(-R);
  return true;
}

}  // namespace lpsim
