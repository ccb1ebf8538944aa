// The data-set equilibrium-stage procedures (host name "pyKx"): the residual of one component's
// equilibrium relation from the local K-value model of a data set, ln(K·P) = k1 + k2/T_K + k3·P,
// with its derivatives, and their host entry points. A column calls them once per component,
// tray and iteration, so each entry point gets its body inlined: the procedure-side routines take
// seventeen and eighteen arguments, most of them on the stack, and are called from nowhere else.
//   SPYKXL: y = E·(1 + s)·K·x. Derivative row: columns 1 to 9 (y, x, E, s, T, P, identifier,
//     data-set number, phase index).
//   SPYKX_MURPHREEL: y = (1 - E)·yin + E·(1 + s)·K·x. Derivative row: columns 1 to 10 (y, x, E, s,
//     yin, T, P, identifier, data-set number, phase index).
#include <algorithm>
#include <cmath>

#include "hostlink/messages.h"
#include "localprops/host_abi.h"
#include "procif/dataset_store.h"
#include "procif/entry_point.h"
#include "procif/local_models.h"
#include "procif/unit_conversions.h"
#include "stage/call_mode.h"
#include "stage/component_positions.h"
#include "stage/relation.h"

namespace lp {
namespace {

using stage::RelationPoint;
using stage::RelationSlopes;

constexpr char kAbsentText[] = "pyKx-F-VLE K value data not present in data set";
constexpr double kNegligibleVapour = 1e-12;  // x·K at or below this: the Murphree factor is 1

// The local K-value model at the clamped state, with the derivatives of K.
struct LocalK {
  double K;
  double dK_dT;
  double dK_dP;
};

[[gnu::always_inline]] inline LocalK local_k(const double* k, double T, double P) {
  const models::KState s = models::k_state(T + units::kCelsiusOffset_K, P);
  const double K = models::k_value(k[0], k[1], k[2], s);
  return {K, models::k_slope_T(k[1], K, s), models::k_slope_P(k[2], K, s)};
}

// What both procedures share: lookup, data, call mode and derivative array.
struct LocalCall {
  const char* component_id;
  int64_t component_id_length;
  const double* dataset;
  const int64_t* phase;
  double* r;
  int64_t* status;
  const int64_t* host_call_record;
  double* derivs;
  int64_t leading_dim;
  int64_t call_mode;
};

// The component's position (from its identifier) and its three coefficients in AKVL, or nullptr (the
// status then says why). A phase index or component position outside AKVL counts as absent data.
[[gnu::always_inline]] inline const double* coefficients(const LocalCall& c) {
  const int64_t position =
      stage::component_position(c.component_id, c.component_id_length, c.host_call_record, c.status);
  if (*c.status != LP_STATUS_OK) return nullptr;
  const datasets::Array* akvl = datasets::find_member(*c.dataset, datasets::Member::AKVL);
  const int64_t u = *c.phase;
  if (akvl == nullptr || u < 1 || u > akvl->extent(1) || position < 1 || position > akvl->extent(2)) {
    message(kSeverityError, kAbsentText);
    *c.status = LP_STATUS_FAILED;
    return nullptr;
  }
  return akvl->at(u, position, 1);
}

// Writes r and the derivative row: y, x, E, s, then yin for the Murphree form, T, P, and zeros for
// the identifier, the data-set number and the phase index.
[[gnu::always_inline]] inline void write(const LocalCall& c, const RelationPoint& p, const LocalK& k, bool murphree) {
  if (stage::mode_wants_values(c.call_mode)) *c.r = stage::relation_residual(p);
  if (!stage::mode_wants_derivatives(c.call_mode)) return;
  const RelationSlopes d = stage::relation_slopes(p);
  int64_t column = 0;
  auto put = [&](double value) { c.derivs[column++ * c.leading_dim] = value; };
  put(d.d_dy);
  put(d.d_dx);
  put(d.d_dE);
  put(d.d_ds);
  if (murphree) put(d.d_dyin);
  put(d.d_dK * k.dK_dT);
  put(d.d_dK * k.dK_dP);
  for (int unread = 0; unread < 3; ++unread) put(0.0);
}

[[gnu::always_inline]] inline bool all_finite(std::initializer_list<const double*> values) {
  bool finite = true;
  for (const double* v : values) finite &= std::isfinite(*v);
  return finite;
}

// Everything before the relation itself; false when the call ends there.
[[gnu::always_inline]] inline bool prepared(const LocalCall& c, const double*& k, std::initializer_list<const double*> inputs) {
  k = coefficients(c);
  if (k == nullptr) return false;
  const bool wants_derivs = stage::mode_wants_derivatives(c.call_mode);
  if (!stage::mode_wants_values(c.call_mode) && !wants_derivs) return false;
  if (!all_finite(inputs)) {
    message(kSeverityError, "pyKx-F-An input value is not a finite number");
    *c.status = LP_STATUS_FAILED;
    return false;
  }
  if (wants_derivs && !stage::derivative_layout_ok("pyKx", c.derivs, c.leading_dim, 1)) {
    *c.status = LP_STATUS_FAILED;
    return false;
  }
  return true;
}

[[gnu::always_inline]] inline void SPYKXL(const double* y, const double* x, const double* E, const double* s, const double* T, const double* P,
            const char* component_id, const double* dataset, const int64_t* phase, double* r, int64_t* status,
            const int64_t* host_call_record, double* derivs, const int64_t* leading_dim, const int64_t* /*reserved13*/,
            const int64_t* call_mode, int64_t component_id_length) {
  const LocalCall c{component_id,     component_id_length, dataset, phase, r, status,
                    host_call_record, derivs,              *leading_dim, *call_mode};
  const double* k = nullptr;
  if (!prepared(c, k, {y, x, E, s, T, P})) return;
  const LocalK K = local_k(k, *T, *P);
  const RelationPoint p{K.K, *y, *x, *E, 1.0 + *s, 0.0};
  write(c, p, K, false);
}

[[gnu::always_inline]] inline void SPYKX_MURPHREEL(const double* y, const double* x, const double* E, const double* s, const double* yin,
                     const double* T, const double* P, const char* component_id, const double* dataset,
                     const int64_t* phase, double* r, int64_t* status, const int64_t* host_call_record,
                     double* derivs, const int64_t* leading_dim, const int64_t* /*reserved13*/, const int64_t* call_mode,
                     int64_t component_id_length) {
  const LocalCall c{component_id,     component_id_length, dataset, phase, r, status,
                    host_call_record, derivs,              *leading_dim, *call_mode};
  const double* k = nullptr;
  if (!prepared(c, k, {y, x, E, s, yin, T, P})) return;
  const LocalK K = local_k(k, *T, *P);
  const double a = 1.0 + *s;
  // The effective factor I of y = I·a·K·x. While it is not clamped the relation is the Murphree
  // one itself, with its own derivatives; clamped (no vapour from the liquid worth speaking of,
  // or an entering-vapour term that would make I negative) the relation is the plain one with
  // E = I, and its yin column carries the slope (I - 1) that pulls the solver back.
  double I = 1.0;
  bool clamped = true;
  if (*x * K.K > kNegligibleVapour) {
    const double J = (1.0 - *E) * *yin / (a * K.K * *x) + *E;
    I = std::max(0.0, J);
    clamped = !(J >= 0.0);
  }
  const RelationPoint p = clamped ? RelationPoint{K.K, *y, *x, I, a, 0.0} : RelationPoint{K.K, *y, *x, *E, a, *yin};
  write(c, p, K, true);
}

}  // namespace
}  // namespace lp

namespace {
using namespace lp::entry;
using lp::FpRegisters;
}  // namespace

// The relations run the module's own arithmetic and, on a component's first call, the platform's
// lookup, which keeps the x87 flags itself (stage/component_positions.cpp): their guards keep the
// SSE flags only.
// y, x, E, s, T, P, component id, data set, phase index -> r
LP_ENTRY_POINT_KEEPING(SPYKXL, lp::SPYKXL, FpRegisters::sse_only, Real, Real, Real, Real, Real, Real, Text<40>, Real,
                       IntegerIn, RealOut, EvaluationItems)
// y, x, E, s, yin, T, P, component id, data set, phase index -> r
LP_ENTRY_POINT_KEEPING(SPYKX_MURPHREEL, lp::SPYKX_MURPHREEL, FpRegisters::sse_only, Real, Real, Real, Real, Real,
                       Real, Real, Text<40>, Real, IntegerIn, RealOut, EvaluationItems)
