/*
 * Carries a parameter call from its entry checks to the stored data set. The entry step settles
 * releases, a missing state vector and the first-call marker, then sizes are checked and
 * compositions put in kernel order as input for SALPAR. The fitted blocks travel in a Params
 * object and reach the stored arrays through their BlockLayout, which is turned into array indices
 * here. On a normal call the set is opened and its shape checked first, then the old values are
 * compared with the new ones, and only then overwritten. Refusals found here are reported to the
 * host and set status 4.
 */
#include "params/lifecycle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "hostlink/messages.h"
#include "hostlink/options.h"
#include "localprops/host_abi.h"

namespace lp::params {

using namespace rigorous;

namespace {

// The nearest integer to w is 999 (halves rounded up); false for NaN and infinities.
bool holds_first_call_marker(double w) { return w >= kFirstCallMarker - 0.5 && w < kFirstCallMarker + 0.5; }

void report(int32_t severity, const std::string& text, const int64_t* v1 = nullptr, const int64_t* v2 = nullptr) {
  message(severity, text.c_str(), v1, v2);
}

}  // namespace

CallStart begin_call(const ProcedureInfo& procedure, int64_t icall, double* state, int64_t* status) {
  // Done before the release branch, so a release by such a procedure also returns with status OK.
  if (procedure.status_one_on_entry) *status = LP_STATUS_OK;
  CallStart start;
  if (icall == LP_ICALL_RELEASE) {
    datasets::release_all();
    start.ended = true;
    return start;
  }
  // Tested after the release, which uses no state and may therefore come without a vector.
  if (state == nullptr) {
    report(kSeverityError, std::string(procedure.name) + "-F-No procedure state vector passed by the host");
    *status = LP_STATUS_FAILED;
    start.ended = true;
    return start;
  }
  if (procedure.first_call_marker) {
    // The flag tells what the word held on entry, whatever ICALL is. A word of 998.6 counts as the
    // marker, 999.5 does not.
    start.first_call = holds_first_call_marker(state[0]);
    if (icall == LP_ICALL_PRECALL) state[0] = kFirstCallMarker;
  }
  return start;
}

bool sizes_match(const ProcedureInfo& procedure, const PlatformCall& setup, std::initializer_list<int64_t> sizes,
                 int64_t* status) {
  int64_t context = setup.context_size();
  // The first mismatch ends the check, so at most one message is given; an empty list passes.
  for (int64_t size : sizes)
    if (size != context) {
      report(kSeverityError,
             std::string(procedure.name) +
                 "-F-Vector length %I64d does not match the property context (%I64d components).\\n",
             &size, &context);
      *status = LP_STATUS_FAILED;
      return false;
    }
  return true;
}

bool fractions_in_kernel_order(const PlatformCall& setup, const double* amounts, int64_t n, Work host_word,
                               Work kernel_word, int64_t* status) {
  TK_FlowsToFractions(&n, amounts, work_vector(host_word), status);
  // The kernel-order vector has not been written at this point, so the caller must stop and not
  // fit with what it holds.
  if (*status == LP_STATUS_FAILED) return false;
  setup.to_kernel_order(n, work_vector(host_word), work_vector(kernel_word));
  return true;
}

SalparInput salpar_input(const PlatformCall& setup, int64_t n, RequestFlags flags, double T_K, double P_Pa) {
  SalparInput in;
  in.T_K = T_K;
  in.P_Pa = P_Pa;
  in.n = n;
  in.flags = flags;
  in.components = setup.components;
  // The compositions are given as offsets into the work vectors, not as values, so those vectors
  // must hold the kernel-order fractions by the time SALPAR runs.
  in.x1 = work_offset(Work::kLiquid1);
  in.x2 = work_offset(Work::kLiquid2);
  in.y = work_offset(Work::kVapour);
  in.options = setup.options;
  in.context_number = setup.context_number();
  return in;
}

double sum_of(const double* v, int64_t n) {
  double s = 0.0;
  for (int64_t i = 0; i < n; ++i) s += v[i];
  return s;
}

// ---- The data set ----------------------------------------------------------------------------

namespace {

// Indices of element (i, k) of a block in its member, and the extents the block needs.
struct Placement {
  // Dimensions beyond the member's rank keep index 1, so element() can pass three indices whatever
  // the rank.
  int64_t index[3] = {1, 1, 1};
};

Placement place(const BlockLayout& L, int64_t i, int64_t k) {
  const datasets::MemberLayout& m = datasets::layout(L.member);
  Placement at;
  // Each dimension takes the phase, the component or, failing both, the column. For rank 3 with
  // phase_dim 1 and component_dim 2, element (5, 2) of a phase 2 block lands at (2, 5, 2).
  for (int d = 1; d <= m.rank; ++d)
    at.index[d - 1] = d == m.phase_dim ? L.phase : d == m.component_dim ? i : k;
  return at;
}

// Makes the block's member present in the call's shape, every element 0.
int64_t allocate_for(datasets::Record& set, const BlockLayout& L, int64_t n) {
  // Sized by the number of phases, not by this block's own phase, so that blocks for different
  // liquids can share one member.
  return datasets::allocate(set, L.member, datasets::shape_of(L.member, L.phases, n, L.columns));
}

// The member holds every element of the block.
bool holds(const datasets::Array& a, const BlockLayout& L, int64_t n) {
  const datasets::MemberLayout& m = datasets::layout(L.member);
  if (!a.present() || a.rank() != m.rank) return false;
  // The last element has the largest index in every dimension, so testing it alone covers the
  // block. Larger extents than needed pass; a block that is not per component has a single row.
  const Placement last = place(L, L.per_component ? n : 1, L.columns);
  for (int d = 1; d <= m.rank; ++d)
    if (a.extent(d) < last.index[d - 1]) return false;
  return true;
}

double& element(datasets::Record& set, const BlockLayout& L, int64_t i, int64_t k) {
  const Placement at = place(L, i, k);
  return set.member(L.member)(at.index[0], at.index[1], at.index[2]);
}

// Column k of a block where the member holds it: element i is first[(i - 1) * stride].
struct MemberColumn {
  double* first;
  int64_t stride;
  double& operator[](int64_t i) const { return first[(i - 1) * stride]; }
};

// The whole block where the member holds it, found once for all its columns: element (i, k) is
// first[(i - 1) * row_stride + (k - 1) * column_stride].
struct MemberBlock {
  double* first;
  int64_t row_stride;
  int64_t column_stride;
  MemberColumn column(int64_t k) const { return {first + (k - 1) * column_stride, row_stride}; }
};

// Strides are measured as the distance between neighbouring elements, so no storage order is
// assumed, only even spacing. If components lie 2 doubles apart, row_stride is 2 and component 4
// is at first + 6.
MemberBlock member_block(datasets::Record& set, const BlockLayout& L, int64_t rows) {
  if (rows < 1 || L.columns < 1) return {nullptr, 0, 0};  // nothing to reach
  double* first = &element(set, L, 1, 1);
  // A second row or column is addressed only where the block has one; otherwise the stride is 0
  // and is only ever multiplied by 0.
  return {first, rows > 1 ? &element(set, L, 2, 1) - first : 0, L.columns > 1 ? &element(set, L, 1, 2) - first : 0};
}

void allocation_failure(const ProcedureInfo& procedure, int64_t code, int64_t* status) {
  if (procedure.allocation_failure_text)
    report(kSeverityError, procedure.allocation_failure_text, &code);
  else
    report(kSeverityError, std::string("Allocation  failure: ") + procedure.name + ". System Error Code = %d.", &code);
  *status = LP_STATUS_FAILED;
}

}  // namespace

datasets::Record* open_data_set(const ProcedureInfo& procedure, int64_t icall, double* state, double* dataset_out,
                                int64_t* status, const Params& p) {
  double& word = state[procedure.dataset_word];
  if (icall == LP_ICALL_PRECALL) {
    double number = 0.0;
    int64_t code = 0;
    datasets::new_data_set(&number, &code);
    if (code != 0) {
      allocation_failure(procedure, code, status);
      return nullptr;
    }
    datasets::Record* set = datasets::record(datasets::record_number(number));
    for (std::size_t b = 0; b < p.blocks(); ++b) {
      const BlockLayout& L = p.layout(b);
      if (set->member(L.member).present()) continue;  // a member shared by two blocks
      if (code = allocate_for(*set, L, p.n()); code != 0) {
        allocation_failure(procedure, code, status);
        return nullptr;
      }
    }
    // Only a data set made whole is named to the host: a refused call writes no output.
    word = number;
    *dataset_out = word;
    return set;
  }

  datasets::Record* set = datasets::record(datasets::record_number(word));
  if (!set) {
    report(kSeverityError, std::string(procedure.name) + " not precalled");
    *status = LP_STATUS_FAILED;
    return nullptr;
  }
  // test_against and copy_into index the members without checking extents themselves, so a set
  // made for another layout or for fewer components has to be stopped here.
  for (std::size_t b = 0; b < p.blocks(); ++b)
    if (!holds(set->member(p.layout(b).member), p.layout(b), p.n())) {
      const int64_t number = datasets::record_number(word), count = p.n();
      report(kSeverityError,
             std::string(procedure.name) +
                 "-F-Data set %d does not hold this procedure's parameters for %d components.",
             &number, &count);
      *status = LP_STATUS_FAILED;
      return nullptr;
    }
  // With sign_follows_output, a word of 7 and an incoming output of -7 leave -7 standing, and a
  // failed tolerance test then turns it into 7. In the other cases the output restarts at 7 and a
  // failed test makes it -7.
  if (!(procedure.sign_follows_output && std::fabs(*dataset_out) == word)) *dataset_out = word;
  return set;
}

double test_against(int64_t number, Params& p, double* dataset_out) {
  double largest = 0.0;
  // The host is asked for the tolerances once per call, and only when there is something to test.
  bool anything = false;
  for (std::size_t b = 0; b < p.blocks(); ++b)
    anything = anything || (p.tested(b) && p.rows(b) > 0 && p.layout(b).columns > 0);
  if (!anything) return largest;
  const Tolerances tolerances = current_tolerances();
  // Found after the host's answers: no address into the store is held across a callback.
  datasets::Record& set = *datasets::record(number);
  for (std::size_t b = 0; b < p.blocks(); ++b) {
    // An untested block is not relaxed either, but copy_into still stores it.
    if (!p.tested(b)) continue;
    const BlockLayout& L = p.layout(b);
    const double f = p.relaxation(b);
    const int64_t rows = p.rows(b);
    const MemberBlock in_block = member_block(set, L, rows);
    for (int64_t k = 1; k <= L.columns; ++k) {
      const MemberColumn in_set = in_block.column(k);
      double* column = p.column(b, k);
      // The weight f goes to the stored value: with f = 0.2, a stored 10 and a new 20 give 0.8 *
      // 20 + 0.2 * 10 = 18. The result replaces the fitted value in p, so 18 is both what is
      // tested next and what copy_into stores.
      if (f != 0.0)
        for (int64_t i = 1; i <= rows; ++i) column[i - 1] = (1.0 - f) * column[i - 1] + f * in_set[i];
      for (int64_t i = 1; i <= rows; ++i) tolerance_test(tolerances, in_set[i], column[i - 1], &largest);
    }
  }
  // A deviation of exactly 1.0 still counts as within tolerance.
  if (largest > 1.0) *dataset_out = -*dataset_out;
  return largest;
}

// Must follow test_against on a normal call, since it overwrites the old values that the test and
// the relaxation read.
void copy_into(datasets::Record& set, const Params& p) {
  for (std::size_t b = 0; b < p.blocks(); ++b) {
    const BlockLayout& L = p.layout(b);
    const int64_t rows = p.rows(b);
    const MemberBlock in_block = member_block(set, L, rows);
    for (int64_t k = 1; k <= L.columns; ++k) {
      const MemberColumn in_set = in_block.column(k);
      const double* column = p.column(b, k);
      for (int64_t i = 1; i <= rows; ++i) in_set[i] = column[i - 1];
    }
  }
}

bool parameters_finite(const ProcedureInfo& procedure, const Params& p, int64_t* status) {
  const std::span<const double> values = p.values();
  // Covers untested blocks as well, because those are stored too.
  if (std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); })) return true;
  report(kSeverityError,
         std::string(procedure.name) + "-F-Fitted parameters are not finite numbers, the data set is left as it was.");
  *status = LP_STATUS_FAILED;
  return false;
}

bool store_parameters(const ProcedureInfo& procedure, int64_t icall, double* state, double* dataset_out,
                      int64_t* status, Params& p) {
  // The empty plan leaves the test and relaxation choices as the caller set them in p.
  return store_parameters(procedure, icall, state, dataset_out, status, p, [](Params&) {});
}

}  // namespace lp::params
