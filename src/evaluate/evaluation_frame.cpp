/*
 * Reports the refusals that stop an evaluation before it writes any result, and computes the one
 * model shared here, a straight line in temperature. The refusals returning a pointer give
 * nullptr, which open hands on as its own result.
 */
#include "evaluate/evaluation_frame.h"

#include <cstdio>

#include "hostlink/messages.h"
#include "hostlink/options.h"
#include "localprops/host_abi.h"

namespace lp::evaluate {
const datasets::Array* refuse_absent_member(const Need& need, int64_t* status) {
  message(kSeverityError, need.absent_text);
  *status = LP_STATUS_FAILED;
  return nullptr;
}

// Only on the failure path: the text is formatted here, not on every call.
const datasets::Array* refuse_derivative_array(const Need& need, int64_t leading_dim, int64_t rows, int64_t* status) {
  // The fixed words take 65 characters and the two numbers at most 20 each, leaving 86 for the
  // procedure name; snprintf truncates anything longer.
  char text[192];
  std::snprintf(text, sizeof text, "%s-F-derivative array missing or its leading dimension %lld below %lld rows",
                need.procedure, static_cast<long long>(leading_dim), static_cast<long long>(rows));
  message(kSeverityError, text);
  *status = LP_STATUS_FAILED;
  return nullptr;
}

void refuse_non_finite(const Need& need, int64_t* status) {
  char text[96];
  std::snprintf(text, sizeof text, "%s-F-An input value is not a finite number", need.procedure);
  message(kSeverityError, text);
  *status = LP_STATUS_FAILED;
}

bool composition_finite(double S, const double* z, int64_t n) {
  // Infinities and NaNs cannot cancel in a sum (inf - inf is NaN), so a finite S clears every
  // element without a scan.
  if (std::isfinite(S)) return true;
  // Finite elements can still overflow the sum, as 1e308 + 1e308 does; that composition is
  // accepted.
  for (int64_t i = 0; i < n; ++i)
    if (!std::isfinite(z[i])) return false;
  return true;
}

void linear_in_temperature(const Need& need, double T, double dataset, double* y, int64_t* status, double* derivs,
                           int64_t leading_dim, int64_t mode) {
  const Mode m(mode);
  const datasets::Array* member = open(need, dataset, {}, m, 1, derivs, leading_dim, status);
  // A non-finite T passes when the mode computes nothing; both branches below are then skipped.
  if (!member || !state_finite(need, m, T, 0.0, status)) return;
  const double* a = member->data();
  // With a = {10, 2} and T = 25, y is 60 and the slope 2.
  if (m.values) *y = a[0] + a[1] * T;
  if (m.derivatives) {
    const Jacobian J{derivs, leading_dim};
    J(1, 1) = a[1];
    J(1, 2) = 0.0;
  }
}

}  // namespace lp::evaluate
