// The frame every evaluation procedure runs in: the prerequisite check, the data-set member it
// needs (with its phase index and component count checked), the call mode, and the derivative
// matrix it writes.
#pragma once

#include <cmath>
#include <cstdint>

#include "hostlink/options.h"
#include "localprops/host_abi.h"
#include "procif/call_mode.h"
#include "procif/dataset_store.h"
#include "procif/unit_conversions.h"

namespace lp::evaluate {

// What an evaluation procedure reads and what it prints when that is missing.
struct Need {
  const char* procedure;  // host name, as in "pKValues"
  datasets::Member member;
  const char* absent_text;  // printed at severity -1, exactly as it stands
};

// Which parts of the member a call uses: the liquid phase index (for members with a phase
// dimension) and how many components (for members with a component dimension).
struct Reach {
  int64_t phase = 1;
  int64_t components = 0;
};

// The call mode (position 14).
using Mode = CallMode;

// Column-major derivative matrix with 1-based rows and columns.
struct Jacobian {
  double* d;
  int64_t ld;
  double& operator()(int64_t row, int64_t col) const { return d[(col - 1) * ld + (row - 1)]; }
  // Sets columns first..last of a row to 0.
  void zero(int64_t row, int64_t first, int64_t last) const {
    for (int64_t c = first; c <= last; ++c) (*this)(row, c) = 0.0;
  }
};

// The member has its layout's shape and holds the phase and components the call reads.
inline bool reaches(const datasets::Array& a, datasets::Member member, Reach reach) {
  const datasets::MemberLayout& shape = datasets::layout(member);
  if (a.rank() != shape.rank || a.extent(shape.rank) < shape.coefficients) return false;
  if (shape.phase_dim && (reach.phase < 1 || reach.phase > a.extent(shape.phase_dim))) return false;
  if (shape.component_dim && reach.components > a.extent(shape.component_dim)) return false;
  return true;
}

// The refusals of open below, out of line (only failures reach them): the absent-member text, or
// "<procedure>-F-derivative array missing or its leading dimension <ld> below <rows> rows"; both
// at severity -1 with status 4. They return nullptr.
const datasets::Array* refuse_absent_member(const Need& need, int64_t* status);
const datasets::Array* refuse_derivative_array(const Need& need, int64_t leading_dim, int64_t rows, int64_t* status);

// What every evaluation call checks before it computes. Returns the member, or nullptr after
// setting *status to 4 (and printing why, unless the prerequisite check already did): the check
// failed, the data set or member is absent or not shaped as its layout says, the phase index lies
// outside the member, the component count exceeds the member's, or derivatives are due (rows of
// them) and the derivative array is null or its leading dimension below rows. Inline: it runs
// first in every evaluation call, and its checks cost less than a call.
inline const datasets::Array* open(const Need& need, double dataset, Reach reach, const Mode& mode, int64_t rows,
                                   const double* derivs, int64_t leading_dim, int64_t* status) {
  if (!prerequisites_ok()) {
    *status = LP_STATUS_FAILED;
    return nullptr;
  }
  const datasets::Array* a = datasets::find_member(dataset, need.member);
  if (!a || !reaches(*a, need.member, reach)) return refuse_absent_member(need, status);
  if (mode.derivatives && rows > 0 && (!derivs || leading_dim < rows))
    return refuse_derivative_array(need, leading_dim, rows, status);
  return a;
}

// A state value or composition element the host gave is not a finite number: "<procedure>-F-An
// input value is not a finite number" at severity -1 and status 4, as the stage procedures give
// it. Only on that path; the checks below cost a comparison or two on the others.
void refuse_non_finite(const Need& need, int64_t* status);

// A call that computes something (call mode 0, 3 or 4) needs finite T and P (a procedure without P
// passes 0); false after the refusal. A call that computes nothing does not read them.
inline bool state_finite(const Need& need, const Mode& mode, double T, double P, int64_t* status) {
  if (!(mode.values || mode.derivatives) || (std::isfinite(T) && std::isfinite(P))) return true;
  refuse_non_finite(need, status);
  return false;
}

// The sum S of a composition is finite unless an element is not (or the sum overflows, which the
// rescan tells apart): the one pass that sums the composition checks it.
bool composition_finite(double S, const double* z, int64_t n);

// The scalar models linear in T (host units): y = a(1) + a(2)·T from a member of two
// coefficients; derivative row 1: dy/dT = a(2), column 2 (data-set number) 0.
void linear_in_temperature(const Need& need, double T, double dataset, double* y, int64_t* status, double* derivs,
                           int64_t leading_dim, int64_t mode);

// The common quantities of the temperature- and pressure-dependent models.
inline double absolute_temperature_K(double T_C) { return T_C + units::kCelsiusOffset_K; }
inline double floored_pressure_bar(double P_bar) {
  return P_bar < units::kPressureFloor_bar ? units::kPressureFloor_bar : P_bar;
}
// A vector size as a count: a negative size counts as an empty vector.
inline int64_t count_of(int64_t n) { return n > 0 ? n : 0; }

}  // namespace lp::evaluate
