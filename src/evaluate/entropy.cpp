// Entropy evaluation from a data set: molar entropies of a liquid mixture (pEntr_Mol_Liq), a
// vapour mixture (pEntr_Mol_Vap) and water (pEntr_Mol_Wat), with derivatives. The component
// models are linear in ln T (vapour: ln T and ln P); the mixtures add the ideal entropy of mixing.
#include <cmath>

#include "evaluate/evaluation_frame.h"
#include "evaluate/procedures.h"
#include "hostlink/export_guard.h"
#include "localprops/host_abi.h"

namespace lp::evaluate {
namespace {

using datasets::Member;

constexpr Need kLiquid{"pEntr_Mol_Liq", Member::ASL, "pEntr_Mol_Liql-F-Liquid entropy data not present in data set"};
constexpr Need kVapour{"pEntr_Mol_Vap", Member::ASV, "pEntr_Mol_Vapl-F-Vapor entropy data not present in data set"};
constexpr Need kWater{"pEntr_Mol_Wat", Member::ASW, "pEntr_Mol_Watl-F-Liquid entropy data not present in data set"};

constexpr double kTinySum = 1e-15;
constexpr double kTinyFraction = 1e-20;
constexpr double kLnTinyFraction = -46.051700592041016;  // logf(1e-20): stands in for ln x in derivatives
constexpr double R = units::kGasConstantMetric;          // GPGASR(1)

// ln T_K, or 0 when T_K is not above 1 K.
double log_temperature(double T_K) { return T_K > 1.0 ? std::log(T_K) : 0.0; }

// s = sum over x(i) > 1e-20 of x(i)·(s0(i) - R ln x(i)), x = z / S, s0(i) = a(i,1) + sum_k
// a(i,k+1)·L(k) with L the V logarithmic state variables (ln T, or ln T and ln P) and a(i, .) at
// coeff + (i-1)·(V+1); the derivative of L(k) is 1 / state[k] (T_K, P'). Derivative row 1: columns 1..V for the state
// variables, V+1..V+n for z, then one zero column (data-set number). False, with nothing written,
// when a composition element is not a finite number.
template <int V>
bool mixture_entropy(const double* coeff, const double (&L)[V], const double (&state)[V], const double* z, int64_t n,
                     const Mode& m, double* s_out, const Jacobian& J) {
  constexpr int stride = V + 1;
  auto s0 = [&](int64_t i) {
    const double* a = coeff + (i - 1) * stride;
    double sum = a[0];
    for (int k = 0; k < V; ++k) sum += a[k + 1] * L[k];
    return sum;
  };
  double S = 0.0;
  for (int64_t i = 0; i < n; ++i) S += z[i];
  if (!composition_finite(S, z, n)) return false;
  double s = 0.0;
  if (S > kTinySum) {
    for (int64_t i = 1; i <= n; ++i) {
      const double x = z[i - 1] / S;
      if (x > kTinyFraction) s += x * (s0(i) - R * std::log(x));
    }
    if (m.values) *s_out = s;
  }
  if (!m.derivatives) return true;
  if (S < kTinySum) {
    J.zero(1, 1, V + n);
  } else {
    double slope[V] = {};
    for (int64_t i = 1; i <= n; ++i) {
      const double x = z[i - 1] / S;
      const double lambda = x > kTinyFraction ? std::log(x) : kLnTinyFraction;
      for (int k = 0; k < V; ++k) slope[k] += x * coeff[(i - 1) * stride + k + 1];
      J(1, V + i) = (s0(i) - R * lambda - s) / S;
    }
    for (int k = 0; k < V; ++k) J(1, k + 1) = slope[k] / state[k];
  }
  J(1, V + n + 1) = 0.0;
  return true;
}

}  // namespace

void pEntr_Mol_Liq(const double* T, const double* z, const int64_t* n, const double* dataset, double* s,
                   int64_t* status, const int64_t*, double* derivs, const int64_t* leading_dim, const int64_t*,
                   const int64_t* mode) {
  const Mode m(*mode);
  const int64_t count = count_of(*n);
  const datasets::Array* asl = open(kLiquid, *dataset, {1, count}, m, 1, derivs, *leading_dim, status);
  if (!asl || !(m.values || m.derivatives) || !state_finite(kLiquid, m, *T, 0.0, status)) return;
  const double T_K = absolute_temperature_K(*T);
  const double L[1] = {log_temperature(T_K)};
  const double state[1] = {T_K};
  if (!mixture_entropy<1>(asl->data(), L, state, z, count, m, s, Jacobian{derivs, *leading_dim}))
    refuse_non_finite(kLiquid, status);
}

void pEntr_Mol_Vap(const double* T, const double* P, const double* z, const int64_t* n, const double* dataset,
                   double* s, int64_t* status, const int64_t*, double* derivs, const int64_t* leading_dim,
                   const int64_t*, const int64_t* mode) {
  const Mode m(*mode);
  const int64_t count = count_of(*n);
  const datasets::Array* asv = open(kVapour, *dataset, {1, count}, m, 1, derivs, *leading_dim, status);
  if (!asv || !(m.values || m.derivatives) || !state_finite(kVapour, m, *T, *P, status)) return;
  const double T_K = absolute_temperature_K(*T);
  const double Pf = floored_pressure_bar(*P);
  const double L[2] = {log_temperature(T_K), std::log(Pf)};
  const double state[2] = {T_K, Pf};
  if (!mixture_entropy<2>(asv->data(), L, state, z, count, m, s, Jacobian{derivs, *leading_dim}))
    refuse_non_finite(kVapour, status);
}

void pEntr_Mol_Wat(const double* T, const double* dataset, double* s, int64_t* status, const int64_t*, double* derivs,
                   const int64_t* leading_dim, const int64_t*, const int64_t* mode) {
  const Mode m(*mode);
  const datasets::Array* asw = open(kWater, *dataset, {}, m, 1, derivs, *leading_dim, status);
  if (!asw || !state_finite(kWater, m, *T, 0.0, status)) return;
  const double* a = asw->data();
  const double T_K = absolute_temperature_K(*T);
  if (m.values) *s = a[0] + a[1] * log_temperature(T_K);
  if (m.derivatives) {
    const Jacobian J{derivs, *leading_dim};
    J(1, 1) = a[1] / T_K;
    J(1, 2) = 0.0;
  }
}

}  // namespace lp::evaluate

extern "C" {

void GPPLSX(const double* T, const double* z, const int64_t* n, const double* dataset, double* S, int64_t* status,
            const int64_t* r1, double* derivs, const int64_t* ld, const int64_t* r2, const int64_t* mode) {
  lp::guarded<lp::evaluate::kEvaluationFlags>(
      "GPPLSX", status, [&] { lp::evaluate::pEntr_Mol_Liq(T, z, n, dataset, S, status, r1, derivs, ld, r2, mode); });
}

void GPPVSX(const double* T, const double* P, const double* z, const int64_t* n, const double* dataset, double* S,
            int64_t* status, const int64_t* r1, double* derivs, const int64_t* ld, const int64_t* r2,
            const int64_t* mode) {
  lp::guarded<lp::evaluate::kEvaluationFlags>(
      "GPPVSX", status, [&] { lp::evaluate::pEntr_Mol_Vap(T, P, z, n, dataset, S, status, r1, derivs, ld, r2, mode); });
}

void GPPWSX(const double* T, const double* dataset, double* S, int64_t* status, const int64_t* r1, double* derivs,
            const int64_t* ld, const int64_t* r2, const int64_t* mode) {
  lp::guarded<lp::evaluate::kEvaluationFlags>(
      "GPPWSX", status, [&] { lp::evaluate::pEntr_Mol_Wat(T, dataset, S, status, r1, derivs, ld, r2, mode); });
}

}  // extern "C"
