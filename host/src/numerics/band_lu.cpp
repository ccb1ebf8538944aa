#include "numerics/band_lu.h"

#include <cmath>
#include <utility>

#include "numerics/index.h"

namespace lpsim {

namespace {

// The factorisation and the solve of a band matrix stored as BandLU keeps it, written once and
// compiled twice: for any x86-64 and for processors with AVX2 and FMA, whose wider vectors the
// short column updates of a column's band (a few dozen entries each) fill; the processor decides
// which runs.
struct Band {
  std::size_t m, kl, ku, ld;
  double* ab;
  std::size_t* pivot;
  std::size_t at(std::size_t i, std::size_t j) const { return kl + ku + i - j + j * ld; }
};

[[gnu::always_inline]] inline bool factorize_band(const Band& a) {
  std::size_t last = 0;  // the last column the row swaps so far reach
  for (std::size_t j = 0; j < a.m; ++j) {
    const std::size_t below = std::min(a.kl, a.m - 1 - j);
    double* col = &a.ab[a.at(j, j)];
    std::size_t p = 0;
    for (std::size_t i = 1; i <= below; ++i)
      if (std::fabs(col[i]) > std::fabs(col[p])) p = i;
    if (!(col[p] != 0.0) || !std::isfinite(col[p])) return false;
    a.pivot[j] = j + p;
    last = std::max(last, std::min(j + a.ku + p, a.m - 1));
    if (p != 0)
      for (std::size_t c = j; c <= last; ++c) std::swap(a.ab[a.at(j, c)], a.ab[a.at(j + p, c)]);
    const double inverse = 1.0 / col[0];
    for (std::size_t i = 1; i <= below; ++i) col[i] *= inverse;
    for (std::size_t c = j + 1; c <= last; ++c) {
      double* target = &a.ab[a.at(j, c)];
      const double f = target[0];
      if (f == 0.0) continue;
      for (std::size_t i = 1; i <= below; ++i) target[i] -= f * col[i];
    }
  }
  return true;
}

[[gnu::always_inline]] inline void solve_band(const Band& a, double* b) {
  for (std::size_t j = 0; j < a.m; ++j) {
    if (a.pivot[j] != j) std::swap(b[j], b[a.pivot[j]]);
    const std::size_t below = std::min(a.kl, a.m - 1 - j);
    const double* col = &a.ab[a.at(j, j)];
    for (std::size_t i = 1; i <= below; ++i) b[j + i] -= col[i] * b[j];
  }
  const std::size_t wide = a.kl + a.ku;
  for (std::size_t j = a.m; j-- > 0;) {
    b[j] /= a.ab[a.at(j, j)];
    const std::size_t top = j > wide ? j - wide : 0;
    const double* col = &a.ab[a.at(top, j)];
    for (std::size_t i = top; i < j; ++i) b[i] -= col[i - top] * b[j];
  }
}

#if defined(__x86_64__)
[[gnu::target("avx2,fma")]] bool factorize_wide(const Band& a) { return factorize_band(a); }
[[gnu::target("avx2,fma")]] void solve_wide(const Band& a, double* b) { solve_band(a, b); }
bool wide_vectors() {
  static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return wide;
}
#else
bool factorize_wide(const Band& a) { return factorize_band(a); }
void solve_wide(const Band& a, double* b) { solve_band(a, b); }
bool wide_vectors() { return false; }
#endif

bool factorize_any(const Band& a) { return factorize_band(a); }
void solve_any(const Band& a, double* b) { solve_band(a, b); }

}  // namespace

bool BandLU::factorize() {
  const Band a{m_, kl_, ku_, ld_, ab_.data(), pivot_.data()};
  return wide_vectors() ? factorize_wide(a) : factorize_any(a);
}

void BandLU::solve(Eigen::VectorXd& b) const {
  const Band a{m_, kl_, ku_, ld_, const_cast<double*>(ab_.data()), const_cast<std::size_t*>(pivot_.data())};
  if (wide_vectors())
    solve_wide(a, b.data());
  else
    solve_any(a, b.data());
}

}  // namespace lpsim
