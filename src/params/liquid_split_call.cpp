/*
 * Runs the platform's liquid-split solver on one liquid and carries its result into the caller's
 * vectors. The solver overwrites the kernel-order liquids, and the host-order fractions stay as
 * they were until liquids_to_host renews them. After a split a caller may exchange the kernel
 * liquids and then copies them out; without one, liquids_from_fractions restores them from the
 * host-order fractions.
 */
#include "params/liquid_split_call.h"

#include <string>
#include <utility>
#include <vector>

#include "hostlink/messages.h"
#include "localprops/host_abi.h"

namespace lp::params {

using rigorous::Work;
using rigorous::work_vector;

// The vectors laid out in liquid_split take n*n + 34n + 3 words, so 3n + 2 are spare: for n = 3,
// 114 used of 125. A change to the layout there must still fit this size.
int64_t liquid_split_work_words(int64_t n) { return n * (n + 37) + 5; }

SplitOutcome liquid_split(const rigorous::PlatformCall& setup, int64_t n, double T_K, double P_Pa, double r,
                          const double* feed, double* work) {
  // The solver writes both liquid vectors while it reads the feed, so a feed that is itself one of
  // them must be copied first.
  const std::vector<double> z(feed, feed + n);
  // Arguments 4, 5 and 47: the liquid-1, liquid-2 and third phase fractions, side by side.
  double fractions[3] = {r, 1.0 - r, 0.0};
  // Indexed by the solver's argument number; entries 0 to 11 stay null and are not passed.
  double* w[47] = {};
  double* next = work;
  for (int arg = 12; arg <= 46; ++arg) {
    w[arg] = next;
    next += arg == 16 ? 1 : arg == 18 || arg == 19 ? n + 1 : arg == 37 ? n * n : arg == 42 ? 2 * n : n;
  }
  SplitOutcome out;
  EQ_LiquidSplit(&n, &T_K, &P_Pa, &fractions[0], &fractions[1], &out.return_code, setup.component_list(),
                 setup.option_record(), z.data(), work_vector(Work::kLiquid1), work_vector(Work::kLiquid2), w[12], w[13], w[14], w[15], w[16],
                 w[17], w[18], w[19], w[20], w[21], w[22], w[23], w[24], w[25], w[26], w[27], w[28], w[29], w[30],
                 w[31], w[32], w[33], w[34], w[35], w[36], w[37], w[38], w[39], w[40], w[41], w[42], w[43], w[44],
                 w[45], w[46], &fractions[2]);
  // The solver updates the fractions in place, so the first entry now holds its result instead of
  // r.
  out.beta = fractions[0];
  return out;
}

bool liquid_split_in_store(const rigorous::PlatformCall& setup, int64_t n, double T_K, double P_Pa, double r,
                           rigorous::Work feed_word, SplitOutcome& outcome, int64_t& code) {
  rigorous::StoreBlocks block;
  int64_t offset = 0;
  code = block.reserve_real(liquid_split_work_words(n), offset);
  // On this path outcome keeps whatever the caller had in it.
  if (code != HS_OK) return false;
  // Both addresses are taken after the reservation, which may have moved the store.
  outcome = liquid_split(setup, n, T_K, P_Pa, r, work_vector(feed_word), HS_Real(offset));
  return true;
}

void report_split(const char* prefix, int64_t return_code) {
  if (!rigorous::print_level_at_least(2) || !(return_code == kSplitFound || return_code >= kSplitNone)) return;
  const std::string text =
      std::string(prefix) +
      (return_code == kSplitFound ? ": Liquid phase split established." : ": Single Liquid phase established.") +
      "(Return code from EQ_LiquidSplit is %d).\\n";
  message(kSeverityInfo, text.c_str(), &return_code);
}

void warn_failed_split(const char* procedure, int64_t return_code, int64_t* status) {
  if (return_code <= kSplitNone) return;
  const std::string text = std::string(procedure) +
                           "-W-The liquid-split test failed (return code %d); the liquids are kept as given.\\n";
  message(kSeverityInfo, text.c_str(), &return_code);
  // Only raises the status, so a failure already recorded is not lowered to a warning.
  if (*status < LP_STATUS_WARNING) *status = LP_STATUS_WARNING;
}

// X1, X2 and the host-order fractions are left alone, so an exchange after a split has to come
// before liquids_to_host to reach them.
void exchange_kernel_liquids(int64_t n) {
  double *x1 = work_vector(Work::kLiquid1), *x2 = work_vector(Work::kLiquid2);
  for (int64_t i = 0; i < n; ++i) std::swap(x1[i], x2[i]);
}

bool liquids_to_host(const rigorous::PlatformCall& setup, int64_t n, double* X1, double* X2, int64_t* status) {
  setup.to_host_order(n, work_vector(Work::kLiquid1), X1);
  setup.to_host_order(n, work_vector(Work::kLiquid2), X2);
  // Both host vectors are already overwritten here, so a failure in either conversion leaves them
  // changed.
  TK_FlowsToFractions(&n, X1, work_vector(Work::kLiquid1Host), status);
  if (*status == LP_STATUS_FAILED) return false;
  TK_FlowsToFractions(&n, X2, work_vector(Work::kLiquid2Host), status);
  return *status != LP_STATUS_FAILED;
}

void liquids_from_fractions(const rigorous::PlatformCall& setup, int64_t n) {
  setup.to_kernel_order(n, work_vector(Work::kLiquid1Host), work_vector(Work::kLiquid1));
  setup.to_kernel_order(n, work_vector(Work::kLiquid2Host), work_vector(Work::kLiquid2));
}

}  // namespace lp::params
