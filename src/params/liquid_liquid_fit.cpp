#include "params/liquid_liquid_fit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "hostlink/messages.h"
#include "hostlink/options.h"
#include "params/liquid_split_state.h"
#include "procif/unit_conversions.h"
#include "rigorous/platform_bridge.h"
#include "rigorous/salpar.h"

namespace lp::params::lle {
namespace {

using datasets::Member;
using namespace rigorous;
using units::Quantity;

constexpr double kEstimateDivisor = 1.1;        // an absent liquid from the present one
constexpr double kSumFloor = 1e-10;             // divisor of the phase enthalpies
constexpr double kEqualDensities_kg_m3 = 1e-5;  // two liquids closer than this are reported
constexpr double kIdenticalComposition = 0.01;  // identical-liquids flag of the first call
constexpr double kIdenticalFractions = 1e-8;
constexpr double kKernelPressureFloor_Pa = 1.0;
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

// T and P of the call in kernel units.
struct KernelState {
  double T_K;
  double P_Pa;
};

KernelState kernel_state(const Variant& v, double T, double P) {
  if (v.module_units) {
    const double floor_bar = units::convert(Quantity::GPPRES, 1.0, units::kToHost, units::kMetric);
    return {units::convert(Quantity::GPTEMP, T, units::kToInternal, units::kMetric),
            units::convert(Quantity::GPPRES, std::max(P, floor_bar), units::kToInternal, units::kMetric)};
  }
  return {to_kelvin(T), std::max(to_pascal(P), kKernelPressureFloor_Pa)};
}

double enthalpy_to_host(const Variant& v, double h) {
  if (v.module_units)
    return h * units::convert(Quantity::GPQHOL, 1.0, units::kToHost, units::kMetric) *
           units::convert(Quantity::GPMASS, 1.0, units::kToInternal, units::kMetric);
  return TK_EnthalpyToHost(&h);
}

// SALPAR's kernel-order results in host order and host units.
Params fitted_parameters(const Variant& v, const Blocks& b, const CallSetup& setup, const SalparResult& r,
                         int64_t n) {
  Params p(v.layout, n);
  const auto I = host_order(setup, r.kd_I), J = host_order(setup, r.kd_J);
  const auto a1 = host_order(setup, r.hl1_a), b1 = host_order(setup, r.hl1_b);
  const auto a2 = host_order(setup, r.hl2_a), b2 = host_order(setup, r.hl2_b);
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
  liquid_volume_to_host(r.vl1_a, r.vl1_b, p, b.avl1);
  liquid_volume_to_host(r.vl2_a, r.vl2_b, p, b.avl2);
  molar_weights_to_host(setup, r.mw, p, b.mw);
  return p;
}

// ---- Key components ------------------------------------------------------------------------

// Positions of the matched key components: in kernel order (x1, x2) and in host order (X1, X2),
// 0 where no component of the call has the key's name.
struct KeyMap {
  std::vector<int64_t> kernel, host;
};

// The 8-character platform name against a blank-padded field of `length` characters.
bool same_name(const char* name8, const char* field, int64_t length) {
  const int64_t span = std::max<int64_t>(8, length);
  for (int64_t c = 0; c < span; ++c) {
    const char from_name = c < 8 ? name8[c] : ' ';
    const char from_field = c < length ? field[c] : ' ';
    if (from_name != from_field) return false;
  }
  return true;
}

KeyMap key_map(const CallSetup& setup, const Labelling& l, int64_t n) {
  const auto count = static_cast<std::size_t>(l.nkeys);
  KeyMap m{std::vector<int64_t>(count, 0), std::vector<int64_t>(count, 0)};
  for (int64_t i = 1; i <= n; ++i) {
    int64_t component = setup.component_list()[i - 1];
    char name[8];
    TK_GetComponentInfo(&component, name, 8);
    for (std::size_t j = 0; j < count; ++j)
      if (same_name(name, l.keys + static_cast<int64_t>(j) * l.key_length, l.key_length)) {
        m.kernel[j] = i;
        m.host[j] = setup.component_map()[i - 1];
        break;
      }
  }
  return m;
}

double key_sum(const std::vector<int64_t>& positions, const double* v) {
  double s = 0.0;
  for (int64_t k : positions)
    if (k > 0) s += v[k - 1];
  return s;
}

// ---- The liquid-split test -----------------------------------------------------------------

// EQ_LiquidSplit on a copy of feed, with the compositions at work words 1 and 3 and its work
// space laid out in work (split_work_words(n) reals). Returns the return code; beta receives the
// solver's liquid-1 fraction.
int64_t liquid_split(const CallSetup& setup, int64_t n, const KernelState& at, double r, const double* feed,
                     double* work, double& beta) {
  double* fractions = work;  // r, 1 - r and the third phase fraction, consecutive
  fractions[0] = r;
  fractions[1] = 1.0 - r;
  fractions[2] = 0.0;
  double* z = work + 3;
  std::copy(feed, feed + n, z);
  double* next = z + n;
  double* w[35];  // arguments 12 to 46
  for (int arg = 12; arg <= 46; ++arg) {
    w[arg - 12] = next;
    next += arg == 16 ? 1 : (arg == 18 || arg == 19) ? n + 1 : arg == 37 ? n * n : arg == 42 ? 2 * n : n;
  }
  int64_t rc = 0;
  EQ_LiquidSplit(&n, &at.T_K, &at.P_Pa, &fractions[0], &fractions[1], &rc, setup.component_list(),
                 setup.option_record(), z, work_vector(1), work_vector(3), w[0], w[1], w[2], w[3], w[4], w[5], w[6],
                 w[7], w[8], w[9], w[10], w[11], w[12], w[13], w[14], w[15], w[16], w[17], w[18], w[19], w[20],
                 w[21], w[22], w[23], w[24], w[25], w[26], w[27], w[28], w[29], w[30], w[31], w[32], w[33], w[34],
                 &fractions[2]);
  beta = fractions[0];
  return rc;
}

void raise_status(int64_t* status, int64_t to) { *status = std::max(*status, to); }

// The split test of a lone liquid (s = 1 or -1). On return s is 2 when the liquid splits, and x1,
// x2 (work words 1 and 3) and the fractions at words 9 and 11 describe the liquids as labelled.
// False at status 4.
bool test_for_split(const Variant& v, LiquidLiquid& a, const CallSetup& setup, const KernelState& at,
                    const KeyMap* keys, SplitChoice choice, int& s, bool& exchanged, int64_t* status) {
  const int64_t n = a.NX1;
  const double r = liquid1_share(*a.FL1, *a.FL2);
  const int feed_liquid = v.second_variant ? (*a.FL1 > *a.FL2 ? 1 : 2) : choice.feed_liquid;
  double beta = r;
  int64_t rc = 0;
  if (v.second_variant) {  // the work space in the host's store
    StoreBlocks block;
    int64_t offset = 0;
    if (const int64_t code = block.reserve_real(split_work_words(n), offset); code != HS_OK) {
      message(kSeverityError, v.spec.allocation_failure_text, &code);
      *status = 4;
      return false;
    }
    rc = liquid_split(setup, n, at, r, work_vector(feed_liquid == 1 ? 1 : 3), HS_Real(offset), beta);
  } else {
    std::vector<double> work(static_cast<std::size_t>(split_work_words(n)), 0.0);
    rc = liquid_split(setup, n, at, r, work_vector(feed_liquid == 1 ? 1 : 3), work.data(), beta);
  }

  if (v.split_report_prefix && print_level_at_least(2) && (rc == 1 || rc >= 2)) {
    const std::string text = std::string(v.split_report_prefix) +
                             (rc == 1 ? ": Liquid phase split established." : ": Single Liquid phase established.") +
                             "(Return code from EQ_LiquidSplit is %d).\\n";
    message(kSeverityInfo, text.c_str(), &rc);
  }
  int64_t count = n;
  if (rc == 1) {
    s = kTwoLiquids;
    exchanged = keys ? key_sum(keys->kernel, work_vector(3)) < key_sum(keys->kernel, work_vector(1))
                     : split_exchanges_liquids(beta, r);
    if (exchanged) std::swap_ranges(work_vector(1), work_vector(1) + n, work_vector(3));
    TK_KernelToHostOrder(&count, setup.component_map(), work_vector(1), a.X1);
    TK_KernelToHostOrder(&count, setup.component_map(), work_vector(3), a.X2);
    TK_FlowsToFractions(&count, a.X1, work_vector(9), status);
    if (*status == 4) return false;
    TK_FlowsToFractions(&count, a.X2, work_vector(11), status);
    if (*status == 4) return false;
  } else {
    // Whatever the solver left in the compositions is undone.
    if (v.second_variant && rc >= 3) raise_status(status, 2);
    TK_HostToKernelOrder(&count, setup.component_map(), work_vector(9), work_vector(1));
    TK_HostToKernelOrder(&count, setup.component_map(), work_vector(11), work_vector(3));
  }
  if (v.second_variant) {
    *a.FL1 = exchanged ? 1.0 - beta : beta;
    *a.FL2 = exchanged ? beta : 1.0 - beta;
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
    TK_FlowsToFractions(&n, a.X2, work_vector(11), status);
  } else if (s == kLiquid2Only) {
    for (int64_t i = 0; i < n; ++i) a.X1[i] = a.X2[i] / kEstimateDivisor;
    TK_FlowsToFractions(&n, a.X1, work_vector(9), status);
  }
  return *status != 4;
}

// Molar enthalpy, molar weight, mass and molar density of one liquid.
void liquid_values(const Variant& v, const Params& p, const Blocks& b, std::size_t ahl, std::size_t avl,
                   const double* X, const double* fractions, int64_t n, double T, double* H, double* MW,
                   double* rho, double* den) {
  const double S = sum_of(X, n);
  double h = 0.0, m = 0.0;
  const double* weights = v.molar_weight_from_host ? X : fractions;
  for (int64_t i = 1; i <= n; ++i) {
    h += X[i - 1] * (p(ahl, i, 1) + p(ahl, i, 2) * T);
    m += p(b.mw, i, 1) * weights[i - 1];
  }
  *H = h / std::max(S, kSumFloor);
  *MW = m + kEmptyPhaseMolarWeight * std::max(1.0 - S, 0.0);
  *rho = 1.0 / (p(avl, 1, 1) + p(avl, 1, 2) * T);
  *den = *rho / *MW;
}

// KLL at T, the absent liquid, the phase properties and the equal-densities warning. False at
// status 4.
bool current_state_values(const Variant& v, LiquidLiquid& a, const Params& p, const Blocks& b, int s,
                          int64_t* status) {
  const int64_t n = a.NX1;
  for (int64_t i = 1; i <= n; ++i) a.KLL[i - 1] = p(b.akll, i, 1) + p(b.akll, i, 2) * a.T;
  if (!estimate_absent_liquid(a, s, status)) return false;
  liquid_values(v, p, b, b.ahl1, b.avl1, a.X1, work_vector(9), n, a.T, a.HL1, a.MWL1, a.RHOL1, a.DENL1);
  liquid_values(v, p, b, b.ahl2, b.avl2, a.X2, work_vector(11), n, a.T, a.HL2, a.MWL2, a.RHOL2, a.DENL2);
  if (s == kTwoLiquids && std::fabs(*a.RHOL1 - *a.RHOL2) < kEqualDensities_kg_m3) {
    message(kSeverityInfo, v.equal_densities_text);
    raise_status(status, 2);
  }
  return true;
}

bool identical_liquids(const LiquidLiquid& a) {
  double largest = 0.0;
  for (int64_t i = 0; i < a.NX1; ++i) largest = std::max(largest, std::fabs(a.X1[i] - a.X2[i]));
  return largest < kIdenticalComposition && std::fabs(*a.FL1 - *a.FL2) < kIdenticalFractions;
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
  for (int64_t k = 1; k <= 2; ++k) std::swap(p(b.avl1, 1, k), p(b.avl2, 1, k));
  for (int64_t i = 1; i <= n; ++i) {
    for (int64_t k = 1; k <= 2; ++k) std::swap(p(b.ahl1, i, k), p(b.ahl2, i, k));
    relinearise_inverse(p(b.akll, i, 1), p(b.akll, i, 2), a.T);
  }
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

bool labels_by_density(const char* criterion, int64_t length) {
  return length >= 7 && std::memcmp(criterion, "Density", 7) == 0;
}

void relinearise_inverse(double& a, double& b, double T) {
  const double K = std::max(a + b * T, kKllFloor);
  const double a_new = (a + 2.0 * b * T) / K / K;
  b = -b / K / K;
  a = a_new;
}

void fit_liquid_liquid(const Variant& v, LiquidLiquid& a, const Labelling* labelling, double* dataset,
                       int64_t* status, const int64_t* host_call_record, double* state, int64_t icall) {
  const ProcedureSpec& spec = v.spec;
  const CallStart start = begin_call(spec, icall, state, status);
  if (start.released) return;
  // pLLE_par clears the first-call marker on every way out, llekc_par as soon as it is read.
  if (v.second_variant && start.first_call && icall != kPrecall) state[0] = 0.0;
  const CallStart ends_first_call = v.second_variant ? CallStart{} : start;
  const FirstCallEnd end(ends_first_call, state);

  sync_split_history(state, option_real(kOptTime));
  CallSetup setup;
  if (!setup_call(host_call_record, setup, status)) return;
  if (!sizes_match(spec, setup, {a.NX1, a.NX2, a.NKLL}, status)) return;
  if (!std::isfinite(a.T) || !std::isfinite(a.P) || !std::isfinite(*a.FL1) || !std::isfinite(*a.FL2)) {
    message(kSeverityError,
            (std::string(spec.name) + "-F-Temperature, pressure and liquid fractions must be finite numbers.\\n")
                .c_str());
    *status = 4;
    return;
  }
  const bool by_keys = labelling && !labelling->by_density;
  if (by_keys && labelling->nkeys < 0) {
    message(kSeverityError, (std::string(spec.name) + "-F-Key component count %d is negative.\\n").c_str(),
            &labelling->nkeys);
    *status = 4;
    return;
  }
  const int64_t n = a.NX1;
  if (print_level_at_least(2)) {
    print_inputs(v.input_label, 1, a.T, a.P, setup, a.X1, a.NX1);
    print_inputs(v.input_label, 8, a.T, a.P, setup, a.X2, a.NX2);
  }
  const KernelState at = kernel_state(v, a.T, a.P);
  if (!fractions_in_kernel_order(setup, a.X1, n, 9, 1, status)) return;
  if (!fractions_in_kernel_order(setup, a.X2, n, 11, 3, status)) return;
  const KeyMap keys = by_keys ? key_map(setup, *labelling, n) : KeyMap{};

  const SplitChoice choice = choose_split_state(*a.FL1, *a.FL2, a.X1, a.X2, n, v.distinct_liquids);
  int s = choice.state;
  bool exchanged = false;
  if ((s == kLiquid1Only || s == kLiquid2Only) &&
      !test_for_split(v, a, setup, at, by_keys ? &keys : nullptr, choice, s, exchanged, status))
    return;

  SalparInput in = salpar_input(setup, n, spec.flags, at.T_K, at.P_Pa);
  in.s1 = sum_of(a.X1, n);
  in.s2 = sum_of(a.X2, a.NX2);
  in.s3 = 1.0;
  SalparResult r(n);
  salpar(in, r, *status);
  if (*status == 4) return;
  const Blocks b = blocks_of(v.layout);
  Params p = fitted_parameters(v, b, setup, r, n);
  print_parameters(v.parameter_label, setup, p);

  // The host values are recomputed on the first call and whenever there is more than one
  // component; otherwise they stay as the host passed them.
  const bool host_values = start.first_call || n > 1;
  bool f0 = false;
  if (host_values) {
    if (!current_state_values(v, a, p, b, s, status)) return;
    if (start.first_call) {
      f0 = s == kTwoLiquids && identical_liquids(a) && *a.RHOL2 < *a.RHOL1;
      init_split_history(state, s, *a.RHOL1, *a.RHOL2);
    }
  }

  FlipDecision d{false, s};
  if (by_keys) {
    const double S1k = key_sum(keys.host, a.X1), S2k = key_sum(keys.host, a.X2);
    d.flip = (s == kTwoLiquids && S2k < S1k) || (s == kLiquid1Only && S1k > 0.5) || (s == kLiquid2Only && S2k < 0.5);
    if (d.flip && (s == kLiquid1Only || s == kLiquid2Only)) d.state = -s;
  } else {
    const bool from = start.first_call ? f0 : v.second_variant && exchanged;
    d = label_liquids_by_density(state, s, *a.RHOL1, *a.RHOL2, from);
  }
  if (labelling) {
    *labelling->ABS1 = d.state == kLiquid2Only ? kAbsentMarker : 0.0;
    *labelling->ABS2 = d.state == kLiquid1Only ? kAbsentMarker : 0.0;
  }
  if (d.flip) {
    if (print_level_at_least(2)) {
      message(kSeverityInfo, v.flip_text);
      raise_status(status, 2);
    }
    exchange_liquids(v, a, p, b, host_values);
  }

  datasets::Record* set = open_data_set(spec, icall, state, dataset, status, p);
  if (!set) return;
  if (icall != kPrecall) {
    const bool liquid1 = *a.FL1 > kLiquidPresent, liquid2 = *a.FL2 > kLiquidPresent;
    p.test(b.akll, liquid1 && liquid2);
    p.test(b.ahl1, liquid1);
    p.test(b.avl1, liquid1);
    p.test(b.ahl2, liquid2);
    p.test(b.avl2, liquid2);
    test_against(*set, p, dataset);
  }
  copy_into(*set, p);

  if (print_level_at_least(2))
    for (const PrintedOutput& o : v.outputs) {
      if (o.what == Output::KLL)
        print_vector(v.output_label, setup, o.name, a.KLL, n);
      else
        print_scalar(v.output_label, o.name, output_value(a, o.what));
    }
}

}  // namespace lp::params::lle
