// The steps every parameter procedure shares, written once.
//
// A call is told by ICALL: 1 precall (fit, create a data set, return its number), 2 release (all
// data sets of all procedures), anything else a normal call (fit again, test the new parameters
// against the stored ones, store them, and return the number negated when they moved beyond
// tolerance). A procedure describes what is its own:
//   - a ProcedureInfo: its name as messages give it, its request flags, whether it sets status 1
//     on entry and keeps a first-call marker, which state word holds its data-set number;
//   - a table of BlockLayout: its fitted parameters (print name, data-set member, liquid phase,
//     shape), in the order they are printed;
//   - per call, the tolerance plan: which blocks are tested (and with which relaxation weight).
// and strings together the shared steps below:
//
//   CallStart start = begin_call(procedure, icall, state, status);   // flags, release, marker
//   if (start.ended) return;
//   rigorous::PlatformCall setup; if (!setup_call(host_call_record, setup, status)) return;
//   ... fractions_in_kernel_order(...), salpar(...), Params from the results ...
//   print_parameters(label, setup, params);
//   store_parameters(procedure, icall, state, dataset_out, status, params);  // create or test+copy
//   finish_first_call(start, state);
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "localprops/host_abi.h"
#include "params/fitted_parameters.h"
#include "params/host_units.h"
#include "procif/dataset_store.h"
#include "rigorous/platform_bridge.h"
#include "rigorous/salpar.h"

namespace lp::params {

inline constexpr double kFirstCallMarker = 999.0;

struct ProcedureInfo {
  const char* name;  // as messages give it: "pFlash2_par", "pLiquid_par/GPLLPR"
  rigorous::RequestFlags flags;
  bool status_one_on_entry = false;  // else the host's status is left unless something is reported
  bool first_call_marker = false;    // state word 0 holds the first-call marker
  int dataset_word = 1;  // state word holding the data-set number (1, or 16 for the split procedures)
  // flash3_par, llekc_par: a normal call starts from the incoming data-set number output, sign
  // included, when its absolute value equals the data-set word, so the sign flips at each refresh.
  bool sign_follows_output = false;
  // The allocation-failure message with one %d for the allocator's code, when the procedure has
  // its own (flash3_par, llekc_par); otherwise "Allocation  failure: <name>. System Error Code = %d.".
  const char* allocation_failure_text = nullptr;
};

// The start of every call: status 1 where the procedure sets it, release on ICALL = 2, and the
// first-call flag (the nearest integer to state word 0 is 999, taken before the precall writes
// 999 there). Every call but the release keeps its memory in the host's state vector: without one
// it is refused ("<name>-F-No procedure state vector passed by the host", status 4).
struct CallStart {
  bool ended = false;  // the call has nothing more to do: released, or refused
  bool first_call = false;
};
CallStart begin_call(const ProcedureInfo& procedure, int64_t icall, double* state, int64_t* status);

// The end of a call that ran with the first-call flag: state word 0 := 0, so that the first-call
// work is done once after each precall.
inline void finish_first_call(const CallStart& start, double* state) {
  if (start.first_call) state[0] = 0.0;
}

// finish_first_call on every way out of the scope that holds it, for procedures whose calls cut
// short clear the marker as well (pLWE_par; pFlash2w_par from its bubble-point flash on).
class FirstCallEnd {
 public:
  FirstCallEnd(const CallStart& start, double* state) : start_(start), state_(state) {}
  ~FirstCallEnd() { finish_first_call(start_, state_); }
  FirstCallEnd(const FirstCallEnd&) = delete;
  FirstCallEnd& operator=(const FirstCallEnd&) = delete;

 private:
  const CallStart& start_;
  double* state_;
};

// The status of a procedure that leaves the host's value unless something is reported: the
// call works on a status of its own (starting at 1), and a warning (2) or failure (4) reaches the
// host's status on every way out.
class ReportedStatus {
 public:
  explicit ReportedStatus(int64_t* host) : host_(host) {}
  ~ReportedStatus() {
    if (local_ != 1) *host_ = local_;
  }
  ReportedStatus(const ReportedStatus&) = delete;
  ReportedStatus& operator=(const ReportedStatus&) = delete;
  int64_t* get() { return &local_; }

 private:
  int64_t* host_;
  int64_t local_ = 1;
};

// The status of a call that only rises: a warning (2) never lowers a failure (4).
inline void raise_status(int64_t* status, int64_t to) {
  if (*status < to) *status = to;
}


// The host's vector sizes must match the property context. Otherwise reports
// "<name>-F-..." at severity -1, sets status 4 and returns false.
bool sizes_match(const ProcedureInfo& procedure, const rigorous::PlatformCall& setup, std::initializer_list<int64_t> sizes,
                 int64_t* status);

// Host amounts to mole fractions (work vector host_word, host order) and to kernel order (work
// vector kernel_word). False at status 4.
bool fractions_in_kernel_order(const rigorous::PlatformCall& setup, const double* amounts, int64_t n,
                               rigorous::Work host_word, rigorous::Work kernel_word, int64_t* status);

// SALPAR's input for a call set up by setup_call: the component list, the kernel-order
// compositions (Work::kLiquid1, kLiquid2, kVapour), the property-option record and the context
// number; weights 1 (callers with two phases set their own).
rigorous::SalparInput salpar_input(const rigorous::PlatformCall& setup, int64_t n, rigorous::RequestFlags flags, double T_K, double P_Pa);

// Sum of a host vector.
double sum_of(const double* v, int64_t n);




// Storing the parameters, in parts for procedures that put their own work between them.
// Precall: a new data set (its number into the data-set word and the output), every member of
// the layout allocated for the call's shape and zeroed. Normal call: the data set named by the
// data-set word (output := that word). nullptr, with the report made and status 4, when creation
// or allocation failed, or when the word names no data set ("<name> not precalled") or one that
// does not hold this procedure's members in the call's shape; the output and the data-set word
// are then as they were. The record's address is good until the next callback to the host.
datasets::Record* open_data_set(const ProcedureInfo& procedure, int64_t icall, double* state, double* dataset_out,
                                int64_t* status, const Params& p);
// Normal call: relax and test the planned blocks against the stored values of data set number
// (found after the host has answered the tolerance requests, which may call back); negate the
// output when the largest scaled deviation exceeds 1.0. Returns that deviation.
double test_against(int64_t number, Params& p, double* dataset_out);
// Every block into the data set.
void copy_into(datasets::Record& set, const Params& p);

// Every fitted parameter is a finite number. Otherwise reports "<name>-F-Fitted parameters are
// not finite numbers, the data set is left as it was." at severity -1, sets status 4 and returns
// false: a NaN would pass the tolerance test unnoticed (it skips NaN deviations) into the data set.
bool parameters_finite(const ProcedureInfo& procedure, const Params& p, int64_t* status);

// The three together, after parameters_finite. False when the call was stopped (status 4,
// reported); the data set is then as it was, and a precall creates none.
bool store_parameters(const ProcedureInfo& procedure, int64_t icall, double* state, double* dataset_out,
                      int64_t* status, Params& p);

// The same with the tolerance plan made by plan(p) on a normal call only, once the data set is
// found and before the test: for plans that move the procedure's state (the K-value relaxation)
// or follow the phases the call found present.
template <class Plan>
bool store_parameters(const ProcedureInfo& procedure, int64_t icall, double* state, double* dataset_out,
                      int64_t* status, Params& p, Plan&& plan) {
  if (!parameters_finite(procedure, p, status)) return false;
  if (!open_data_set(procedure, icall, state, dataset_out, status, p)) return false;
  const int64_t number = datasets::record_number(state[procedure.dataset_word]);
  if (icall != LP_ICALL_PRECALL) {
    plan(p);
    test_against(number, p, dataset_out);
  }
  copy_into(*datasets::record(number), p);
  return true;
}

}  // namespace lp::params
