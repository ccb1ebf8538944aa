// pLLE_par (GPLLLE): the local models of two liquids without vapour (distribution coefficients
// linear in T, liquid enthalpies per component, liquid specific volumes, molar weights), labelled
// liquid 1 and liquid 2 by their densities from call to call. The steps are those of
// liquid_liquid_fit; this file holds what is pLLE_par's own.
#include <cstdint>

#include "hostlink/export_guard.h"
#include "localprops/host_abi.h"
#include "params/liquid_liquid_fit.h"
#include "params/liquid_split_state.h"
#include "params/procedures.h"

namespace lp::params {
namespace {

using datasets::Member;

// One printed name per coefficient, so the length must agree with the 2 in the AKLL entry of
// kLayout.
constexpr const char* kAkllNames[] = {"AKLL(i,1)", "BKLL(i,1)"};
constexpr const char* kAhl1Names[] = {"AHL1(i,1)", "AHL1(i,2)"};
// Both enthalpy blocks lie in the data set member AHL, as phases 1 and 2 of 2. The liquid number
// in the printed names tells them apart.
constexpr const char* kAhl2Names[] = {"AHL2(i,1)", "AHL2(i,2)"};

// In the order they are printed.
constexpr BlockLayout kLayout[] = {
    {"AKLL", Member::AKLL, true, 2, 0, 1, kAkllNames},
    {"AHL1", Member::AHL, true, 2, 1, 2, kAhl1Names},
    {"AHL2", Member::AHL, true, 2, 2, 2, kAhl2Names},
    {"AVL1", Member::AVL, false, 2, 1, 2},
    {"AVL2", Member::AVL, false, 2, 2, 2},
    {"Component Molar Weights", Member::MW, true, 1},
};

// The enumerator picks the value and the text is its label. Densities and molar weights are also
// arguments of gpllle, but they are not in this list.
constexpr lle::PrintedOutput kOutputs[] = {
    {"KLL values", lle::Output::KLL},
    {"Liquid 1 Enthalpy", lle::Output::HL1},
    {"Liquid 2 Enthalpy", lle::Output::HL2},
    {"Liquid 1 Fraction", lle::Output::FL1},
    {"Liquid 2 Fraction", lle::Output::FL2},
};

// The flags request the two liquids and neither free water nor vapour. The designated initialisers
// have to follow the order in which Variant declares its members. In the two warning texts the
// doubled backslash leaves a backslash and an n in the string, not a line break.
constexpr lle::Variant kPlle{
    .procedure = {.name = "pLLE_par/GPLLLE",
                  .flags = rigorous::request(1, 1, 0, 0),
                  .status_one_on_entry = true,
                  .first_call_marker = true,
                  .dataset_word = 16},
    .input_label = "pLLE_par/GPLLLE",
    .parameter_label = "pLLE_par/GPLLLE",
    .output_label = "pLLE_par/GPLLLE",
    .layout = kLayout,
    .outputs = kOutputs,
    .module_units = false,
    .distinct_liquids = kDistinctLiquids,
    .split_report_prefix = "pLLE_par/GPLLLE",
    .equal_densities_text = "pLLE_par/GPLLLE-W-Liquid 1 and Liquid 2 mass densities are equal and both liquid phases are present\\n",
    .flip_text = "pLLE_par/GPLLLE-W-Liquid phases have flipped.\\n",
    .molar_weight_from_host = false,
    .invert_kll_in_every_flip = false,
    .second_variant = false,
};

}  // namespace

// procedures.h declares this function with the type of the export GPLLLE, so a changed parameter
// has to change in both. The three unnamed pointers are not read.
void gpllle(const double* T, const double* P, double* X1, const int64_t* NX1, double* X2, const int64_t* NX2,
            double* FL1, double* FL2, double* KLL, const int64_t* NKLL, double* HL1, double* HL2, double* RHOL1,
            double* RHOL2, double* DENL1, double* DENL2, double* MWL1, double* MWL2, double* dataset, double*, double*,
            int64_t* status, const int64_t* host_call_record, double* state, const int64_t*, const int64_t* icall) {
  // The initialisers go by position, and most are plain double pointers, so two swapped ones would
  // still compile and send results to the wrong host slot. T, P and the lengths are dereferenced
  // here and must not be null.
  lle::LiquidLiquid a{*T, *P, X1, *NX1, X2, *NX2, FL1, FL2, KLL, *NKLL, HL1, HL2, RHOL1, RHOL2, DENL1, DENL2, MWL1,
                      MWL2};
  lle::fit_liquid_liquid(kPlle, a, nullptr, dataset, status, host_call_record, state, *icall);
}

}  // namespace lp::params

extern "C" void GPLLLE(const double* T, const double* P, double* X1, const int64_t* NX1, double* X2, const int64_t* NX2,
                       double* FL1, double* FL2, double* KLL, const int64_t* NKLL, double* HL1, double* HL2,
                       double* RHOL1, double* RHOL2, double* DENL1, double* DENL2, double* MWL1, double* MWL2,
                       double* dataset, double* unread19, double* unread20, int64_t* status,
                       const int64_t* host_call_record, double* state, const int64_t* unread24, const int64_t* icall) {
  // The guard is here and not in gpllle, because the host entry points call gpllle directly and
  // one host call is to pass one guard.
  lp::guarded("GPLLLE", status, [&] {
    lp::params::gpllle(T, P, X1, NX1, X2, NX2, FL1, FL2, KLL, NKLL, HL1, HL2, RHOL1, RHOL2, DENL1, DENL2, MWL1, MWL2,
                       dataset, unread19, unread20, status, host_call_record, state, unread24, icall);
  });
}
