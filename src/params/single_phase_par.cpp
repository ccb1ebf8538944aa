// pLiquid_par (GPLLPR), pVapor_par (GPLVPR), pWat_par (GPLWPR): the enthalpy and volume models of
// one phase that the host knows to be single-phase: a liquid of given composition, a vapour of
// given composition, pure free water. They differ only in the table entry below.
#include <cstdint>

#include "hostlink/export_guard.h"
#include "localprops/host_abi.h"
#include "params/one_phase.h"
#include "params/procedures.h"

namespace lp::params {
namespace {

using datasets::Member;
using namespace rigorous;

// The enumerators serve as row numbers of kLiquidLayout (kAVL = 1 is its second row), so a block
// added or moved in one must be added or moved in the other.
enum LiquidBlock { kAHL, kAVL, kMW };
// The liquid is phase 1 of 1 in AVL here, whereas pLWE_par stores it as phase 1 of 2 beside the
// free water.
constexpr BlockLayout kLiquidLayout[] = {
    {"AHL", Member::AHL, true, 2, 1, 1},
    {"AVL", Member::AVL, false, 2, 1, 1},
    {"Molar Weights", Member::MW, true, 1},
};
enum VapourBlock { kAHV, kAVV };
// The three AHV coefficients are held per component, the three of AVV once for the whole vapour.
constexpr BlockLayout kVapourLayout[] = {
    {"AHV", Member::AHV, true, 3},
    {"AVV", Member::AVV, false, 3},
};
enum WaterBlock { kAHW, kAVW };
// Neither block is per component, since the phase is pure water.
constexpr BlockLayout kWaterLayout[] = {
    {"AHW", Member::AHW, false, 2},
    {"AVW", Member::AVL, false, 2, 2, 2},  // free water is phase 2 of AVL
};

// Reads the liquid 1 results, which are the ones the flags of kLiquid request.
void liquid_to_host(const PlatformCall& setup, const SalparResult& r, Params& p) {
  liquid_enthalpy_to_host(setup, setup.units, r.hl1_a.data(), r.hl1_b.data(), p, kAHL);
  liquid_volume_to_host(setup.units, r.vl1_a, r.vl1_b, p, kAVL);
  molar_weights_to_host(setup, r.mw.data(), p, kMW);
  // No phase fraction is checked, unlike in pLWE_par, because the liquid is known to be the phase
  // present. The molar weights are stored but not tested.
  p.test(kAHL);
  p.test(kAVL);
}

void vapour_to_host(const PlatformCall& setup, const SalparResult& r, Params& p) {
  vapour_enthalpy_to_host(setup, setup.units, r.hv_c.data(), r.hv_d.data(), r.hv_e.data(), p, kAHV);
  vapour_volume_to_host(setup.units, r.vv_0, r.vv_T, r.vv_P, p, kAVV);
  p.test(kAHV);
  p.test(kAVV);
}

// Free water comes back in the second-liquid results. Its enthalpy arrays are read at element 0
// only, as water is the single component.
void water_to_host(const PlatformCall& setup, const SalparResult& r, Params& p) {
  enthalpy_pair_to_host(setup.units, r.hl2_a[0], r.hl2_b[0], p, kAHW);
  liquid_volume_to_host(setup.units, r.vl2_a, r.vl2_b, p, kAVW);
  p.test(kAHW);
  p.test(kAVW);
}

// The two work words name the vectors for the composition in host order and in kernel order.
// Procedure members not set here keep their defaults.
const OnePhaseProcedure kLiquid{.procedure = {.name = "pLiquid_par/GPLLPR", .flags = request(1, 0, 0, 0)},
                                .layout = kLiquidLayout,
                                .host_word = Work::kLiquid1Host,
                                .kernel_word = Work::kLiquid1,
                                .to_host = liquid_to_host};
// The fourth request flag is the vapour, and the composition goes through the vapour's own work
// vectors.
const OnePhaseProcedure kVapour{.procedure = {.name = "pVapor_par/GPLVPR", .flags = request(0, 0, 0, 1)},
                                .layout = kVapourLayout,
                                .host_word = Work::kVapourHost,
                                .kernel_word = Work::kVapour,
                                .to_host = vapour_to_host};
// No work words are set because there is no composition to reorder; gplwpr matches this by passing
// a null composition of length 0.
const OnePhaseProcedure kWater{.procedure = {.name = "pWat_par/GPLWPR", .flags = request(0, 0, 1, 0)},
                               .layout = kWaterLayout,
                               .to_host = water_to_host};

}  // namespace

void gpllpr(const double* T, const double* P, const double* x, const int64_t* nx, double* dataset, int64_t* status,
            const int64_t* host_call_record, double* state, const int64_t*, const int64_t* icall) {
  one_phase_par(kLiquid, *T, *P, x, *nx, dataset, status, host_call_record, state, *icall);
}

void gplvpr(const double* T, const double* P, const double* y, const int64_t* ny, double* dataset, int64_t* status,
            const int64_t* host_call_record, double* state, const int64_t*, const int64_t* icall) {
  one_phase_par(kVapour, *T, *P, y, *ny, dataset, status, host_call_record, state, *icall);
}

// Takes no composition or length, so its argument list is two shorter than those of gpllpr and
// gplvpr.
void gplwpr(const double* T, const double* P, double* dataset, int64_t* status, const int64_t* host_call_record,
            double* state, const int64_t*, const int64_t* icall) {
  one_phase_par(kWater, *T, *P, nullptr, 0, dataset, status, host_call_record, state, *icall);
}

}  // namespace lp::params

extern "C" void GPLLPR(const double* T, const double* P, const double* x, const int64_t* nx, double* dataset,
                       int64_t* status, const int64_t* host_call_record, double* state, const int64_t* unread8,
                       const int64_t* icall) {
  // The lambda captures the arguments by reference, and status also goes to the guard itself.
  lp::guarded("GPLLPR", status,
              [&] { lp::params::gpllpr(T, P, x, nx, dataset, status, host_call_record, state, unread8, icall); });
}

extern "C" void GPLVPR(const double* T, const double* P, const double* y, const int64_t* ny, double* dataset,
                       int64_t* status, const int64_t* host_call_record, double* state, const int64_t* unread8,
                       const int64_t* icall) {
  lp::guarded("GPLVPR", status,
              [&] { lp::params::gplvpr(T, P, y, ny, dataset, status, host_call_record, state, unread8, icall); });
}

extern "C" void GPLWPR(const double* T, const double* P, double* dataset, int64_t* status,
                       const int64_t* host_call_record, double* state, const int64_t* unread6, const int64_t* icall) {
  // As with the other two exports, the unread pointer is passed on only because gplwpr has the
  // type of its export.
  lp::guarded("GPLWPR", status,
              [&] { lp::params::gplwpr(T, P, dataset, status, host_call_record, state, unread6, icall); });
}
