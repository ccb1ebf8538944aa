#include "stage/phase_fraction.h"

#include <cmath>

#include "hostlink/messages.h"
#include "hostlink/options.h"
#include "localprops/host_abi.h"
#include "stage/call_mode.h"

namespace lp {
namespace {

constexpr double kMarker = 999.0;
constexpr double kSmall = 1e-13;        // below this a variable counts as collapsed
constexpr double kFallingSlope = -1e-4;  // artificial slope for the variable that has been falling
constexpr double kFallbackSlope = -1e-13;
constexpr double kCounterCycle = 6.0;

struct Slopes {
  double d_da;
  double d_db;
};

// Both variables collapsed: the true slopes (-b, -a) vanish, so give the one that has been
// falling, latest history pair first, a small slope; if neither fell, a tiny one to both.
Slopes collapsed_slopes(double a, double b, double* w) {
  const bool a_fell = a < w[kPfLatestA] - kSmall;
  const bool b_fell = !a_fell && b < w[kPfLatestB] - kSmall;
  const bool a_fell_earlier = !a_fell && !b_fell && a < w[kPfEarlierA] - kSmall;
  const bool b_fell_earlier = !a_fell && !b_fell && !a_fell_earlier && b < w[kPfEarlierB] - kSmall;
  if (a_fell || b_fell || a_fell_earlier || b_fell_earlier) {
    w[kPfCounter] = std::fmod(w[kPfCounter], kCounterCycle);
    if (a_fell || a_fell_earlier) return {kFallingSlope, 0.0};
    return {0.0, kFallingSlope};
  }
  w[kPfCounter] += 1.0;
  return {kFallbackSlope, kFallbackSlope};
}

}  // namespace

void SPPHASEF(const double* a, const double* b, double* r, int64_t* status, const int64_t* /*host_call_record*/,
              double* w, const int64_t* /*reserved10*/, double* derivs, const int64_t* leading_dim,
              const int64_t* /*reserved13*/, const int64_t* call_mode) {
  const bool wants_derivs = stage::mode_wants_derivatives(*call_mode);
  if (w == nullptr) {
    message(kSeverityError, "SPPHASEF-F-No work array passed by the host");
    *status = LP_STATUS_FAILED;
    return;
  }
  // A value that is not a number would go into the history and hide a falling variable from the
  // evaluations that follow. The values are read by a call that computes something and by the
  // seeding of a fresh array, whatever the call mode; a call that does neither does not read them.
  const bool fresh = std::fabs(w[kPfMarker] - kMarker) > 1.0;
  if ((fresh || wants_derivs || stage::mode_wants_values(*call_mode)) && !(std::isfinite(*a) && std::isfinite(*b))) {
    message(kSeverityError, "SPPHASEF-F-An input value is not a finite number");
    *status = LP_STATUS_FAILED;
    return;
  }
  if (wants_derivs && !stage::derivative_layout_ok("SPPHASEF", derivs, *leading_dim, 1)) {
    *status = LP_STATUS_FAILED;
    return;
  }
  const double t = option_real(LP_OPTION_TIME);
  const double elapsed = t - w[kPfTime];
  if (fresh) {
    w[kPfLatestA] = w[kPfEarlierA] = *a;
    w[kPfLatestB] = w[kPfEarlierB] = *b;
    w[kPfMarker] = kMarker;
  }
  w[kPfTime] = t;
  if (elapsed > kSmall) w[kPfCounter] = 0.0;

  if (stage::mode_wants_values(*call_mode)) *r = 1.0 - *a * *b;
  if (wants_derivs) {
    const Slopes s = (*a >= kSmall || *b >= kSmall) ? Slopes{-*b, -*a} : collapsed_slopes(*a, *b, w);
    derivs[0] = s.d_da;
    derivs[*leading_dim] = s.d_db;
    w[kPfEarlierA] = w[kPfLatestA];
    w[kPfEarlierB] = w[kPfLatestB];
    w[kPfLatestA] = *a;
    w[kPfLatestB] = *b;
  }
  *status = LP_STATUS_OK;
}

}  // namespace lp
