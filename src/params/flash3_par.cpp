// flash3_par (GPL3PFKC): the job of pFlash3_par with the host's choice of labelling (by density,
// or by key components that gather in liquid 2), the module's own unit conversions, its scratch
// vectors in the GPLAWS work block, and a data-set number whose sign changes at each refresh
// beyond tolerance.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "hostlink/export_guard.h"
#include "hostlink/messages.h"
#include "hostlink/options.h"
#include "localprops/host_abi.h"
#include "params/key_components.h"
#include "params/liquid_split_call.h"
#include "params/liquid_split_state.h"
#include "params/procedures.h"
#include "params/three_phase.h"
#include "params/work_block.h"

namespace lp::params {
namespace {

using namespace rigorous;
using namespace three_phase;

constexpr ProcedureInfo kProcedure{.name = "flash3_par",
                                   .flags = kFlags,
                                   .status_one_on_entry = true,
                                   .first_call_marker = true,
                                   .dataset_word = kDataSetWord,
                                   .sign_follows_output = true,
                                   .allocation_failure_text = "Allocation failure in gpl3pfkc, system error code = %d"};
// The single-precision value of 1e-5 widened to double, about 2.5e-13 below the double 1e-5;
// writing plain 1e-5 would shift the threshold that choose_split_state is given.
constexpr double kDistinctLiquidsSingle = 9.999999747378752e-6;  // 1e-5f
// Times up to this one count as the initial state. There the identical-liquids marker is read back
// and labels come from the plain density comparison; later times label from the history in the
// state words.
constexpr double kTimeStarted = 1e-15;

// Reports and sets the status only. The caller still has to leave the procedure, which is why the
// uses below return straight after it.
void allocation_failure(Args& a, int64_t code) {
  message(kSeverityError, kProcedure.allocation_failure_text, &code);
  *a.status = LP_STATUS_FAILED;
}

// The GPLAWS vectors: base and base + k * n.
double* block_vector(int64_t base, int64_t n, int k) { return HS_Real(base + k * n); }

// SALPAR's per-component results into the work block (liquid-1, liquid-2 and vapour enthalpies,
// the two K-value triples, the distribution coefficients and entropies, the molar weights), and
// the kernel fit read from there.
KernelFit through_work_block(const SalparResult& r, int64_t base, int64_t n) {
  // A vector's position in this table is its number in the work block, so the indices given to
  // at() below depend on this order: 0 to 6 enthalpies, 7 to 12 K-values, 13 and 14 distribution
  // coefficients, 15 to 21 entropies, 22 molar weights. The loop reads kWorkBlockVectors entries,
  // so that constant must not exceed the 23 listed here.
  const std::vector<double>* vectors[] = {&r.hl1_a, &r.hl1_b, &r.hl2_a, &r.hl2_b, &r.hv_c,  &r.hv_d,  &r.hv_e,
                                          &r.k1_A,  &r.k1_B,  &r.k1_C,  &r.k2_A,  &r.k2_B,  &r.k2_C,  &r.kd_I,
                                          &r.kd_J,  &r.sl1_a, &r.sl1_b, nullptr,  nullptr,  &r.sv_a,  &r.sv_b,
                                          &r.sv_c,  &r.mw};
  for (int k = 0; k < kWorkBlockVectors; ++k) {
    // With n = 3, vector 2 covers base + 6 to base + 8. The copy takes the source's own length, so
    // a result vector longer than n would run into the next one.
    double* v = block_vector(base, n, k);
    if (vectors[k])
      std::copy(vectors[k]->begin(), vectors[k]->end(), v);
    else
      std::fill(v, v + n, 0.0);
  }
  // Vectors 17 and 18 have no per-component source: each was zeroed above and carries one scalar
  // in its first element, which needs n of at least 1.
  block_vector(base, n, 17)[0] = r.sw_a;
  block_vector(base, n, 18)[0] = r.sw_b;
  auto at = [&](int k) { return static_cast<const double*>(block_vector(base, n, k)); };
  // The returned fit points into the work block for its vectors and copies only the volume
  // scalars, so it must be used before the block is written again.
  return {at(0),   at(1),   at(2),   at(3),   at(4),   at(5),   at(6),   at(7),  at(8),  at(9),  at(10),
          at(11),  at(12),  at(22),  r.vl1_a, r.vl1_b, r.vl2_a, r.vl2_b, r.vv_0, r.vv_T, r.vv_P};
}

// How the two liquids get their labels: by density when the flag is set, otherwise by the keys.
// The keys are looked up in either case but consulted only in the second.
struct Criterion {
  bool density;
  KeyComponents keys;
};

// A lone liquid (s = 1 or -1) tested for a split in a block of the store; the two liquids found
// are ordered by the criterion. False when the call ends (status 4).
bool split_test(const PlatformCall& at, Args& a, const Criterion& c, int& s) {
  const PlatformCall& setup = at;
  const int64_t n = a.nx1;
  const double r = liquid1_share(*a.FL1, *a.FL2);
  // The liquid with the larger flow is the feed of the split; equal flows take liquid 2.
  const Work feed = *a.FL1 > *a.FL2 ? Work::kLiquid1 : Work::kLiquid2;
  SplitOutcome o;
  if (int64_t code = 0; !liquid_split_in_store(setup, n, at.T_K, at.P_Pa, r, feed, o, code)) {
    allocation_failure(a, code);
    return false;
  }
  // s is the caller's variable, so a split found here makes the rest of the call treat the state
  // as two liquids. The exchange has to come before liquids_to_host, or the host would receive the
  // compositions under the old labels.
  if (o.return_code == kSplitFound) {
    s = kTwoLiquids;
    const bool exchange = c.density ? split_exchanges_liquids(o.beta, r) : keys_call_for_exchange(c.keys);
    if (exchange) exchange_kernel_liquids(n);
    return liquids_to_host(setup, n, a.X1, a.X2, a.status);
  }
  // Without a split s keeps its value and the call goes on with the lone liquid; this is a
  // warning, not an end of the call.
  warn_failed_split(kProcedure.name, o.return_code, a.status);
  liquids_from_fractions(setup, n);
  return true;
}

// Settles the phase state, fits the local models to it, evaluates them, then labels the liquids
// and stores the result. Each step that can fail returns at once, leaving the later outputs
// unwritten.
void flash3_par(Args& a, const char* crit, int64_t crit_length, const char* keys, int64_t nkeys,
                int64_t key_length) {
  int64_t base = 0, offsets[kWorkBlockVectors - 1];
  work_block_offsets(a.nx1, base, offsets, a.icall);
  const CallStart start = begin_call(kProcedure, a.icall, a.state, a.status);
  if (start.ended) return;
  if (start.first_call && a.icall != LP_ICALL_PRECALL) a.state[0] = 0.0;  // cleared at once, not at the end

  const int64_t mode = option_integer(LP_OPTION_SOLUTION_MODE);
  const double t = option_real(LP_OPTION_TIME);
  sync_split_history(a.state, t);
  const bool relaxing = a.itol > 0 && mode != LP_SOLUTION_MODE_NO_RELAXATION;
  // The lengths are checked before the first call's work reads or fills the compositions.
  PlatformCall at;
  at.units = module_units();
  if (!open_call(kProcedure, a, at)) return;
  bool identical = false;
  // The pre-call compares the liquids as the host passed them, before guard_compositions below,
  // and keeps the answer in a state word. Other calls trust that word only until time has started,
  // after which identical is false.
  if (a.icall == LP_ICALL_PRECALL) {
    identical = identical_liquids(a.X1, a.X2, a.nx1, *a.FL1, *a.FL2);
    a.state[kIdenticalWord] = identical ? 1.0 : 0.0;
  } else {
    identical = !(t > kTimeStarted) && a.state[kIdenticalWord] == 1.0;
  }
  bool no_vapour = false;
  if (start.first_call) {
    if (relaxing) start_relaxation(a);
    no_vapour = without_vapour(a);
    guard_compositions(a, true);
  }

  if (!take_state("flash3_par", a, at)) return;
  // A reference, not a copy: any change take_bubble_pressure makes to at also reaches the fit and
  // the unit conversions. T_K is copied here and stays fixed.
  const PlatformCall& setup = at;
  const int64_t n = a.nx1;
  const double T_K = at.T_K;
  if (!work_block_ready(n, base)) return allocation_failure(a, work_block().last_code);
  const Criterion criterion{labels_by_density(crit, crit_length), key_components(setup, n, keys, nkeys, key_length)};

  // A first call without vapour has no vapour composition to fit from, so a bubble point
  // calculation comes first, and its Y is normalised into the kVapourHost work vector.
  if (start.first_call && no_vapour) {
    StoreBlocks blocks;
    int64_t work1 = 0, work2 = 0;
    for (int64_t* w : {&work1, &work2})
      if (const int64_t code = blocks.reserve_real(n, *w); code != HS_OK) return allocation_failure(a, code);
    double P_bubble = 0.0;
    if (!bubble_point(setup, a, T_K, flash_vector(FlashWork::kWork1), HS_Real(work1), HS_Real(work2), P_bubble)) return;
    TK_FlowsToFractions(&a.ny, a.Y, work_vector(Work::kVapourHost), a.status);
    if (*a.status == LP_STATUS_FAILED) return;
    // The liquids are written to the host again only when take_bubble_pressure returns true.
    if (take_bubble_pressure(a, at, P_bubble) && !liquids_to_host(setup, n, a.X1, a.X2, a.status)) return;
  }

  int s = choose_split_state(*a.FL1, *a.FL2, a.X1, a.X2, n, kDistinctLiquidsSingle).state;
  if ((s == kLiquid1Only || s == kLiquid2Only) && !split_test(at, a, criterion, s)) return;

  SalparResult& r = reused_salpar_result(n);
  if (!fit(setup, a, T_K, at.P_Pa, r)) return;
  Params p(kLayout, n);
  to_host(setup, through_work_block(r, base, n), p);
  // Printed before any flip, so the printed blocks carry the labels used in the fit, while store
  // below receives the final ones.
  print_parameters("flash3_par", setup, p);

  // With a single component, later calls skip the property evaluation. The densities are then not
  // fresh, which is why f0 and the key labelling below also require this flag.
  const bool properties = start.first_call || n > 1;
  if (properties) {
    if (!phase_properties(a, p, T_K, at.P_host, s, start.first_call && no_vapour)) return;
    if (criterion.density) warn_equal_densities(a, s);
  }

  // Must follow phase_properties, which a first call always runs, and precede the labelling, which
  // reads the history from the same state words.
  if (start.first_call) init_split_history(a.state, s, *a.RHOL1, *a.RHOL2);
  FlipDecision labels{false, s};
  if (criterion.density) {
    // Two liquids that started out identical are put in density order, the denser as liquid 2:
    // densities 800 and 700 flip, 700 and 800 do not, and equal ones stay.
    const bool f0 = properties && s == kTwoLiquids && identical && *a.RHOL2 < *a.RHOL1;
    labels = t > kTimeStarted ? label_liquids_by_density(a.state, s, *a.RHOL1, *a.RHOL2, f0) : FlipDecision{f0, s};
  } else if (properties) {
    labels = label_liquids_by_keys(criterion.keys, s, a.X1, a.X2);
  }
  // The flip comes before store, so the parameters are stored under the same labels as the
  // outputs.
  if (labels.flip) flip_liquids(a, p, properties);

  if (!store(kProcedure, a, p, relaxing)) return;
  set_absent_markers(a, labels.state);  // outputs are written once nothing can refuse the call
  print_results("GPL3PFKC", setup, a, true);
}

}  // namespace

// The unguarded body. The unnamed argument is the reserved item, accepted to keep the host's
// argument order and ignored.
void gpl3pfkc(const double* T, double* P, double* X1, const int64_t* nx1, double* X2, const int64_t* nx2, double* Y,
              const int64_t* ny, double* FL1, double* FL2, double* K1, const int64_t* nk1, double* K2,
              const int64_t* nk2, double* HL1, double* HL2, double* HV, double* RHOL1, double* RHOL2,
              double* DENL1, double* DENL2, double* DENV, double* MWL1, double* MWL2, double* MWV,
              const int64_t* itol, const char* crit, const char* keys, const int64_t* nkeys, double* dsno,
              double* abs1, double* abs2, int64_t* status, const int64_t* host_call_record, double* state,
              const int64_t*, const int64_t* icall, int64_t crit_length, int64_t keys_length) {
  Args a = args_of(T, P, X1, nx1, X2, nx2, Y, ny, FL1, FL2, K1, nk1, K2, nk2, HL1, HL2, HV, RHOL1, RHOL2, DENL1,
                   DENL2, DENV, MWL1, MWL2, MWV, itol, dsno, abs1, abs2, status, host_call_record, state, icall);
  // keys_length is the length of one key, not of the whole array; *nkeys tells how many there are.
  flash3_par(a, crit, crit_length, keys, *nkeys, keys_length);
}

}  // namespace lp::params

extern "C" void GPL3PFKC(const double* T, double* P, double* X1, const int64_t* nx1, double* X2,
                         const int64_t* nx2, double* Y, const int64_t* ny, double* FL1, double* FL2, double* K1,
                         const int64_t* nk1, double* K2, const int64_t* nk2, double* HL1, double* HL2, double* HV,
                         double* RHOL1, double* RHOL2, double* DENL1, double* DENL2, double* DENV, double* MWL1,
                         double* MWL2, double* MWV, const int64_t* itol, const char* crit, const char* keys,
                         const int64_t* nkeys, double* dsno, double* abs1, double* abs2, int64_t* status,
                         const int64_t* host_call_record, double* state, const int64_t* reserved,
                         const int64_t* icall, int64_t crit_length, int64_t keys_length) {
  // The lambda captures the arguments by reference, so it has to run before guarded returns.
  lp::guarded("GPL3PFKC", status, [&] {
    lp::params::gpl3pfkc(T, P, X1, nx1, X2, nx2, Y, ny, FL1, FL2, K1, nk1, K2, nk2, HL1, HL2, HV, RHOL1, RHOL2,
                         DENL1, DENL2, DENV, MWL1, MWL2, MWV, itol, crit, keys, nkeys, dsno, abs1, abs2, status,
                         host_call_record, state, reserved, icall, crit_length, keys_length);
  });
}
