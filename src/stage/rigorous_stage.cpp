#include "stage/rigorous_stage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "hostlink/messages.h"
#include "localprops/host_abi.h"
#include "stage/call_mode.h"
#include "stage/phase_option.h"
#include "stage/relation.h"
#include "stage/scratch.h"
#include "thermoplatform/platform.h"

namespace lp {
namespace {

using stage::RelationPoint;

constexpr double kEmptyComposition = 1e-15;  // at or below this sum a composition counts as empty
constexpr int64_t kAllDerivatives = 4;       // request code of TK_KValuesWithDerivs
// Far beyond any stage, and small enough that no scratch size overflows.
constexpr int64_t kMaxComponents = int64_t{1} << 24;

constexpr char kSpykxAllocationFailure[] = "Allocation failure in spykxD, system error code = %d";
constexpr char kMurphreeDAllocationFailure[] = "Allocation failure in spykx_murphreedD, error code=%d";

enum class KValueSource { plain, with_derivatives, free_water };

// Everything one rigorous stage call needs; the six procedures differ only in these fields.
struct StageCall {
  const char* procedure;
  const char* allocation_failure;
  KValueSource source;
  const double* y;
  int64_t ny;
  const double* x;
  int64_t nx;
  const double* E;
  int64_t ne;
  const double* s;    // nullptr: no correction factor (a = 1)
  const double* yin;  // nullptr: the plain relation
  int64_t nyin;
  const double* T;
  const double* P;
  const char* phase_option;  // nullptr: no phase option
  int64_t phase_option_length;
  double* r;
  const int64_t* output_sizes;
  int64_t* status;
  const int64_t* host_call_record;
  double* derivs;
  int64_t leading_dim;
  int64_t call_mode;  // the procedures without derivatives always compute values (mode 0)
};

RelationPoint point_of(const StageCall& c, int64_t i, double K) {
  return {K,
          c.y[i],
          c.x[i],
          i < c.ne ? c.E[i] : 1.0,
          c.s != nullptr ? 1.0 + *c.s : 1.0,
          c.yin != nullptr && i < c.nyin ? c.yin[i] : 0.0};
}

void fail(const StageCall& c, const char* what, const int64_t* v1 = nullptr, const int64_t* v2 = nullptr,
          const int64_t* v3 = nullptr, const int64_t* v4 = nullptr, const int64_t* v5 = nullptr) {
  char text[200];
  std::snprintf(text, sizeof text, "%s-F-%s", c.procedure, what);
  message(kSeverityError, text, v1, v2, v3, v4, v5);
  *c.status = LP_STATUS_FAILED;
}

// y, x and r have one entry per component (the first output-size entry); the E and yin blocks
// may be shorter or longer.
bool sizes_ok(const StageCall& c) {
  const int64_t n = c.output_sizes[0];
  const int64_t nyin = c.yin != nullptr ? c.nyin : 0;
  auto fits = [](int64_t size) { return size >= 0 && size <= kMaxComponents; };
  if (n < 1 || !fits(n) || c.ny != n || c.nx != n || !fits(c.ne) || !fits(nyin)) {
    fail(c, "Sizes y %I64d, x %I64d, E %I64d, yin %I64d, residuals %I64d do not fit one entry per component",
         &c.ny, &c.nx, &c.ne, &nyin, &n);
    return false;
  }
  return true;
}

bool finite(const double* v, int64_t count) {
  for (int64_t i = 0; i < count; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

bool inputs_finite(const StageCall& c) {
  const bool ok = finite(c.y, c.ny) && finite(c.x, c.nx) && finite(c.E, c.ne) && (c.s == nullptr || finite(c.s, 1)) &&
                  (c.yin == nullptr || finite(c.yin, c.nyin)) && finite(c.T, 1) && finite(c.P, 1);
  if (!ok) fail(c, "An input value is not a finite number");
  return ok;
}

// The composition handed to the platform: the host's own, or uniform when it is empty.
void scratch_composition(const double* source, int64_t count, double* target) {
  double sum = 0.0;
  for (int64_t i = 0; i < count; ++i) sum += source[i];
  for (int64_t i = 0; i < count; ++i) target[i] = sum > kEmptyComposition ? source[i] : 1.0 / static_cast<double>(count);
}

// Host position (0-based) of water from the kernel settings header and the component map, or -1.
int64_t water_position(int64_t settings_offset, int64_t map_offset, int64_t n) {
  const int64_t context_count = *HS_Int(settings_offset);
  const int64_t kernel_number = *HS_Int(settings_offset + TK_SETTINGS_WATER);
  if (kernel_number < 1 || kernel_number > context_count) return -1;
  const int64_t host_position = *HS_Int(map_offset + kernel_number - 1);
  return host_position >= 1 && host_position <= n ? host_position - 1 : -1;
}

// Row i of the derivative array. Columns: y, x, E, s, yin (Murphree only), T, P. D holds the
// K-value derivatives: ny rows, columns T, P, x_1..x_nx, y_1..y_ny.
void write_derivative_row(const StageCall& c, int64_t i, const stage::RelationSlopes& d, const double* D) {
  const int64_t ld = c.leading_dim;
  auto D_at = [&](int64_t column) { return D[column * c.ny + i]; };
  double* row = c.derivs + i;
  int64_t column = 0;
  for (int64_t j = 0; j < c.ny; ++j, ++column) row[column * ld] = d.d_dK * D_at(2 + c.nx + j) + (i == j ? d.d_dy : 0.0);
  for (int64_t j = 0; j < c.nx; ++j, ++column) row[column * ld] = d.d_dK * D_at(2 + j) + (i == j ? d.d_dx : 0.0);
  for (int64_t j = 0; j < c.ne; ++j, ++column) row[column * ld] = i == j ? d.d_dE : 0.0;
  row[column++ * ld] = d.d_ds;
  if (c.yin != nullptr) {
    for (int64_t j = 0; j < c.nyin; ++j, ++column) row[column * ld] = i == j ? d.d_dyin : 0.0;
  }
  row[column++ * ld] = d.d_dK * D_at(0);
  row[column * ld] = d.d_dK * D_at(1);
}

void run_stage(const StageCall& c) {
  const bool wants_values = stage::mode_wants_values(c.call_mode);
  const bool wants_derivs = c.source == KValueSource::with_derivatives && stage::mode_wants_derivatives(c.call_mode);
  if (!sizes_ok(c) || !inputs_finite(c)) return;
  const int64_t n = c.output_sizes[0];
  if (wants_derivs && !stage::derivative_layout_ok(c.procedure, c.derivs, c.leading_dim, n)) {
    *c.status = LP_STATUS_FAILED;
    return;
  }

  // The K-values go to scratch of their own, never into the host's residuals: a refused K-value
  // call then leaves the host's outputs as they were.
  // (ys and K share one block, so this costs no allocation of its own.)
  stage::ScratchReals scratch;
  double* xs = scratch.take(c.nx);
  double* ys = xs != nullptr ? scratch.take(c.ny + n) : nullptr;
  double* K = ys != nullptr ? ys + c.ny : nullptr;
  double* D = nullptr;
  const int64_t d_columns = c.nx + c.ny + 2;
  bool allocated = K != nullptr;
  if (allocated && c.source == KValueSource::with_derivatives) {
    D = scratch.take(c.ny * d_columns);
    allocated = D != nullptr;
  }
  if (!allocated) {
    const int32_t code = scratch.error_code();
    message(kSeverityError, c.allocation_failure, &code);
    *c.status = LP_STATUS_FAILED;
    return;
  }
  // What the platform leaves unwritten after a failure shows as NaN, not as stale memory.
  if (D != nullptr) {
    std::fill(K, K + n, std::numeric_limits<double>::quiet_NaN());
    std::fill(D, D + c.ny * d_columns, std::numeric_limits<double>::quiet_NaN());
  }
  scratch_composition(c.x, c.nx, xs);
  scratch_composition(c.y, c.ny, ys);

  int64_t o[6] = {};
  TK_SetupCall(c.host_call_record, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5], c.status);
  const int64_t settings_offset = o[0], map_offset = o[2], option_record_offset = o[5];
  if (settings_offset < 1) return;  // the platform has reported the unknown context (status 4)

  int64_t water = -1;
  if (c.source == KValueSource::free_water) {
    water = water_position(settings_offset, map_offset, n);
    if (water < 0) {
      fail(c, "No water among the components for the free-water K-value");
      return;
    }
  }

  {
    // The K-value calls report on a status of their own, so that a refusal shows whatever the
    // host's status was; a warning reaches the host's status as before.
    int64_t k_status = LP_STATUS_OK;
    const stage::ThreePhaseSelection phases(c.phase_option, c.phase_option_length, option_record_offset);
    if (c.source == KValueSource::with_derivatives) {
      TK_KValuesWithDerivs(c.T, c.P, xs, &c.nx, ys, &c.ny, K, c.output_sizes, &k_status, c.host_call_record, D,
                           &c.ny, &d_columns, &kAllDerivatives);
    } else {
      TK_KValues(c.T, c.P, xs, &c.nx, ys, &c.ny, K, c.output_sizes, &k_status, c.host_call_record);
    }
    if (c.source == KValueSource::free_water && k_status != LP_STATUS_FAILED) {
      double unused_slope = 0.0;
      TK_KValuesWater(c.T, c.P, xs, &c.nx, ys, &c.ny, &K[water], &unused_slope, &k_status, c.host_call_record);
    }
    if (k_status != LP_STATUS_OK) *c.status = k_status;
    if (k_status == LP_STATUS_FAILED) return;  // the platform has said why; outputs and derivatives stay the host's
  }

  for (int64_t i = 0; i < n; ++i) {
    const RelationPoint p = point_of(c, i, K[i]);
    if (wants_derivs) write_derivative_row(c, i, stage::relation_slopes(p), D);
    if (wants_values) c.r[i] = stage::relation_residual(p);
  }
}

constexpr int64_t kValuesOnly = 0;

}  // namespace

void SPYKX(const double* y, const int64_t* ny, const double* x, const int64_t* nx, const double* E,
           const int64_t* ne, const double* s, const double* T, const double* P, const char* phase_option,
           double* r, const int64_t* output_sizes, int64_t* status, const int64_t* host_call_record,
           int64_t phase_option_length) {
  run_stage({"SPYKX", kSpykxAllocationFailure, KValueSource::plain, y, *ny, x, *nx, E, *ne, s, nullptr, 0, T, P,
             phase_option, phase_option_length, r, output_sizes, status, host_call_record, nullptr, 0, kValuesOnly});
}

void SPYKXD(const double* y, const int64_t* ny, const double* x, const int64_t* nx, const double* E,
            const int64_t* ne, const double* s, const double* T, const double* P, const char* phase_option,
            double* r, const int64_t* output_sizes, int64_t* status, const int64_t* host_call_record,
            double* derivs, const int64_t* leading_dim, const int64_t* /*reserved13*/, const int64_t* call_mode,
            int64_t phase_option_length) {
  run_stage({"SPYKXD", kSpykxAllocationFailure, KValueSource::with_derivatives, y, *ny, x, *nx, E, *ne, s, nullptr,
             0, T, P, phase_option, phase_option_length, r, output_sizes, status, host_call_record, derivs,
             *leading_dim, *call_mode});
}

void SPYKXW(const double* y, const int64_t* ny, const double* x, const int64_t* nx, const double* E,
            const int64_t* ne, const double* T, const double* P, double* r, const int64_t* output_sizes,
            int64_t* status, const int64_t* host_call_record) {
  run_stage({"SPYKXW", kSpykxAllocationFailure, KValueSource::free_water, y, *ny, x, *nx, E, *ne, nullptr, nullptr,
             0, T, P, nullptr, 0, r, output_sizes, status, host_call_record, nullptr, 0, kValuesOnly});
}

void SPYKX_MURPHREE(const double* y, const int64_t* ny, const double* x, const int64_t* nx, const double* E,
                    const int64_t* ne, const double* s, const double* yin, const int64_t* nyin, const double* T,
                    const double* P, const char* phase_option, double* r, const int64_t* output_sizes,
                    int64_t* status, const int64_t* host_call_record, int64_t phase_option_length) {
  run_stage({"SPYKX_MURPHREE", kSpykxAllocationFailure, KValueSource::plain, y, *ny, x, *nx, E, *ne, s, yin, *nyin,
             T, P, phase_option, phase_option_length, r, output_sizes, status, host_call_record, nullptr, 0,
             kValuesOnly});
}

void SPYKX_MURPHREED(const double* y, const int64_t* ny, const double* x, const int64_t* nx, const double* E,
                     const int64_t* ne, const double* s, const double* yin, const int64_t* nyin, const double* T,
                     const double* P, const char* phase_option, double* r, const int64_t* output_sizes,
                     int64_t* status, const int64_t* host_call_record, double* derivs,
                     const int64_t* leading_dim, const int64_t* /*reserved13*/, const int64_t* call_mode,
                     int64_t phase_option_length) {
  run_stage({"SPYKX_MURPHREED", kMurphreeDAllocationFailure, KValueSource::with_derivatives, y, *ny, x, *nx, E, *ne,
             s, yin, *nyin, T, P, phase_option, phase_option_length, r, output_sizes, status, host_call_record,
             derivs, *leading_dim, *call_mode});
}

void SPYKX_MURPHREEW(const double* y, const int64_t* ny, const double* x, const int64_t* nx, const double* E,
                     const int64_t* ne, const double* yin, const int64_t* nyin, const double* T, const double* P,
                     double* r, const int64_t* output_sizes, int64_t* status, const int64_t* host_call_record) {
  run_stage({"SPYKX_MURPHREEW", kSpykxAllocationFailure, KValueSource::free_water, y, *ny, x, *nx, E, *ne, nullptr,
             yin, *nyin, T, P, nullptr, 0, r, output_sizes, status, host_call_record, nullptr, 0, kValuesOnly});
}

}  // namespace lp
