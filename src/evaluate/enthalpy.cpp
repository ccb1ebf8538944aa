// Enthalpy evaluation from a data set: molar enthalpies of a liquid mixture (pEnth_Mol_Liq), a
// vapour mixture (pEnth_Mol_Vap) and free water (pEnth_Mol_Wat), with derivatives. Host units
// throughout: T and P as given, enthalpies in the units of the stored coefficients.
#include "evaluate/evaluation_frame.h"
#include "evaluate/procedures.h"
#include "hostlink/export_guard.h"
#include "localprops/host_abi.h"
#include "procif/local_models.h"

namespace lp::evaluate {
namespace {

using datasets::Member;

constexpr Need kLiquid{"pEnth_Mol_Liq", Member::AHL, "pEnth_Mol_Liql-F-Liquid enthalpy data not present in data set"};
constexpr Need kVapour{"pEnth_Mol_Vap", Member::AHV, "pEnth_Mol_Vapl-F-Vapor enthalpy data not present in data set"};
constexpr Need kWater{"pEnth_Mol_Wat", Member::AHW, "pEnth_Mol_Watl-F-Water enthalpy data not present in data set"};

using models::kTinySum;

// H = sum h(i)·z(i) / S with S = sum z(i) and h(i) = a(i,1) + sum_k a(i,k+1)·v(k), where v holds
// the V state variables (T, or T and P) and a(i, .) lies at coeff + (i-1)·(V+1). Derivative row 1:
// columns 1..V for the state variables, V+1..V+n for z, then `trailing` zero columns. False, with
// nothing written, when a composition element is not a finite number.
template <int V>
bool mixture_enthalpy(const double* coeff, const double (&v)[V], const double* z, int64_t n, const Mode& m,
                      double* H_out, const Jacobian& J, int64_t trailing) {
  constexpr int stride = V + 1;
  auto h = [&](int64_t i) {
    const double* a = coeff + (i - 1) * stride;
    if constexpr (V == 1)
      return models::linear(a[0], a[1], v[0]);
    else
      return models::linear(a[0], a[1], a[2], v[0], v[1]);
  };
  double S = 0.0, hz = 0.0;
  double slope[V] = {};
  for (int64_t i = 1; i <= n; ++i) {
    S += z[i - 1];
    hz += h(i) * z[i - 1];
    for (int k = 0; k < V; ++k) slope[k] += coeff[(i - 1) * stride + k + 1] * z[i - 1];
  }
  if (!composition_finite(S, z, n)) return false;
  const double H = S > kTinySum ? hz / S : 0.0;
  if (m.values && S > kTinySum) *H_out = H;
  if (!m.derivatives) return true;
  if (S < kTinySum) {
    J.zero(1, 1, V + n);
  } else {
    const double inv_S = 1.0 / S;  // one division for the whole row
    for (int k = 0; k < V; ++k) J(1, k + 1) = slope[k] * inv_S;
    for (int64_t i = 1; i <= n; ++i) J(1, V + i) = (h(i) - H) * inv_S;
  }
  J.zero(1, V + n + 1, V + n + trailing);
  return true;
}

}  // namespace

void pEnth_Mol_Liq(const double* T, const double* z, const int64_t* n, const double* dataset, const int64_t* phase,
                   double* H, int64_t* status, const int64_t*, double* derivs, const int64_t* leading_dim,
                   const int64_t*, const int64_t* mode) {
  const Mode m(*mode);
  const int64_t count = count_of(*n), u = *phase;
  const datasets::Array* ahl = open(kLiquid, *dataset, {u, count}, m, 1, derivs, *leading_dim, status);
  if (!ahl || !(m.values || m.derivatives) || !state_finite(kLiquid, m, *T, 0.0, status)) return;
  const double v[1] = {*T};
  if (!mixture_enthalpy<1>(ahl->at(u, 1, 1), v, z, count, m, H, Jacobian{derivs, *leading_dim}, 2))
    refuse_non_finite(kLiquid, status);
}

void pEnth_Mol_Vap(const double* T, const double* P, const double* z, const int64_t* n, const double* dataset,
                   double* H, int64_t* status, const int64_t*, double* derivs, const int64_t* leading_dim,
                   const int64_t*, const int64_t* mode) {
  const Mode m(*mode);
  const int64_t count = count_of(*n);
  const datasets::Array* ahv = open(kVapour, *dataset, {1, count}, m, 1, derivs, *leading_dim, status);
  if (!ahv || !(m.values || m.derivatives) || !state_finite(kVapour, m, *T, *P, status)) return;
  const double v[2] = {*T, *P};
  if (!mixture_enthalpy<2>(ahv->at(1, 1), v, z, count, m, H, Jacobian{derivs, *leading_dim}, 1))
    refuse_non_finite(kVapour, status);
}

void pEnth_Mol_Wat(const double* T, const double* dataset, double* H, int64_t* status, const int64_t*, double* derivs,
                   const int64_t* leading_dim, const int64_t*, const int64_t* mode) {
  linear_in_temperature(kWater, *T, *dataset, H, status, derivs, *leading_dim, *mode);
}

}  // namespace lp::evaluate

extern "C" {

void GPPLEX(const double* T, const double* z, const int64_t* n, const double* dataset, const int64_t* phase, double* H,
            int64_t* status, const int64_t* r1, double* derivs, const int64_t* ld, const int64_t* r2,
            const int64_t* mode) {
  lp::guarded<lp::evaluate::kEvaluationFlags>("GPPLEX", status, [&] {
    lp::evaluate::pEnth_Mol_Liq(T, z, n, dataset, phase, H, status, r1, derivs, ld, r2, mode);
  });
}

void GPPVEX(const double* T, const double* P, const double* z, const int64_t* n, const double* dataset, double* H,
            int64_t* status, const int64_t* r1, double* derivs, const int64_t* ld, const int64_t* r2,
            const int64_t* mode) {
  lp::guarded<lp::evaluate::kEvaluationFlags>(
      "GPPVEX", status, [&] { lp::evaluate::pEnth_Mol_Vap(T, P, z, n, dataset, H, status, r1, derivs, ld, r2, mode); });
}

void GPPWEX(const double* T, const double* dataset, double* H, int64_t* status, const int64_t* r1, double* derivs,
            const int64_t* ld, const int64_t* r2, const int64_t* mode) {
  lp::guarded<lp::evaluate::kEvaluationFlags>(
      "GPPWEX", status, [&] { lp::evaluate::pEnth_Mol_Wat(T, dataset, H, status, r1, derivs, ld, r2, mode); });
}

}  // extern "C"
