// Density and molar-weight evaluation from a data set: mass density of a liquid phase
// (pDens_Mass_Liq) and of free water (pDens_Mass_Wat), molar density of the vapour
// (pDens_mole_vap) and the molar weight of a mixture (pMolweight), with derivatives.
#include "evaluate/evaluation_frame.h"
#include "evaluate/procedures.h"
#include "hostlink/export_guard.h"
#include "localprops/host_abi.h"
#include "procif/local_models.h"

namespace lp::evaluate {
namespace {

using datasets::Member;

constexpr Need kLiquid{"pDens_Mass_Liq", Member::AVL, "pDens_Mass_Liql-F-Liquid density data not present in data set"};
constexpr Need kWater{"pDens_Mass_Wat", Member::AVL, "pDens_Mass_Watl-F-Liquid density data not present in data set"};
constexpr Need kVapour{"pDens_mole_vap", Member::AVV, "pDens_mole_vapl-F-Vapor density data not present in data set"};
constexpr Need kMolarWeight{"pMolweight", Member::MW, "pMolweightl-F-Molar weight data not present in data set"};

constexpr int64_t kFreeWaterPhase = 2;  // the free-water volume is held as liquid phase 2
constexpr double kMinLiquidDensity = 1.0;
constexpr double kMinVapourDensity = 1e-10;

// rho = 1 / (a(1) + a(2)·T), T in host units; the output is at least 1, the derivative is that of
// the unclamped rho. Columns after the first (data-set number, phase index) are 0.
void reciprocal_linear_density(const Need& need, int64_t phase, int64_t columns, double T, double dataset,
                               double* rho_out, int64_t* status, double* derivs, int64_t ld, int64_t mode) {
  const Mode m(mode);
  const datasets::Array* avl = open(need, dataset, {phase, 0}, m, 1, derivs, ld, status);
  if (!avl || !state_finite(need, m, T, 0.0, status)) return;
  const double* a = avl->at(phase, 1);
  const double rho = models::liquid_density(a[0], a[1], T);
  if (m.values) *rho_out = rho < kMinLiquidDensity ? kMinLiquidDensity : rho;
  if (m.derivatives) {
    const Jacobian J{derivs, ld};
    J(1, 1) = -a[1] * rho * rho;
    J.zero(1, 2, columns);
  }
}

}  // namespace

void pDens_Mass_Liq(const double* T, const double* dataset, const int64_t* phase, double* rho, int64_t* status,
                    const int64_t*, double* derivs, const int64_t* leading_dim, const int64_t*, const int64_t* mode) {
  reciprocal_linear_density(kLiquid, *phase, 3, *T, *dataset, rho, status, derivs, *leading_dim, *mode);
}

void pDens_Mass_Wat(const double* T, const double* dataset, double* rho, int64_t* status, const int64_t*,
                    double* derivs, const int64_t* leading_dim, const int64_t*, const int64_t* mode) {
  reciprocal_linear_density(kWater, kFreeWaterPhase, 2, *T, *dataset, rho, status, derivs, *leading_dim, *mode);
}

// rho = P' / T_K / t with t = a(1) + a(2)·T + a(3)·P' (T in host units, no lower clamp on T_K);
// the output is at least 1e-10, the derivatives are those of the unclamped rho.
void pDens_mole_vap(const double* T_C, const double* P, const double* dataset, double* rho_out, int64_t* status,
                    const int64_t*, double* derivs, const int64_t* leading_dim, const int64_t*, const int64_t* mode) {
  const Mode m(*mode);
  const datasets::Array* avv = open(kVapour, *dataset, {}, m, 1, derivs, *leading_dim, status);
  if (!avv || !state_finite(kVapour, m, *T_C, *P, status)) return;
  const double* a = avv->data();
  const double T = *T_C;
  const double T_K = absolute_temperature_K(T);
  const double Pf = floored_pressure_bar(*P);
  // The two reciprocals serve the value and both derivatives.
  const models::VapourDensity v = models::vapour_molar_density(a[0], a[1], a[2], T, T_K, Pf);
  const double t = v.t, inv_T = v.inv_T, inv_t = v.inv_t, rho = v.rho;
  if (m.values) *rho_out = rho < kMinVapourDensity ? kMinVapourDensity : rho;
  if (m.derivatives) {
    const Jacobian J{derivs, *leading_dim};
    J(1, 1) = -rho * (a[1] * T_K + t) * inv_T * inv_t;
    J(1, 2) = (inv_t - a[2] * Pf * inv_t * inv_t) * inv_T;
    J(1, 3) = 0.0;
  }
}

// M = sum MW(i)·z(i) + 75·max(1 - S, 0): a missing fraction counts as a pseudo-component of molar
// weight 75, an excess adds nothing. The composition is not normalised.
void pMolweight(const double* z, const int64_t* n, const double* dataset, double* M_out, int64_t* status,
                const int64_t*, double* derivs, const int64_t* leading_dim, const int64_t*, const int64_t* mode) {
  const Mode m(*mode);
  const int64_t count = count_of(*n);
  const datasets::Array* mw = open(kMolarWeight, *dataset, {1, count}, m, 1, derivs, *leading_dim, status);
  if (!mw) return;
  const double* w = mw->data();
  double S = 0.0, M = 0.0;
  for (int64_t i = 0; i < count; ++i) {
    S += z[i];
    M += w[i] * z[i];
  }
  if ((m.values || m.derivatives) && !composition_finite(S, z, count)) return refuse_non_finite(kMolarWeight, status);
  if (m.values) *M_out = models::with_missing_share(M, S);
  if (m.derivatives) {
    const Jacobian J{derivs, *leading_dim};
    const double default_slope = S <= 1.0 ? models::kEmptyPhaseMolarWeight : 0.0;
    for (int64_t i = 1; i <= count; ++i) J(1, i) = w[i - 1] - default_slope;
    J(1, count + 1) = 0.0;
  }
}

}  // namespace lp::evaluate

extern "C" {

void GPPLDX(const double* T, const double* dataset, const int64_t* phase, double* rho, int64_t* status,
            const int64_t* r1, double* derivs, const int64_t* ld, const int64_t* r2, const int64_t* mode) {
  lp::guarded<lp::evaluate::kEvaluationFlags>("GPPLDX", status, [&] {
    lp::evaluate::pDens_Mass_Liq(T, dataset, phase, rho, status, r1, derivs, ld, r2, mode);
  });
}

void GPPWDX(const double* T, const double* dataset, double* rho, int64_t* status, const int64_t* r1, double* derivs,
            const int64_t* ld, const int64_t* r2, const int64_t* mode) {
  lp::guarded<lp::evaluate::kEvaluationFlags>(
      "GPPWDX", status, [&] { lp::evaluate::pDens_Mass_Wat(T, dataset, rho, status, r1, derivs, ld, r2, mode); });
}

void GPPVMX(const double* T, const double* P, const double* dataset, double* rho, int64_t* status, const int64_t* r1,
            double* derivs, const int64_t* ld, const int64_t* r2, const int64_t* mode) {
  lp::guarded<lp::evaluate::kEvaluationFlags>(
      "GPPVMX", status, [&] { lp::evaluate::pDens_mole_vap(T, P, dataset, rho, status, r1, derivs, ld, r2, mode); });
}

void GPP0WX(const double* z, const int64_t* n, const double* dataset, double* mw, int64_t* status, const int64_t* r1,
            double* derivs, const int64_t* ld, const int64_t* r2, const int64_t* mode) {
  lp::guarded<lp::evaluate::kEvaluationFlags>(
      "GPP0WX", status, [&] { lp::evaluate::pMolweight(z, n, dataset, mw, status, r1, derivs, ld, r2, mode); });
}

}  // extern "C"
