#include "params/liquid_liquid_fit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "hostlink/messages.h"
#include "hostlink/options.h"
#include "localprops/host_abi.h"
#include "params/key_components.h"
#include "params/liquid_split_call.h"
#include "params/liquid_split_state.h"
#include "params/fresh_models.h"
#include "params/work_block.h"
#include "procif/unit_conversions.h"
#include "rigorous/platform_bridge.h"
#include "rigorous/salpar.h"

namespace lp::params::lle {
namespace {

using datasets::Member;
using namespace rigorous;
using units::Quantity;

constexpr double kEstimateDivisor = 1.1;        // an absent liquid from the present one
constexpr double kAbsentMarker = 0.1;

// Where each block of the variant's layout sits.
struct Blocks {
  std::size_t akll, ahl1, ahl2, avl1, avl2, mw;
};

std::size_t block_of(std::span<const BlockLayout> layout, Member member, int64_t phase) {
  for (std::size_t b = 0; b < layout.size(); ++b)
    if (layout[b].member == member && layout[b].phase == phase) return b;
  return layout.size();  // not reached for the two procedures' layouts
}

Blocks blocks_of(std::span<const BlockLayout> layout) {
  return {block_of(layout, Member::AKLL, 0), block_of(layout, Member::AHL, 1), block_of(layout, Member::AHL, 2),
          block_of(layout, Member::AVL, 1),  block_of(layout, Member::AVL, 2), block_of(layout, Member::MW, 0)};
}

// T and P of the call in kernel units, both by the module's conversions: llekc_par with the host
// pressure raised to the clamp first; pLLE_par with the pascal raised to the clamp after.
void take_state(const Variant& v, PlatformCall& call, double T, double P) {
  if (v.module_units) {
    call.units = module_units();
    call.take_state(T, P);
    return;
  }
  call.P_host = P;
  call.T_K = to_kelvin(T);
  call.P_Pa = std::max(to_pascal(P), units::kPressureClamp_Pa);
}

double enthalpy_to_host(const Variant& v, double h) {
  if (v.module_units)
    return h * units::convert(Quantity::GPQHOL, 1.0, units::kToHost, units::kMetric) *
           units::convert(Quantity::GPMASS, 1.0, units::kToInternal, units::kMetric);
  return TK_EnthalpyToHost(&h);
}

// SALPAR's per-component results (kernel order) that the two procedures read, wherever they
// are held.
struct KernelVectors {
  const double *hl1_a, *hl1_b, *hl2_a, *hl2_b, *kd_I, *kd_J, *mw;
};

KernelVectors in_result(const SalparResult& r) {
  return {r.hl1_a.data(), r.hl1_b.data(), r.hl2_a.data(), r.hl2_b.data(), r.kd_I.data(), r.kd_J.data(), r.mw.data()};
}

// llekc_par keeps them in the shared work block (GPLAWS), at the places the three-phase
// procedure gives them there: base and o1 the liquid-1 enthalpy, o2 and o3 the liquid-2 enthalpy,
// o13 and o14 the distribution coefficients, o22 the molar weights.
KernelVectors in_work_block(const SalparResult& r, int64_t base, int64_t n) {
  const std::pair<int, const std::vector<double>*> placed[] = {{0, &r.hl1_a}, {1, &r.hl1_b},  {2, &r.hl2_a},
                                                                {3, &r.hl2_b}, {13, &r.kd_I}, {14, &r.kd_J},
                                                                {22, &r.mw}};
  for (const auto& [k, v] : placed) std::copy(v->begin(), v->end(), HS_Real(base + k * n));
  const auto at = [&](int k) { return static_cast<const double*>(HS_Real(base + k * n)); };
  return {at(0), at(1), at(2), at(3), at(13), at(14), at(22)};
}

// Into host order and host units.
Params fitted_parameters(const Variant& v, const Blocks& b, const PlatformCall& setup, const KernelVectors& k,
                         const SalparResult& r, int64_t n) {
  Params p(v.layout, n);
  const auto I = host_order(setup, k.kd_I, n), J = host_order(setup, k.kd_J, n);
  const auto a1 = host_order(setup, k.hl1_a, n), b1 = host_order(setup, k.hl1_b, n);
  const auto a2 = host_order(setup, k.hl2_a, n), b2 = host_order(setup, k.hl2_b, n);
  constexpr double c = kCelsiusOffset_K;
  for (int64_t i = 1; i <= n; ++i) {
    const auto u = static_cast<std::size_t>(i - 1);
    p(b.akll, i, 1) = I[u] + c * J[u];
    p(b.akll, i, 2) = J[u];
    p(b.ahl1, i, 1) = enthalpy_to_host(v, a1[u] + c * b1[u]);
    p(b.ahl1, i, 2) = enthalpy_to_host(v, b1[u]);
    p(b.ahl2, i, 1) = enthalpy_to_host(v, a2[u] + c * b2[u]);
    p(b.ahl2, i, 2) = enthalpy_to_host(v, b2[u]);
  }
  liquid_volume_to_host(setup.units, r.vl1_a, r.vl1_b, p, b.avl1);
  liquid_volume_to_host(setup.units, r.vl2_a, r.vl2_b, p, b.avl2);
  const auto mw = host_order(setup, k.mw, n);
  for (int64_t i = 1; i <= n; ++i) p(b.mw, i, 1) = mw[static_cast<std::size_t>(i - 1)];
  return p;
}

// ---- The liquid-split test -----------------------------------------------------------------

// The split test of a lone liquid (s = 1 or -1). On return s is 2 when the liquid splits, and x1,
// x2 (Work::kLiquid1, kLiquid2) and the host-order fractions (kLiquid1Host, kLiquid2Host) describe the liquids as labelled.
// False at status 4.
bool test_for_split(const Variant& v, LiquidLiquid& a, const PlatformCall& setup,
                    const KeyComponents* keys, SplitChoice choice, int& s, bool& exchanged, int64_t* status) {
  const int64_t n = a.NX1;
  const double r = liquid1_share(*a.FL1, *a.FL2);
  const int feed_liquid = v.second_variant ? (*a.FL1 > *a.FL2 ? 1 : 2) : choice.feed_liquid;
  const Work feed = feed_liquid == 1 ? Work::kLiquid1 : Work::kLiquid2;
  SplitOutcome o;
  if (v.second_variant) {  // the work space in the host's store
    if (int64_t code = 0; !liquid_split_in_store(setup, n, setup.T_K, setup.P_Pa, r, feed, o, code)) {
      message(kSeverityError, v.procedure.allocation_failure_text, &code);
      *status = LP_STATUS_FAILED;
      return false;
    }
  } else {
    std::vector<double> work(static_cast<std::size_t>(liquid_split_work_words(n)), 0.0);
    o = liquid_split(setup, n, setup.T_K, setup.P_Pa, r, work_vector(feed), work.data());
  }

  const int64_t rc = o.return_code;
  if (v.split_report_prefix) report_split(v.split_report_prefix, rc);
  if (rc == kSplitFound) {
    s = kTwoLiquids;
    exchanged = keys ? keys_call_for_exchange(*keys) : split_exchanges_liquids(o.beta, r);
    if (exchanged) exchange_kernel_liquids(n);
    if (!liquids_to_host(setup, n, a.X1, a.X2, status)) return false;
  } else {
    if (v.second_variant) warn_failed_split(v.procedure.name, rc, status);
    liquids_from_fractions(setup, n);
  }
  if (v.second_variant) {
    *a.FL1 = exchanged ? 1.0 - o.beta : o.beta;
    *a.FL2 = exchanged ? o.beta : 1.0 - o.beta;
  }
  return true;
}

// ---- Current-state values ------------------------------------------------------------------

// The composition of an absent liquid from the present one, then its mole fractions. False at
// status 4.
bool estimate_absent_liquid(LiquidLiquid& a, int s, int64_t* status) {
  int64_t n = a.NX1;
  if (s == kLiquid1Only) {
    for (int64_t i = 0; i < n; ++i) a.X2[i] = a.X1[i] / kEstimateDivisor;
    TK_FlowsToFractions(&n, a.X2, work_vector(Work::kLiquid2Host), status);
  } else if (s == kLiquid2Only) {
    for (int64_t i = 0; i < n; ++i) a.X1[i] = a.X2[i] / kEstimateDivisor;
    TK_FlowsToFractions(&n, a.X1, work_vector(Work::kLiquid1Host), status);
  }
  return *status != LP_STATUS_FAILED;
}

// Molar enthalpy, molar weight, mass and molar density of one liquid.
void liquid_values(const Variant& v, const Params& p, const Blocks& b, std::size_t ahl, std::size_t avl,
                   const double* X, const double* fractions, int64_t n, double T, double* H, double* MW,
                   double* rho, double* den) {
  const double S = sum_of(X, n);
  *H = phase_enthalpy(p, ahl, X, S, T, 0.0, n);  // two columns: no pressure term
  *MW = molar_weight(p, b.mw, v.molar_weight_from_host ? X : fractions, S, n);
  *rho = liquid_density(p, avl, T);
  *den = *rho / *MW;
}

// KLL at T, the absent liquid, the phase properties and the equal-densities warning. False at
// status 4.
bool current_state_values(const Variant& v, LiquidLiquid& a, const Params& p, const Blocks& b, int s,
                          int64_t* status) {
  const int64_t n = a.NX1;
  for (int64_t i = 1; i <= n; ++i) a.KLL[i - 1] = p(b.akll, i, 1) + p(b.akll, i, 2) * a.T;
  if (!estimate_absent_liquid(a, s, status)) return false;
  liquid_values(v, p, b, b.ahl1, b.avl1, a.X1, work_vector(Work::kLiquid1Host), n, a.T, a.HL1, a.MWL1, a.RHOL1, a.DENL1);
  liquid_values(v, p, b, b.ahl2, b.avl2, a.X2, work_vector(Work::kLiquid2Host), n, a.T, a.HL2, a.MWL2, a.RHOL2, a.DENL2);
  if (equal_densities(s, *a.RHOL1, *a.RHOL2)) {
    message(kSeverityInfo, v.equal_densities_text);
    raise_status(status, 2);
  }
  return true;
}

// ---- The flip ------------------------------------------------------------------------------

void exchange_liquids(const Variant& v, LiquidLiquid& a, Params& p, const Blocks& b, bool host_values) {
  const int64_t n = a.NX1;
  if (host_values || v.invert_kll_in_every_flip)
    for (int64_t i = 0; i < a.NKLL; ++i) a.KLL[i] = 1.0 / std::max(a.KLL[i], kKllFloor);
  if (host_values) {
    std::swap_ranges(a.X1, a.X1 + n, a.X2);
    std::swap(*a.FL1, *a.FL2);
    std::swap(*a.DENL1, *a.DENL2);
    std::swap(*a.RHOL1, *a.RHOL2);
    std::swap(*a.HL1, *a.HL2);
    std::swap(*a.MWL1, *a.MWL2);
  }
  p.exchange(b.avl1, b.avl2);
  p.exchange(b.ahl1, b.ahl2);
  for (int64_t i = 1; i <= n; ++i) relinearise_inverse(p(b.akll, i, 1), p(b.akll, i, 2), a.T);
}

double output_value(const LiquidLiquid& a, Output o) {
  switch (o) {
    case Output::FL1: return *a.FL1;
    case Output::FL2: return *a.FL2;
    case Output::HL1: return *a.HL1;
    case Output::HL2: return *a.HL2;
    case Output::RHOL1: return *a.RHOL1;
    case Output::RHOL2: return *a.RHOL2;
    case Output::DENL1: return *a.DENL1;
    case Output::DENL2: return *a.DENL2;
    case Output::MWL1: return *a.MWL1;
    case Output::MWL2: return *a.MWL2;
    case Output::KLL: break;
  }
  return 0.0;
}

}  // namespace

void relinearise_inverse(double& a, double& b, double T) {
  const double K = std::max(a + b * T, kKllFloor);
  const double a_new = (a + 2.0 * b * T) / K / K;
  b = -b / K / K;
  a = a_new;
}

void fit_liquid_liquid(const Variant& v, LiquidLiquid& a, const Labelling* labelling, double* dataset,
                       int64_t* status, const int64_t* host_call_record, double* state, int64_t icall) {
  const ProcedureInfo& procedure = v.procedure;
  // llekc_par: the shared work block first of all, whatever ICALL asks of it (2 releases it).
  int64_t base = 0, offsets[kWorkBlockVectors - 1];
  if (v.second_variant) work_block_offsets(a.NX1, base, offsets, icall);
  const CallStart start = begin_call(procedure, icall, state, status);
  if (start.ended) return;
  // pLLE_par clears the first-call marker on every way out, llekc_par as soon as it is read.
  if (v.second_variant && start.first_call && icall != LP_ICALL_PRECALL) state[0] = 0.0;
  const CallStart ends_first_call = v.second_variant ? CallStart{} : start;
  const FirstCallEnd end(ends_first_call, state);

  sync_split_history(state, option_real(LP_OPTION_TIME));
  PlatformCall setup;
  if (!setup_call(host_call_record, setup, status)) return;
  if (!sizes_match(procedure, setup, {a.NX1, a.NX2, a.NKLL}, status)) return;
  if (!std::isfinite(a.T) || !std::isfinite(a.P) || !std::isfinite(*a.FL1) || !std::isfinite(*a.FL2)) {
    message(kSeverityError,
            (std::string(procedure.name) + "-F-Temperature, pressure and liquid fractions must be finite numbers.\\n")
                .c_str());
    *status = LP_STATUS_FAILED;
    return;
  }
  const bool by_keys = labelling && !labelling->by_density;
  if (by_keys && labelling->nkeys < 0) {
    message(kSeverityError, (std::string(procedure.name) + "-F-Key component count %d is negative.\\n").c_str(),
            &labelling->nkeys);
    *status = LP_STATUS_FAILED;
    return;
  }
  const int64_t n = a.NX1;
  if (v.second_variant && !work_block_ready(n, base)) {
    message(kSeverityError, procedure.allocation_failure_text, &work_block().last_code);
    *status = LP_STATUS_FAILED;
    return;
  }
  if (print_level_at_least(2)) {
    setup.print_inputs(v.input_label, kPrintLiquid, a.T, a.P, a.X1, a.NX1);
    setup.print_inputs(v.input_label, kPrintVapour, a.T, a.P, a.X2, a.NX2);
  }
  take_state(v, setup, a.T, a.P);
  if (!fractions_in_kernel_order(setup, a.X1, n, Work::kLiquid1Host, Work::kLiquid1, status)) return;
  if (!fractions_in_kernel_order(setup, a.X2, n, Work::kLiquid2Host, Work::kLiquid2, status)) return;
  const KeyComponents keys =
      by_keys ? key_components(setup, n, labelling->keys, labelling->nkeys, labelling->key_length) : KeyComponents{};

  const SplitChoice choice = choose_split_state(*a.FL1, *a.FL2, a.X1, a.X2, n, v.distinct_liquids);
  int s = choice.state;
  bool exchanged = false;
  if ((s == kLiquid1Only || s == kLiquid2Only) &&
      !test_for_split(v, a, setup, by_keys ? &keys : nullptr, choice, s, exchanged, status))
    return;

  SalparInput in = salpar_input(setup, n, procedure.flags, setup.T_K, setup.P_Pa);
  in.s1 = sum_of(a.X1, n);
  in.s2 = sum_of(a.X2, a.NX2);
  SalparResult& r = reused_salpar_result(n);
  salpar(in, r, *status);
  if (*status == LP_STATUS_FAILED) return;
  const Blocks b = blocks_of(v.layout);
  Params p = fitted_parameters(v, b, setup, v.second_variant ? in_work_block(r, base, n) : in_result(r), r, n);
  print_parameters(v.parameter_label, setup, p);

  // The host values are recomputed on the first call and whenever there is more than one
  // component; otherwise they stay as the host passed them.
  const bool host_values = start.first_call || n > 1;
  bool f0 = false;
  if (host_values) {
    if (!current_state_values(v, a, p, b, s, status)) return;
    if (start.first_call) {
      f0 = s == kTwoLiquids && identical_liquids(a.X1, a.X2, a.NX1, *a.FL1, *a.FL2) && *a.RHOL2 < *a.RHOL1;
      init_split_history(state, s, *a.RHOL1, *a.RHOL2);
    }
  }

  FlipDecision d{false, s};
  if (by_keys) {
    d = label_liquids_by_keys(keys, s, a.X1, a.X2);
  } else {
    const bool from = start.first_call ? f0 : v.second_variant && exchanged;
    d = label_liquids_by_density(state, s, *a.RHOL1, *a.RHOL2, from);
  }
  if (d.flip) {
    if (print_level_at_least(2)) {
      message(kSeverityInfo, v.flip_text);
      raise_status(status, 2);
    }
    exchange_liquids(v, a, p, b, host_values);
  }

  const auto plan = [&](Params& q) {
    const bool liquid1 = *a.FL1 > kLiquidPresent, liquid2 = *a.FL2 > kLiquidPresent;
    q.test(b.akll, liquid1 && liquid2);
    q.test(b.ahl1, liquid1);
    q.test(b.avl1, liquid1);
    q.test(b.ahl2, liquid2);
    q.test(b.avl2, liquid2);
  };
  if (!store_parameters(procedure, icall, state, dataset, status, p, plan)) return;
  // The outputs are written once nothing can refuse the call.
  if (labelling) {
    *labelling->ABS1 = d.state == kLiquid2Only ? kAbsentMarker : 0.0;
    *labelling->ABS2 = d.state == kLiquid1Only ? kAbsentMarker : 0.0;
  }

  if (print_level_at_least(2))
    for (const PrintedOutput& o : v.outputs) {
      if (o.what == Output::KLL)
        setup.print_vector(v.output_label, o.name, a.KLL, n);
      else
        print_scalar(v.output_label, o.name, output_value(a, o.what));
    }
}

}  // namespace lp::params::lle
