/*
 * Forward elimination carries b along with the rows of a, then back substitution overwrites b with
 * the unknowns, last one first.
 */
#include "equilsolve/dense_solve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace thermo {

bool solve_linear(std::vector<double> a, std::vector<double>& b) {
  const size_t m = b.size();
  for (size_t c = 0; c < m; ++c) {
    size_t p = c;
    for (size_t r = c + 1; r < m; ++r)
      if (std::fabs(a[r * m + c]) > std::fabs(a[p * m + c])) p = r;
    // The negated test also refuses a NaN pivot; b may already be partly reduced by then.
    if (!(std::fabs(a[p * m + c]) > 0.0)) return false;
    for (size_t k = 0; k < m; ++k) std::swap(a[c * m + k], a[p * m + k]);
    std::swap(b[c], b[p]);
    for (size_t r = c + 1; r < m; ++r) {
      const double f = a[r * m + c] / a[c * m + c];
      for (size_t k = c; k < m; ++k) a[r * m + k] -= f * a[c * m + k];
      b[r] -= f * b[c];
    }
  }
  for (size_t c = m; c-- > 0;) {
    // Entries b[k] beyond c are already solved unknowns, hence the descending order.
    for (size_t k = c + 1; k < m; ++k) b[c] -= a[c * m + k] * b[k];
    b[c] /= a[c * m + c];
  }
  return std::all_of(b.begin(), b.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace thermo
