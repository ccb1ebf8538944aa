// The fitted local models evaluated at the current state, as the parameter procedures write them
// into the host's slots (T in host degrees, T_K in kelvin, P in host pressure units, compositions
// in host order): the models of procif/local_models.h on the coefficients of a Params block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "params/fitted_parameters.h"
#include "procif/local_models.h"

namespace lp::params {

// K of component i from a K-value block (A, B, C): the K-value model at (T_K, P).
inline double k_value(const Params& p, std::size_t b, int64_t i, double T_K, double P) {
  return models::k_value(p(b, i, 1), p(b, i, 2), p(b, i, 3), models::k_state(T_K, P));
}

// sum z_i * h_i over the components, h_i the component enthalpy of block b (two columns: linear in
// T; three: in T and P).
inline double enthalpy_sum(const Params& p, std::size_t b, const double* z, double T, double P, int64_t n) {
  double h = 0.0;
  const bool with_pressure = p.layout(b).columns == 3;
  for (int64_t i = 1; i <= n; ++i)
    h += z[i - 1] * (with_pressure ? models::linear(p(b, i, 1), p(b, i, 2), p(b, i, 3), T, P)
                                   : models::linear(p(b, i, 1), p(b, i, 2), T));
  return h;
}

// The phase enthalpy divided by the composition's sum S raised to models::kSumFloor.
inline double phase_enthalpy(const Params& p, std::size_t b, const double* z, double S, double T, double P,
                             int64_t n) {
  return models::enthalpy_over_floored_sum(enthalpy_sum(p, b, z, T, P, n), S);
}

// sum z_i * MW_i from the molar-weight block, with the share a composition sum S below 1 leaves
// counted at the empty phase's molar weight.
inline double molar_weight(const Params& p, std::size_t mw, const double* z, double S, int64_t n) {
  double M = 0.0;
  for (int64_t i = 1; i <= n; ++i) M += z[i - 1] * p(mw, i, 1);
  return models::with_missing_share(M, S);
}

// Mass density of a liquid from its volume block.
inline double liquid_density(const Params& p, std::size_t b, double T) {
  return models::liquid_density(p(b, 1, 1), p(b, 1, 2), T);
}

// Molar density of the vapour from its P*V/T block.
inline double vapour_molar_density(const Params& p, std::size_t b, double T, double T_K, double P) {
  return models::vapour_molar_density(p(b, 1, 1), p(b, 1, 2), p(b, 1, 3), T, T_K, P).rho;
}

}  // namespace lp::params
