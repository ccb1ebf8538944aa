// llekc_par (GPLLLEKC): pLLE_par's local models of two liquids without vapour, with the labels
// chosen by the host: by density (as pLLE_par) or by key components, which gather in liquid 2.
// It converts with the module's own metric factors, writes the split test's liquid fractions and
// the absent-liquid markers back to the host, and changes the sign of the data-set number it is
// given at each refresh beyond tolerance. The steps are those of liquid_liquid_fit; this file
// holds what is llekc_par's own.
#include <cstdint>

#include "hostlink/export_guard.h"
#include "localprops/host_abi.h"
#include "params/key_components.h"
#include "params/liquid_liquid_fit.h"
#include "params/liquid_split_state.h"
#include "params/procedures.h"

namespace lp::params {
namespace {

using datasets::Member;

// The distinct-liquids threshold as the single-precision value of 1e-5.
constexpr double kDistinctLiquidsSingle = 9.999999747378752e-6;  // 1e-5f

constexpr const char* kAkllNames[] = {"AKLL(,1)", "BKLL(,1)"};

// In the order they are printed.
constexpr BlockLayout kLayout[] = {
    {"AHL1", Member::AHL, true, 2, 1, 2},
    {"AHL2", Member::AHL, true, 2, 2, 2},
    {"AVL1", Member::AVL, false, 2, 1, 2},
    {"AVL2", Member::AVL, false, 2, 2, 2},
    {"AKLL", Member::AKLL, true, 2, 0, 1, kAkllNames},
    {"molar weights", Member::MW, true, 1},
};

constexpr lle::PrintedOutput kOutputs[] = {
    {"Liquid 1 Fraction", lle::Output::FL1},       {"Liquid 2 Fraction", lle::Output::FL2},
    {"KLL Values", lle::Output::KLL},              {"Liquid 1 Enthalpy", lle::Output::HL1},
    {"Liquid 2 Enthalpy", lle::Output::HL2},       {"Liquid 1 Mass Density", lle::Output::RHOL1},
    {"Liquid 2 Mass Density", lle::Output::RHOL2}, {"Liquid 1 Molar Density", lle::Output::DENL1},
    {"Liquid 2 Molar Density", lle::Output::DENL2}, {"Liquid 1 Molar Wt.", lle::Output::MWL1},
    {"Liquid 2 Molar Wt.", lle::Output::MWL2},
};

constexpr lle::Variant kLlekc{
    .procedure = {.name = "llekc_par",
                  .flags = rigorous::request(1, 1, 0, 0),
                  .status_one_on_entry = true,
                  .first_call_marker = true,
                  .dataset_word = 16,
                  .sign_follows_output = true,
                  .allocation_failure_text = "Allocation failure in gplllekc, system error code = %d"},
    .input_label = "llekc_par",
    .parameter_label = "llekc_par",
    .output_label = "GPLLLEKC",
    .layout = kLayout,
    .outputs = kOutputs,
    .module_units = true,
    .distinct_liquids = kDistinctLiquidsSingle,
    .split_report_prefix = nullptr,
    .equal_densities_text = "pLLEkc_par-W-Liquid 1 and Liquid 2 mass densities are equal and both liquid phases are present\\n",
    .flip_text = " pLLEkc_par-W-Liquid phases have flipped around\\n",
    .molar_weight_from_host = true,
    .invert_kll_in_every_flip = true,
    .second_variant = true,
};

}  // namespace

void gplllekc(const double* T, const double* P, double* X1, const int64_t* NX1, double* X2, const int64_t* NX2,
              double* FL1, double* FL2, double* KLL, const int64_t* NKLL, double* HL1, double* HL2, double* RHOL1,
              double* RHOL2, double* DENL1, double* DENL2, double* MWL1, double* MWL2, const char* CRIT,
              const char* KEYS, const int64_t* NKEYS, double* dataset, double* ABS1, double* ABS2, int64_t* status,
              const int64_t* host_call_record, double* state, const int64_t*, const int64_t* icall, int64_t crit_length,
              int64_t key_length) {
  lle::LiquidLiquid a{*T, *P, X1, *NX1, X2, *NX2, FL1, FL2, KLL, *NKLL, HL1, HL2, RHOL1, RHOL2, DENL1, DENL2, MWL1,
                      MWL2};
  lle::Labelling labels;
  labels.by_density = labels_by_density(CRIT, crit_length);
  labels.keys = KEYS;
  labels.nkeys = *NKEYS;
  labels.key_length = key_length;
  labels.ABS1 = ABS1;
  labels.ABS2 = ABS2;
  lle::fit_liquid_liquid(kLlekc, a, &labels, dataset, status, host_call_record, state, *icall);
}

}  // namespace lp::params

extern "C" void GPLLLEKC(const double* T, const double* P, double* X1, const int64_t* NX1, double* X2,
                         const int64_t* NX2, double* FL1, double* FL2, double* KLL, const int64_t* NKLL, double* HL1,
                         double* HL2, double* RHOL1, double* RHOL2, double* DENL1, double* DENL2, double* MWL1,
                         double* MWL2, const char* CRIT, const char* KEYS, const int64_t* NKEYS, double* dataset,
                         double* ABS1, double* ABS2, int64_t* status, const int64_t* host_call_record, double* state,
                         const int64_t* unread27, const int64_t* icall, int64_t crit_length, int64_t key_length) {
  lp::guarded("GPLLLEKC", status, [&] {
    lp::params::gplllekc(T, P, X1, NX1, X2, NX2, FL1, FL2, KLL, NKLL, HL1, HL2, RHOL1, RHOL2, DENL1, DENL2, MWL1, MWL2,
                         CRIT, KEYS, NKEYS, dataset, ABS1, ABS2, status, host_call_record, state, unread27, icall,
                         crit_length, key_length);
  });
}
