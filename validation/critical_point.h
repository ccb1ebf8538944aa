// The critical point of a binary mixture at a given temperature by Gibbs's criteria: at fixed T
// and P, d ln f1/dx1 = 0 (the limit of stability) and d2 ln f1/dx1^2 = 0, solved for (x1, ln P)
// by Newton's method with central differences. It needs only the fugacity of component 1 in
// the one-phase mixture, so it stands apart from any phase-equilibrium solver that it checks.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>

namespace refdata {

struct CriticalPoint {
  bool converged = false;
  double x1 = 0.0, P_Pa = 0.0;
};

// ln_f1(x1, P_Pa): ln of component 1's fugacity in the mixture (x1, 1 - x1) at P (any pressure
// unit for the fugacity). x1, P_Pa: a start near the critical point (the end of a bubble curve).
template <class LnF1>
CriticalPoint critical_point(const LnF1& ln_f1, double x1, double P_Pa) {
  constexpr double h = 2e-4, dx = 1e-5, dlnP = 1e-5;
  const auto conditions = [&](double x, double lnP) {
    const double P = std::exp(lnP);
    const double up = ln_f1(x + h, P), mid = ln_f1(x, P), down = ln_f1(x - h, P);
    return std::pair{(up - down) / (2 * h), (up - 2 * mid + down) / (h * h)};
  };
  double lnP = std::log(P_Pa);
  for (int it = 0; it < 60; ++it) {
    const auto [a, b] = conditions(x1, lnP);
    const auto [ax, bx] = conditions(x1 + dx, lnP);
    const auto [ap, bp] = conditions(x1, lnP + dlnP);
    const double j11 = (ax - a) / dx, j12 = (ap - a) / dlnP, j21 = (bx - b) / dx, j22 = (bp - b) / dlnP;
    const double det = j11 * j22 - j12 * j21;
    if (!(std::fabs(det) > 0.0)) break;
    const double sx = -(a * j22 - b * j12) / det, sp = -(j11 * b - j21 * a) / det;
    x1 = std::clamp(x1 + std::clamp(sx, -0.02, 0.02), 1e-6, 1.0 - 1e-6);
    lnP += std::clamp(sp, -0.1, 0.1);
    if (std::fabs(sx) < 1e-10 && std::fabs(sp) < 1e-10) return {true, x1, std::exp(lnP)};
  }
  return {false, x1, std::exp(lnP)};
}

}  // namespace refdata
