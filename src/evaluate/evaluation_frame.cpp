#include "evaluate/evaluation_frame.h"

#include <cstdio>

#include "hostlink/messages.h"
#include "hostlink/options.h"

namespace lp::evaluate {
namespace {

// The member has its layout's shape and holds the phase and components the call reads.
bool reaches(const datasets::Array& a, datasets::Member member, Reach reach) {
  const datasets::MemberLayout& shape = datasets::layout(member);
  if (a.rank() != shape.rank || a.extent(shape.rank) < shape.coefficients) return false;
  if (shape.phase_dim && (reach.phase < 1 || reach.phase > a.extent(shape.phase_dim))) return false;
  if (shape.component_dim && reach.components > a.extent(shape.component_dim)) return false;
  return true;
}

// Only on the failure path: the text is formatted here, not on every call.
void report_bad_derivative_array(const char* procedure, int64_t leading_dim, int64_t rows) {
  char text[192];
  std::snprintf(text, sizeof text, "%s-F-derivative array missing or its leading dimension %lld below %lld rows",
                procedure, static_cast<long long>(leading_dim), static_cast<long long>(rows));
  message(kSeverityError, text);
}

}  // namespace

const datasets::Array* open(const Need& need, double dataset, Reach reach, const Mode& mode, int64_t rows,
                            const double* derivs, int64_t leading_dim, int64_t* status) {
  if (!prerequisites_ok()) {
    *status = 4;
    return nullptr;
  }
  const datasets::Array* a = datasets::find_member(dataset, need.member);
  if (!a || !reaches(*a, need.member, reach)) {
    message(kSeverityError, need.absent_text);
    *status = 4;
    return nullptr;
  }
  if (mode.derivatives && rows > 0 && (!derivs || leading_dim < rows)) {
    report_bad_derivative_array(need.procedure, leading_dim, rows);
    *status = 4;
    return nullptr;
  }
  return a;
}

void refuse_non_finite(const Need& need, int64_t* status) {
  char text[96];
  std::snprintf(text, sizeof text, "%s-F-An input value is not a finite number", need.procedure);
  message(kSeverityError, text);
  *status = 4;
}

bool composition_finite(double S, const double* z, int64_t n) {
  if (std::isfinite(S)) return true;
  for (int64_t i = 0; i < n; ++i)
    if (!std::isfinite(z[i])) return false;
  return true;
}

void linear_in_temperature(const Need& need, double T, double dataset, double* y, int64_t* status, double* derivs,
                           int64_t leading_dim, int64_t mode) {
  const Mode m(mode);
  const datasets::Array* member = open(need, dataset, {}, m, 1, derivs, leading_dim, status);
  if (!member || !state_finite(need, m, T, 0.0, status)) return;
  const double* a = member->data();
  if (m.values) *y = a[0] + a[1] * T;
  if (m.derivatives) {
    const Jacobian J{derivs, leading_dim};
    J(1, 1) = a[1];
    J(1, 2) = 0.0;
  }
}

}  // namespace lp::evaluate
