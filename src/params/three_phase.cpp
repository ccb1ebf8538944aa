/*
 * Carries out the steps of a parameter call for a vapour and two liquids, with the host's slots
 * held in one Args record and the platform's view of the state in PlatformCall. The lengths are
 * checked first, then the compositions go into shared work vectors in host and kernel order, and
 * the fit becomes parameter blocks in host units. Property values follow from those blocks, and a
 * relabelling swaps slots and blocks together before the data set is stored. The work vectors tie
 * the steps together: the bubble point and the molar weights read what an earlier step left there.
 */
#include "params/three_phase.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "hostlink/messages.h"
#include "localprops/host_abi.h"
#include "params/k_value_relaxation.h"
#include "params/liquid_split_state.h"
#include "params/fresh_models.h"
#include "procif/unit_conversions.h"
#include "rigorous/rigorous_flash.h"

namespace lp::params::three_phase {

using datasets::Member;
using namespace rigorous;
using units::Quantity;

// Blocks are addressed by position, so the rows must keep the order of the block constants. The
// last two numbers are the phase and the phase count within a member: AVL1 and AVL2 are phases 1
// and 2 of the same member AVL.
const BlockLayout kLayout[kBlockCount] = {
    {"AHL1", Member::AHL, true, 2, 1, 2},   {"AHL2", Member::AHL, true, 2, 2, 2},
    {"AHV", Member::AHV, true, 3},          {"AVL1", Member::AVL, false, 2, 1, 2},
    {"AVL2", Member::AVL, false, 2, 2, 2},  {"AVV", Member::AVV, false, 3},
    {"AKVL1", Member::AKVL, true, 3, 1, 2}, {"AKVL2", Member::AKVL, true, 3, 2, 2},
    {"Molar weights", Member::MW, true, 1},
};

namespace {

// Lies just below 0.99999, so liquid fractions adding up to exactly 0.99999 already count as a
// call without vapour.
constexpr double kNoVapourSum = 0.9999899864196777;  // 0.99999f
constexpr double kEmptyComposition = 1e-20;
// Divides the estimated amounts of a liquid that is absent while the other one is present: raw
// amounts y/K that add up to 1.1 come down to 1.
constexpr double kAbsentLiquidMargin = 1.1;
constexpr double kAbsentMarker = 0.1;

// Element by element, so that a count below 1 does nothing.
void fill(double* v, int64_t n, double value) {
  for (int64_t i = 0; i < n; ++i) v[i] = value;
}
void copy(const double* from, int64_t n, double* to) {
  for (int64_t i = 0; i < n; ++i) to[i] = from[i];
}

}  // namespace

// The record is filled by position and most neighbours are double pointers, so a swapped pair
// would still compile; keep the order of the fields of Args. T, the lengths, itol and icall are
// copied, while P and the liquid fractions stay pointers because a bubble pressure or a
// relabelling writes them back.
Args args_of(const double* T, double* P, double* X1, const int64_t* nx1, double* X2, const int64_t* nx2, double* Y,
             const int64_t* ny, double* FL1, double* FL2, double* K1, const int64_t* nk1, double* K2,
             const int64_t* nk2, double* HL1, double* HL2, double* HV, double* RHOL1, double* RHOL2, double* DENL1,
             double* DENL2, double* DENV, double* MWL1, double* MWL2, double* MWV, const int64_t* itol,
             double* dsno, double* abs1, double* abs2, int64_t* status, const int64_t* host_call_record,
             double* state, const int64_t* icall) {
  return {*T,   P,     X1,   *nx1, X2,     *nx2,  Y,     *ny,  FL1,   FL2,    K1,     *nk1,
          K2,   *nk2,  HL1,  HL2,  HV,     RHOL1, RHOL2, DENL1, DENL2, DENV,  MWL1,   MWL2,
          MWV,  *itol, dsno, abs1, abs2,   status, host_call_record, state, *icall};
}

// A warning status such as 2 is printed with information severity; the error severity is kept for
// a failed call.
int32_t severity_of(int64_t status) { return status == LP_STATUS_FAILED ? kSeverityError : kSeverityInfo; }

// ---- First call --------------------------------------------------------------------------------

bool without_vapour(const Args& a) { return *a.FL1 + *a.FL2 > kNoVapourSum; }

// Gives each empty phase a usable composition: an empty liquid copies the other one, or becomes
// uniform when the other is empty too. With X1 = (0, 0) and X2 = (0.3, 0.7), X1 becomes (0.3,
// 0.7). Copies between the liquids rely on nx1 and nx2 having been checked as equal.
void guard_compositions(Args& a, bool vapour_from_liquids) {
  const int64_t n = a.nx1;
  // Both sums are taken before either liquid is filled, so two empty liquids both become uniform
  // and the second test does not see the first one's fill.
  const double S1 = sum_of(a.X1, n), S2 = sum_of(a.X2, a.nx2);
  if (std::fabs(S1) < kEmptyComposition) {
    if (S2 > kEmptyComposition)
      copy(a.X2, n, a.X1);
    else
      fill(a.X1, n, 1.0 / static_cast<double>(n));
  }
  if (std::fabs(S2) < kEmptyComposition) {
    if (S1 > kEmptyComposition)
      copy(a.X1, a.nx2, a.X2);
    else
      fill(a.X2, a.nx2, 1.0 / static_cast<double>(n));
  }
  // Runs after the liquids are filled, since the mixture uses them. The mixture is not normalised:
  // FL1 = 0.3 and FL2 = 0.5 with liquids that sum to 1 give a Y that sums to 0.8.
  if (std::fabs(sum_of(a.Y, a.ny)) < kEmptyComposition) {
    if (vapour_from_liquids)
      for (int64_t i = 0; i < a.ny; ++i) a.Y[i] = *a.FL1 * a.X1[i] + *a.FL2 * a.X2[i];
    else
      fill(a.Y, a.ny, 1.0 / static_cast<double>(a.ny));
  }
}

// The history on words 17 to 19: words 2 to 4 counted from word 15.
void start_relaxation(Args& a) { start_relaxation_history(a.state + (kPreviousT - 2), a.T); }
// Moves the temperature history on as well as returning the factor, so it must run at most once
// per host call.
double relaxation_weight(Args& a) { return relax_against_oscillation(a.state + (kPreviousT - 2), a.T); }

// ---- Platform steps ----------------------------------------------------------------------------

bool open_call(const ProcedureInfo& procedure, Args& a, PlatformCall& at) {
  if (!setup_call(a.host_call_record, at, a.status)) return false;
  // Drops the status 1 set on entry once the platform is set up; a warning or worse is kept.
  if (*a.status < LP_STATUS_WARNING) *a.status = LP_STATUS_OK;
  // Later loops run to nx1 over X2, Y, K1 and K2 as well, which holds only because all five
  // lengths are checked here.
  return sizes_match(procedure, at, {a.nx1, a.nx2, a.ny, a.nk1, a.nk2}, a.status);
}

bool take_state(const char* prefix, Args& a, PlatformCall& at) {
  // Must come before the print, which shows the pressure as held in `at`.
  at.take_state(a.T, *a.P);
  if (print_level_at_least(2)) print_inputs(prefix, a, at, at.P_host);
  return phases_in_kernel_order(at, a);
}

bool store(const ProcedureInfo& procedure, Args& a, Params& p, bool relaxing) {
  // The weight is worked out inside the plan, so the temperature history moves only when the plan
  // runs, and not at all without relaxation, where the weight is 0.
  return store_parameters(procedure, a.icall, a.state, a.dsno, a.status, p,
                          [&](Params& q) { plan_tests(a, q, relaxing ? relaxation_weight(a) : 0.0); });
}

void print_inputs(const char* prefix, const Args& a, const PlatformCall& setup, double Pe) {
  const std::string p(prefix);
  setup.print_inputs((p + "/Liq 1").c_str(), kPrintLiquid, a.T, Pe, a.X1, a.nx1);
  setup.print_inputs((p + "/Liq 2").c_str(), kPrintVapour, a.T, Pe, a.X2, a.nx2);
  setup.print_inputs((p + "/Vap").c_str(), kPrintVapour, a.T, Pe, a.Y, a.ny);
}

// Fills a host-order and a kernel-order work vector for each phase. The kernel-order liquids feed
// the bubble point, the host-order ones the molar weights. The first failure stops the chain,
// leaving the later vectors unfilled by this call.
bool phases_in_kernel_order(const PlatformCall& setup, Args& a) {
  return fractions_in_kernel_order(setup, a.X1, a.nx1, Work::kLiquid1Host, Work::kLiquid1, a.status) &&
         fractions_in_kernel_order(setup, a.X2, a.nx2, Work::kLiquid2Host, Work::kLiquid2, a.status) &&
         fractions_in_kernel_order(setup, a.Y, a.ny, Work::kVapourHost, Work::kVapour, a.status);
}

// Flashes the two liquids together as one feed for the incipient vapour and its pressure in Pa.
// Needs the kernel-order liquids from phases_in_kernel_order. The host's Y is overwritten only on
// success.
bool bubble_point(const PlatformCall& setup, Args& a, double T_K, double* feed, double* work1, double* work2,
                  double& P_bubble_Pa) {
  const int64_t n = a.nx1;
  const double *x1 = work_vector(Work::kLiquid1), *x2 = work_vector(Work::kLiquid2);
  // Each liquid is weighted by its fraction: FL1 = 0.6 and FL2 = 0.4 with x1 = 0.5 and x2 = 0.1
  // give 0.34.
  for (int64_t i = 0; i < n; ++i) feed[i] = *a.FL1 * x1[i] + *a.FL2 * x2[i];
  const int64_t context_number = setup.context_number(), iteration_limit = setup.flash_iteration_limit(), flash_specification = kFlashThreePhase;
  const double tolerance = flash_tolerance(setup);
  rigorous_flash(&T_K, &n, setup.component_list(), setup.option_record(), &context_number, &iteration_limit, &tolerance, &flash_specification,
                 feed, &P_bubble_Pa, work_vector(Work::kVapour), work1, work2, a.status);
  if (*a.status == LP_STATUS_FAILED) return false;
  int64_t count = a.ny;
  setup.to_host_order(count, work_vector(Work::kVapour), a.Y);
  return true;
}

// Replaces the pressure only when the host's value lies within the window around the unspecified
// pressure; otherwise the host's pressure stands and false is returned, which is not a failure.
bool take_bubble_pressure(Args& a, PlatformCall& at, double P_bubble_Pa) {
  if (!(std::fabs(at.P_host - kUnspecifiedPressure_bar) < kUnspecifiedPressureWindow)) return false;
  *a.P = at.units.host_pressure(P_bubble_Pa);
  // Keeps `at` in step with the host's slot, so that the fit and the K-values that follow use the
  // bubble pressure.
  at.take_pressure(*a.P);
  return true;
}

bool fit(const PlatformCall& setup, const Args& a, double T_K, double P_Pa, SalparResult& r) {
  SalparInput in = salpar_input(setup, a.nx1, kFlags, T_K, P_Pa);
  // The sums come from the host's arrays, not from the work vectors, which hold mole fractions.
  in.s1 = sum_of(a.X1, a.nx1);
  in.s2 = sum_of(a.X2, a.nx2);
  salpar(in, r, *a.status);
  return *a.status != LP_STATUS_FAILED;
}

// A view, not a copy, of the vectors in r: the pointers hold only while r lives and its vectors
// are not resized, so convert them before the result is reused.
KernelFit kernel_fit(const SalparResult& r) {
  return {r.hl1_a.data(), r.hl1_b.data(), r.hl2_a.data(), r.hl2_b.data(), r.hv_c.data(), r.hv_d.data(),
          r.hv_e.data(),  r.k1_A.data(),  r.k1_B.data(),  r.k1_C.data(),  r.k2_A.data(), r.k2_B.data(),
          r.k2_C.data(),  r.mw.data(),    r.vl1_a,        r.vl1_b,        r.vl2_a,       r.vl2_b,
          r.vv_0,         r.vv_T,         r.vv_P};
}

// Blocks with a row per component need the setup for the change from kernel to host order; the
// volume blocks have no component rows and take the units alone.
void to_host(const PlatformCall& setup, const KernelFit& k, Params& p) {
  const HostUnits& u = setup.units;
  liquid_enthalpy_to_host(setup, u, k.hl1_a, k.hl1_b, p, kAHL1);
  liquid_enthalpy_to_host(setup, u, k.hl2_a, k.hl2_b, p, kAHL2);
  vapour_enthalpy_to_host(setup, u, k.hv_c, k.hv_d, k.hv_e, p, kAHV);
  liquid_volume_to_host(u, k.vl1_a, k.vl1_b, p, kAVL1);
  liquid_volume_to_host(u, k.vl2_a, k.vl2_b, p, kAVL2);
  vapour_volume_to_host(u, k.vv_0, k.vv_T, k.vv_P, p, kAVV);
  k_values_to_host(setup, u, k.k1_A, k.k1_B, k.k1_C, p, kAKVL1);
  k_values_to_host(setup, u, k.k2_A, k.k2_B, k.k2_C, p, kAKVL2);
  molar_weights_to_host(setup, k.mw, p, kMW);
}

// ---- Current-state values ----------------------------------------------------------------------

namespace {

// Host amounts to mole fractions into work vector `word`; false at status 4.
bool fractions(double* amounts, int64_t n, Work word, int64_t* status) {
  TK_FlowsToFractions(&n, amounts, work_vector(word), status);
  return *status != LP_STATUS_FAILED;
}

// A liquid's composition estimated from the vapour over its K-values.
void liquid_from_vapour(const double* Y, const double* K, double margin, double* X, int64_t n) {
  // The cap keeps a component with a tiny K from swamping the estimate: y = 0.3 with K = 0.5 and
  // margin 1.1 gives 0.545, while K = 0.2 would give 1.36 and is cut to 1.
  for (int64_t i = 0; i < n; ++i) X[i] = std::min(1.0, Y[i] / K[i] / margin);
}

}  // namespace

// The order matters: K-values first, then the vapour estimated from them, then absent liquids
// estimated from that vapour, and the properties last. Each estimate also renews its host-order
// work vector, which the molar weights read. False as soon as one conversion fails.
bool phase_properties(Args& a, const Params& p, double T_K, double Pe, int s, bool estimate_vapour) {
  const int64_t n = a.nx1;
  for (int64_t i = 1; i <= n; ++i) {
    a.K1[i - 1] = k_value(p, kAKVL1, i, T_K, Pe);
    a.K2[i - 1] = k_value(p, kAKVL2, i, T_K, Pe);
  }
  if (estimate_vapour) {
    for (int64_t i = 0; i < n; ++i) {
      // With both liquids present, a component follows the liquid richer in it, each with its own
      // K-value; a tie goes to liquid 2. For x1 = 0.4, x2 = 0.1 and K1 = 2 the amount is 0.8.
      const bool from_liquid1 = s == kLiquid1Only || (s != kLiquid2Only && a.X1[i] > a.X2[i]);
      a.Y[i] = from_liquid1 ? std::min(1.0, a.K1[i] * a.X1[i]) : std::min(1.0, a.K2[i] * a.X2[i]);
    }
    if (!fractions(a.Y, a.ny, Work::kVapourHost, a.status)) return false;
  }
  switch (s) {
    case kLiquid1Only:
      liquid_from_vapour(a.Y, a.K2, kAbsentLiquidMargin, a.X2, n);
      if (!fractions(a.X2, a.nx2, Work::kLiquid2Host, a.status)) return false;
      break;
    case kLiquid2Only:
      liquid_from_vapour(a.Y, a.K1, kAbsentLiquidMargin, a.X1, n);
      if (!fractions(a.X1, a.nx1, Work::kLiquid1Host, a.status)) return false;
      break;
    // Neither liquid is there, so both are estimated from the vapour, without the margin.
    case kNoLiquid:
      liquid_from_vapour(a.Y, a.K2, 1.0, a.X2, n);
      if (!fractions(a.X2, a.nx2, Work::kLiquid2Host, a.status)) return false;
      liquid_from_vapour(a.Y, a.K1, 1.0, a.X1, n);
      if (!fractions(a.X1, a.nx1, Work::kLiquid1Host, a.status)) return false;
      break;
    default:
      break;
  }
  // Summed after the estimates, so that the properties belong to the compositions the host gets
  // back.
  const double S1 = sum_of(a.X1, a.nx1), S2 = sum_of(a.X2, a.nx2), S3 = sum_of(a.Y, a.ny);
  const double T = a.T;
  *a.HL1 = phase_enthalpy(p, kAHL1, a.X1, S1, T, Pe, n);
  *a.HL2 = phase_enthalpy(p, kAHL2, a.X2, S2, T, Pe, n);
  *a.HV = phase_enthalpy(p, kAHV, a.Y, S3, T, Pe, n);
  // The molar weights from the host-order mole fractions, the share left by the
  // host's sums counted as empty.
  *a.MWL1 = molar_weight(p, kMW, work_vector(Work::kLiquid1Host), S1, n);
  *a.MWL2 = molar_weight(p, kMW, work_vector(Work::kLiquid2Host), S2, n);
  *a.MWV = molar_weight(p, kMW, work_vector(Work::kVapourHost), S3, n);
  *a.RHOL1 = liquid_density(p, kAVL1, T);
  *a.RHOL2 = liquid_density(p, kAVL2, T);
  *a.DENL1 = *a.RHOL1 / *a.MWL1;
  *a.DENL2 = *a.RHOL2 / *a.MWL2;
  *a.DENV = vapour_molar_density(p, kAVV, T, T_K, Pe);
  return true;
}

// The liquids are labelled by density, so equal densities give nothing to tell them apart by.
void warn_equal_densities(Args& a, int s) {
  if (!equal_densities(s, *a.RHOL1, *a.RHOL2)) return;
  message(severity_of(2),
          "pFlash3_par-W-Liquid 1 and Liquid 2 mass densities are equal and both liquid phases are present\\n");
  raise_status(a.status, 2);
}

// Takes the state after relabelling, so the markers match the swapped slots. With liquid 1 alone,
// abs1 is 0 and abs2 is 0.1; with two liquids or none, both are 0.
void set_absent_markers(Args& a, int s) {
  *a.abs1 = s == kLiquid2Only ? kAbsentMarker : 0.0;
  *a.abs2 = s == kLiquid1Only ? kAbsentMarker : 0.0;
}

// Must run before the store: plan_tests pairs the host's fractions with the blocks, so both have
// to carry the new labels by then.
void flip_liquids(Args& a, Params& p, bool properties_ran) {
  if (print_level_at_least(2)) {
    message(severity_of(2), "pFlash3_par-W-Liquid phases have flipped around\\n");
    raise_status(a.status, 2);
  }
  const int64_t n = a.nx1;
  // When phase_properties did not run, as for a single component after the first call, these slots
  // keep their labels; the K-values and the blocks are exchanged either way.
  if (properties_ran) {
    std::swap_ranges(a.X1, a.X1 + n, a.X2);
    for (auto [one, two] : {std::pair{a.FL1, a.FL2}, std::pair{a.HL1, a.HL2}, std::pair{a.RHOL1, a.RHOL2},
                            std::pair{a.DENL1, a.DENL2}, std::pair{a.MWL1, a.MWL2}})
      std::swap(*one, *two);
  }
  std::swap_ranges(a.K1, a.K1 + n, a.K2);
  p.exchange(kAVL1, kAVL2);
  p.exchange(kAHL1, kAHL2);
  p.exchange(kAKVL1, kAKVL2);
}

// Only blocks of phases present are tested. The K-values depend on their liquid alone, not on the
// vapour, and only they take the relaxation weight w. FL1 = FL2 = 0.5 leaves no vapour, so kAVV
// and kAHV go untested. The molar weights get no test.
void plan_tests(const Args& a, Params& p, double w) {
  const bool liquid1 = *a.FL1 > kLiquidPresent, liquid2 = *a.FL2 > kLiquidPresent;
  const bool vapour = 1.0 - *a.FL1 - *a.FL2 > kLiquidPresent;
  p.test(kAVL1, liquid1);
  p.test(kAVL2, liquid2);
  p.test(kAVV, vapour);
  p.test(kAHV, vapour);
  p.test(kAKVL1, liquid1, w);
  p.test(kAKVL2, liquid2, w);
  p.test(kAHL1, liquid1);
  p.test(kAHL2, liquid2);
}

void print_results(const char* label, const PlatformCall& setup, const Args& a, bool with_molar) {
  if (!print_level_at_least(2)) return;
  print_scalar(label, "Liquid 1 Fraction", *a.FL1);
  print_scalar(label, "Liquid 2 Fraction", *a.FL2);
  setup.print_vector(label, "K Values/Liq 1", a.K1, a.nx1);
  setup.print_vector(label, "K Values/Liq 2", a.K2, a.nx1);
  const std::pair<const char*, const double*> scalars[] = {
      {"Liquid 1 Enthalpy", a.HL1},      {"Liquid 2 Enthalpy", a.HL2},      {"Vapour Enthalpy", a.HV},
      {"Liquid 1 Mass Density", a.RHOL1}, {"Liquid 2 Mass Density", a.RHOL2}, {"Liquid 1 Molar Density", a.DENL1},
      {"Liquid 2 Molar Density", a.DENL2}, {"Vapour Molar Density", a.DENV},  {"Liquid 1 Molar Wt.", a.MWL1},
      {"Liquid 2 Molar Wt.", a.MWL2},    {"Vapor Molar Wt.", a.MWV},
  };
  // The short print takes the first five entries, so the enthalpies and mass densities must stay
  // at the head of the list.
  const std::size_t count = with_molar ? std::size(scalars) : 5;
  for (std::size_t k = 0; k < count; ++k) print_scalar(label, scalars[k].first, *scalars[k].second);
}

}  // namespace lp::params::three_phase
