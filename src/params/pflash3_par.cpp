// pFlash3_par (GPL3PF): the local models of a vapour and two liquids (K-values of each liquid,
// liquid and vapour enthalpies per component, liquid specific volumes, vapour P*V/T, molar
// weights), stored in a data set, with the fresh models at the current state written into the
// host's input slots. A lone liquid is tested for a split; the labels liquid 1 and liquid 2
// follow the phases by their densities from call to call.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "hostlink/export_guard.h"
#include "hostlink/messages.h"
#include "hostlink/options.h"
#include "localprops/host_abi.h"
#include "params/liquid_split_call.h"
#include "params/liquid_split_state.h"
#include "params/procedures.h"
#include "params/three_phase.h"

namespace lp::params {
namespace {

using namespace rigorous;
using namespace three_phase;

constexpr ProcedureInfo kProcedure{.name = "pFlash3_par",
                                   .flags = kFlags,
                                   .status_one_on_entry = true,
                                   .first_call_marker = true,
                                   .dataset_word = kDataSetWord};

// A lone liquid (s = 1 or -1): tested for a split with that liquid as the feed (feed_liquid 1 or 2). Returns the split
// state afterwards; false at status 4.
bool split_test(const PlatformCall& at, Args& a, int& s, int feed_liquid) {
  const PlatformCall& setup = at;
  const int64_t n = a.nx1;
  const double r = liquid1_share(*a.FL1, *a.FL2);
  std::vector<double> work(static_cast<std::size_t>(liquid_split_work_words(n)));
  const SplitOutcome o = liquid_split(setup, n, at.T_K, at.P_Pa, r, work_vector(feed_liquid == 1 ? Work::kLiquid1 : Work::kLiquid2), work.data());
  report_split("pFlash3_par", o.return_code);
  if (o.return_code == kSplitFound) {
    s = kTwoLiquids;
    if (split_exchanges_liquids(o.beta, r)) exchange_kernel_liquids(n);
    return liquids_to_host(setup, n, a.X1, a.X2, a.status);
  }
  if (o.return_code >= kSplitNone) liquids_from_fractions(setup, n);
  return true;
}

void pflash3_par(Args& a) {
  const CallStart start = begin_call(kProcedure, a.icall, a.state, a.status);
  if (start.ended) return;
  const FirstCallEnd first_call_end(start, a.state);
  const int64_t mode = option_integer(LP_OPTION_SOLUTION_MODE);
  sync_split_history(a.state, option_real(LP_OPTION_TIME));
  const bool relaxing = a.itol > 0 && mode != LP_SOLUTION_MODE_NO_RELAXATION;

  // The lengths are checked before the first call's work reads or fills the compositions.
  PlatformCall at;
  if (!open_call(kProcedure, a, at)) return;
  bool identical = false, no_vapour = false;
  if (start.first_call) {
    if (relaxing) start_relaxation(a);
    identical = identical_liquids(a.X1, a.X2, a.nx1, *a.FL1, *a.FL2);
    no_vapour = without_vapour(a);
    guard_compositions(a, false);
  }
  if (!take_state("pFlash3_par", a, at)) return;
  const PlatformCall& setup = at;
  const int64_t n = a.nx1;
  const double T_K = at.T_K;

  if (start.first_call && no_vapour) {
    std::vector<double> work1(static_cast<std::size_t>(n)), work2(static_cast<std::size_t>(n));
    double P_bubble = 0.0;
    if (!bubble_point(setup, a, T_K, work_vector(Work::kFlashFeed), work1.data(), work2.data(), P_bubble)) return;
    take_bubble_pressure(a, at, P_bubble);
  }

  const SplitChoice choice = choose_split_state(*a.FL1, *a.FL2, a.X1, a.X2, n);
  int s = choice.state;
  if ((s == kLiquid1Only || s == kLiquid2Only) && !split_test(at, a, s, choice.feed_liquid)) return;

  SalparResult& r = reused_salpar_result(n);
  if (!fit(setup, a, T_K, at.P_Pa, r)) return;
  Params p(kLayout, n);
  to_host(setup, kernel_fit(r), p);
  print_parameters("pFlash3_par", setup, p);

  const bool properties = start.first_call || n > 1;
  if (properties) {
    if (!phase_properties(a, p, T_K, at.P_host, s, start.first_call && no_vapour)) return;
    warn_equal_densities(a, s);
  }

  if (start.first_call) init_split_history(a.state, s, *a.RHOL1, *a.RHOL2);
  const bool f0 = start.first_call && s == kTwoLiquids && identical && *a.RHOL2 < *a.RHOL1;
  const FlipDecision labels = label_liquids_by_density(a.state, s, *a.RHOL1, *a.RHOL2, f0);
  if (labels.flip) flip_liquids(a, p, properties);

  if (!store(kProcedure, a, p, relaxing)) return;
  set_absent_markers(a, labels.state);  // outputs are written once nothing can refuse the call
  print_results("pFlash3_par/gpl3pf", setup, a, false);
}

}  // namespace

void gpl3pf(const double* T, double* P, double* X1, const int64_t* nx1, double* X2, const int64_t* nx2, double* Y,
            const int64_t* ny, double* FL1, double* FL2, double* K1, const int64_t* nk1, double* K2,
            const int64_t* nk2, double* HL1, double* HL2, double* HV, double* RHOL1, double* RHOL2, double* DENL1,
            double* DENL2, double* DENV, double* MWL1, double* MWL2, double* MWV, const int64_t* itol, double* dsno,
            double* abs1, double* abs2, int64_t* status, const int64_t* host_call_record, double* state,
            const int64_t*, const int64_t* icall) {
  Args a = args_of(T, P, X1, nx1, X2, nx2, Y, ny, FL1, FL2, K1, nk1, K2, nk2, HL1, HL2, HV, RHOL1, RHOL2, DENL1,
                   DENL2, DENV, MWL1, MWL2, MWV, itol, dsno, abs1, abs2, status, host_call_record, state, icall);
  pflash3_par(a);
}

}  // namespace lp::params

extern "C" void GPL3PF(const double* T, double* P, double* X1, const int64_t* nx1, double* X2, const int64_t* nx2,
                       double* Y, const int64_t* ny, double* FL1, double* FL2, double* K1, const int64_t* nk1,
                       double* K2, const int64_t* nk2, double* HL1, double* HL2, double* HV, double* RHOL1,
                       double* RHOL2, double* DENL1, double* DENL2, double* DENV, double* MWL1, double* MWL2,
                       double* MWV, const int64_t* itol, double* dsno, double* abs1, double* abs2, int64_t* status,
                       const int64_t* host_call_record, double* state, const int64_t* reserved,
                       const int64_t* icall) {
  lp::guarded("GPL3PF", status, [&] {
    lp::params::gpl3pf(T, P, X1, nx1, X2, nx2, Y, ny, FL1, FL2, K1, nk1, K2, nk2, HL1, HL2, HV, RHOL1, RHOL2, DENL1,
                       DENL2, DENV, MWL1, MWL2, MWV, itol, dsno, abs1, abs2, status, host_call_record, state,
                       reserved, icall);
  });
}
