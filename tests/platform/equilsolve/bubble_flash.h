// Test helper: EQ_Flash's bubble point at T for a context opened by testctx::OpenContext, with
// every output it writes.
#ifndef TESTS_PLATFORM_EQUILSOLVE_BUBBLE_FLASH_H
#define TESTS_PLATFORM_EQUILSOLVE_BUBBLE_FLASH_H

#include <cmath>
#include <vector>

#include "../thermomodels/platform_context.h"
#include "thermoplatform/platform.h"

namespace bubble_flash {

struct Flash {
  int64_t flash_status = -1;  // 0 converged, 1 loosely; other values: no result
  double P = NAN, h = NAN, beta2 = NAN, iterations = NAN, vf = NAN;
  std::vector<double> K, x1, x2, y, phil, phiv;
};

// Feed in kernel order: the database order of the context's components, rotated by one place
// when the host order given equals it (so tests name their components out of database order).
inline Flash bubble(testctx::OpenContext& c, double T, std::vector<double> feed, int64_t flash_spec, int64_t kind = 5) {
  const int64_t n = c.n, level = 0, limit = 100, zero = 0;
  const double tol = 1e-10, vf = 0.0;
  const std::vector<int64_t> list = c.components();
  Flash f;
  for (auto* v : {&f.K, &f.x1, &f.x2, &f.y, &f.phil, &f.phiv}) v->assign(n, NAN);
  std::vector<double> w1(3 * n + 10), w2(3 * n + 10);
  EQ_Flash(&kind, &T, &vf, feed.data(), &n, list.data(), &flash_spec, &level, &limit, &tol, c.option_words(),
           &HS_USER_CONTROL[6], &HS_USER_CONTROL[7], &c.h1, &f.vf, &f.P, &f.h, &f.beta2, &f.iterations, f.K.data(),
           f.x1.data(), f.x2.data(), f.y.data(), f.phil.data(), f.phiv.data(), &zero, w1.data(), w2.data(),
           &f.flash_status);
  return f;
}

}  // namespace bubble_flash

#endif
