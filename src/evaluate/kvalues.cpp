// K-value evaluation from a data set: vapour-liquid K-values of all components (pKValues) and of
// free water (pKValues_Wat), liquid-liquid K-values (pKllValues), the liquid-water K-value
// (pKlwValues), with their temperature and pressure derivatives.
#include <cmath>

#include "evaluate/evaluation_frame.h"
#include "evaluate/procedures.h"
#include "evaluate/vector_exp.h"
#include "hostlink/export_guard.h"
#include "localprops/host_abi.h"
#include "procif/entry_point.h"
#include "procif/local_models.h"

namespace lp::evaluate {
namespace {

using datasets::Member;

constexpr Need kVle{"pKValues", Member::AKVL, "pKValuesl-F-VLE K value data not present in data set"};
constexpr Need kVleWater{"pKValues_Wat", Member::AKVW, "pKValues_Watl-F-VLE K value data not present in data set"};
constexpr Need kLle{"pKllValues", Member::AKLL, "pKllValuesl-F-LLE K value data not present in data set"};
constexpr Need kLwe{"pKlwValues", Member::AKLW, "pKlwValuesl-F-LWE K value data not present in data set"};

// The K-value model (procif/local_models.h) at the host's T and P, clamped as the model says,
// for coefficients a = (a0, a1, a2) side by side as the data set holds them.
struct VleState {
  models::KState s;
  VleState(double T_C, double P_bar) : s(models::k_state(absolute_temperature_K(T_C), P_bar)) {}
  double exponent(const double* a) const { return models::k_exponent(a[0], a[1], a[2], s); }
  double k(const double* a) const { return models::k_value(a[0], a[1], a[2], s); }
  // Row `row`: dK/dT, dK/dP, then zeros up to column `columns`.
  void derivatives(const Jacobian& J, int64_t row, int64_t columns, const double* a, double k) const {
    J(row, 1) = models::k_slope_T(a[1], k, s);
    J(row, 2) = models::k_slope_P(a[2], k, s);
    J.zero(row, 3, columns);
  }
};

// pKValues, local to this file: its export and its host entry point below are its only callers,
// and both get the body inlined (the K-values are what a host evaluates most often, for every
// stage at every iteration, and the body is short beside a call).
[[gnu::always_inline]] inline void pKValues(const double* T, const double* P, const double* dataset,
                                            const int64_t* phase, double* K, const int64_t* n, int64_t* status,
                                            const int64_t*, double* derivs, const int64_t* leading_dim, const int64_t*,
                                            const int64_t* mode) {
  const Mode m(*mode);
  const int64_t count = count_of(*n), u = *phase, ld = *leading_dim;
  const datasets::Array* akvl = open(kVle, *dataset, {u, count}, m, count, derivs, ld, status);
  if (!akvl || !(m.values || m.derivatives) || !state_finite(kVle, m, *T, *P, status) || count == 0) return;
  const VleState at(*T, *P);
  // Component i's coefficients AKVL(u, i, 1..3) lie side by side, each component's a whole extent
  // of the last dimension after the one before.
  vle_k_values({akvl->at(u, 1, 1), akvl->extent(3), count, at.s, m.values ? K : nullptr,
                m.derivatives ? derivs : nullptr, ld});
}

}  // namespace

void pKValues_Wat(const double* T, const double* P, const double* dataset, double* K, int64_t* status, const int64_t*,
                  double* derivs, const int64_t* leading_dim, const int64_t*, const int64_t* mode) {
  const Mode m(*mode);
  const datasets::Array* akvw = open(kVleWater, *dataset, {}, m, 1, derivs, *leading_dim, status);
  if (!akvw || !(m.values || m.derivatives) || !state_finite(kVleWater, m, *T, *P, status)) return;
  const VleState at(*T, *P);
  const double k = at.k(akvw->data());
  if (m.values) *K = k;
  if (m.derivatives) at.derivatives(Jacobian{derivs, *leading_dim}, 1, 3, akvw->data(), k);
}

// K = a[0] + a[1]·T with T in host units.
void pKllValues(const double* T, const double* dataset, double* K, const int64_t* n, int64_t* status, const int64_t*,
                double* derivs, const int64_t* leading_dim, const int64_t*, const int64_t* mode) {
  const Mode m(*mode);
  const int64_t count = count_of(*n);
  const datasets::Array* akll = open(kLle, *dataset, {1, count}, m, count, derivs, *leading_dim, status);
  if (!akll || !state_finite(kLle, m, *T, 0.0, status)) return;
  const Jacobian J{derivs, *leading_dim};
  const double T_C = *T;
  for (int64_t i = 1; i <= count; ++i) {
    const double* a = akll->at(i, 1);
    if (m.values) K[i - 1] = a[0] + a[1] * T_C;
    if (m.derivatives) {
      J(i, 1) = a[1];
      J(i, 2) = 0.0;
    }
  }
}

void pKlwValues(const double* T, const double* dataset, double* K, int64_t* status, const int64_t*, double* derivs,
                const int64_t* leading_dim, const int64_t*, const int64_t* mode) {
  linear_in_temperature(kLwe, *T, *dataset, K, status, derivs, *leading_dim, *mode);
}

}  // namespace lp::evaluate

// The host entry point of pKValues (T, P, data set, u -> K(n)), defined here rather than with the
// others, beside the body it inlines.
LP_ENTRY_POINT_KEEPING(GPP0KX, lp::evaluate::pKValues, lp::evaluate::kEvaluationFlags, Real, Real, Real, IntegerIn,
                       VectorOut, EvaluationItems)

extern "C" {

void GPP0KX(const double* T, const double* P, const double* dataset, const int64_t* phase, double* K, const int64_t* n,
            int64_t* status, const int64_t* r1, double* derivs, const int64_t* ld, const int64_t* r2,
            const int64_t* mode) {
  lp::guarded<lp::evaluate::kEvaluationFlags>(
      "GPP0KX", status, [&] { lp::evaluate::pKValues(T, P, dataset, phase, K, n, status, r1, derivs, ld, r2, mode); });
}

void GPP0KW(const double* T, const double* P, const double* dataset, double* K, int64_t* status, const int64_t* r1,
            double* derivs, const int64_t* ld, const int64_t* r2, const int64_t* mode) {
  lp::guarded<lp::evaluate::kEvaluationFlags>(
      "GPP0KW", status, [&] { lp::evaluate::pKValues_Wat(T, P, dataset, K, status, r1, derivs, ld, r2, mode); });
}

void GPPKLL(const double* T, const double* dataset, double* K, const int64_t* n, int64_t* status, const int64_t* r1,
            double* derivs, const int64_t* ld, const int64_t* r2, const int64_t* mode) {
  lp::guarded<lp::evaluate::kEvaluationFlags>(
      "GPPKLL", status, [&] { lp::evaluate::pKllValues(T, dataset, K, n, status, r1, derivs, ld, r2, mode); });
}

void GPPKLW(const double* T, const double* dataset, double* K, int64_t* status, const int64_t* r1, double* derivs,
            const int64_t* ld, const int64_t* r2, const int64_t* mode) {
  lp::guarded<lp::evaluate::kEvaluationFlags>(
      "GPPKLW", status, [&] { lp::evaluate::pKlwValues(T, dataset, K, status, r1, derivs, ld, r2, mode); });
}

}  // extern "C"
