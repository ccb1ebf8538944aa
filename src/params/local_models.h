// The fitted local models evaluated at the current state, as the parameter procedures write them
// into the host's slots (T in host degrees, T_K in kelvin, P in host pressure units, compositions
// in host order).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "params/lifecycle.h"
#include "rigorous/salpar.h"

namespace lp::params {

// The divisor of a phase enthalpy: the composition's sum, at least this.
inline constexpr double kEnthalpySumFloor = 1e-10;

// K of component i from a K-value block (A, B, C): exp(A + B/T_K + C*P) / P.
inline double k_value(const Params& p, std::size_t b, int64_t i, double T_K, double P) {
  return std::exp(p(b, i, 1) + p(b, i, 2) / T_K + p(b, i, 3) * P) / P;
}

// sum z_i * (a(i,1) + a(i,2)*T [+ a(i,3)*P for a block of three columns]) over the components,
// divided by the composition's sum S floored at kEnthalpySumFloor.
inline double phase_enthalpy(const Params& p, std::size_t b, const double* z, double S, double T, double P,
                             int64_t n) {
  double h = 0.0;
  for (int64_t i = 1; i <= n; ++i) {
    double hi = p(b, i, 1) + p(b, i, 2) * T;
    if (p.layout(b).columns == 3) hi += p(b, i, 3) * P;
    h += z[i - 1] * hi;
  }
  return h / std::max(S, kEnthalpySumFloor);
}

// sum z_i * MW_i from the molar-weight block, with the share a composition sum S below 1 leaves
// counted at kEmptyPhaseMolarWeight.
inline double molar_weight(const Params& p, std::size_t mw, const double* z, double S, int64_t n) {
  double M = 0.0;
  for (int64_t i = 1; i <= n; ++i) M += z[i - 1] * p(mw, i, 1);
  return M + std::max(1.0 - S, 0.0) * rigorous::kEmptyPhaseMolarWeight;
}

// Mass density of a liquid from its volume block: 1 / (a1 + a2*T).
inline double liquid_density(const Params& p, std::size_t b, double T) {
  return 1.0 / (p(b, 1, 1) + p(b, 1, 2) * T);
}

// Molar density of the vapour from its P*V/T block: P / (a1 + a2*T + a3*P) / T_K.
inline double vapour_molar_density(const Params& p, std::size_t b, double T, double T_K, double P) {
  return P / (p(b, 1, 1) + p(b, 1, 2) * T + p(b, 1, 3) * P) / T_K;
}

}  // namespace lp::params
