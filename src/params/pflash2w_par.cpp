// pFlash2w_par (GPL2PW): the local models of a vapour, a hydrocarbon liquid (liquid 1) and a
// free-water liquid of pure water: K-values of liquid 1 over vapour, the free-water K-value of
// water, liquid-1 and vapour enthalpies per component, the free-water enthalpy, the liquid-1 and
// free-water specific volumes, the vapour P*V/T and the molar weights. They are stored in a data
// set, and the values of the fresh models at the current state are written into the host's input
// slots.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "hostlink/export_guard.h"
#include "localprops/host_abi.h"
#include "params/lifecycle.h"
#include "params/fresh_models.h"
#include "params/procedures.h"
#include "params/two_phase.h"
#include "rigorous/rigorous_flash.h"

namespace lp::params {
namespace {

using datasets::Member;
using namespace rigorous;

constexpr ProcedureInfo kProcedure{
    .name = "pFlash2w_par", .flags = request(1, 0, 1, 1), .status_one_on_entry = true, .first_call_marker = true};

// In the order they are printed. Free water is liquid phase 2 of AVL.
enum Block { kAHL, kAHW, kAHV, kAVL1, kAVW, kAVV, kMW, kAKVL1, kAKVL2 };
constexpr BlockLayout kLayout[] = {
    {"AHL", Member::AHL, true, 2, 1, 1},   {"AHW", Member::AHW, false, 2},
    {"AHV", Member::AHV, true, 3},         {"AVL1", Member::AVL, false, 2, 1, 2},
    {"AVW", Member::AVL, false, 2, 2, 2},  {"AVV", Member::AVV, false, 3},
    {"Molar weights", Member::MW, true, 1}, {"AKVL1", Member::AKVL, true, 3, 1, 1},
    {"AKVL2", Member::AKVW, false, 3},
};

constexpr double kResetSumFloor = 1e-20;
constexpr double kNoVapour = 0.9999899864196777;  // 0.99999f, on L1 + Lw
constexpr double kPhasePresent = 1e-5;

struct Flash2w {
  double T;
  double* P;
  double* x;
  int64_t nx;
  double* y;
  int64_t ny;
  double L1, Lw;
  double* K;  // liquid 1 over vapour, host order
  int64_t nK;
  double* Kw;  // water, free water over vapour
  double *HL1, *HW, *HV;
  double *rhoL1, *rhoW;              // mass densities
  double *rhomL1, *rhomW, *rhomV;    // molar densities
  double *MWL1, *MWV;
  double* dataset;
  int64_t* status;
  const int64_t* host_call_record;
  double* state;
  int64_t icall;
};

// Every element 1/n when the elements sum to (almost) nothing. True when it did so.
bool reset_if_empty(double* v, int64_t n) {
  if (std::fabs(sum_of(v, n)) >= kResetSumFloor) return false;
  std::fill(v, v + n, 1.0 / static_cast<double>(n));
  return true;
}

// Current-state values of the fresh models, into the host's input slots; on the first call, the
// phase that was made up (the vapour of a bubble point, a uniform liquid) follows from the
// K-values. False at status 4.
bool current_state_values(Flash2w& a, const Params& p, bool vapour_from_liquid, bool liquid_from_vapour,
                          double TK, double P_host) {
  const int64_t n = a.nx;
  const double Sx = sum_of(a.x, n), Sy = sum_of(a.y, n);
  *a.HL1 = phase_enthalpy(p, kAHL, a.x, Sx, a.T, P_host, n);
  *a.HW = p(kAHW, 1, 1) + p(kAHW, 1, 2) * a.T;
  *a.HV = phase_enthalpy(p, kAHV, a.y, Sy, a.T, P_host, n);
  *a.MWL1 = molar_weight(p, kMW, a.x, Sx, n);
  *a.MWV = molar_weight(p, kMW, a.y, Sy, n);
  *a.rhoL1 = liquid_density(p, kAVL1, a.T);
  *a.rhoW = liquid_density(p, kAVW, a.T);
  *a.rhomL1 = *a.rhoL1 / *a.MWL1;
  *a.rhomW = *a.rhoW / kWaterMolarWeight;
  *a.rhomV = vapour_molar_density(p, kAVV, a.T, TK, P_host);
  for (int64_t i = 1; i <= n; ++i) a.K[i - 1] = k_value(p, kAKVL1, i, TK, P_host);
  *a.Kw = k_value(p, kAKVL2, 1, TK, P_host);

  if (vapour_from_liquid) {
    for (int64_t i = 0; i < n; ++i) a.y[i] = a.K[i] * a.x[i];
    TK_FlowsToFractions(&a.ny, a.y, work_vector(Work::kVapourHost), a.status);
    if (*a.status == LP_STATUS_FAILED) return false;
  }
  if (liquid_from_vapour) {
    for (int64_t i = 0; i < n; ++i) a.x[i] = a.y[i] / a.K[i];
    TK_FlowsToFractions(&a.nx, a.x, work_vector(Work::kLiquid1Host), a.status);
    if (*a.status == LP_STATUS_FAILED) return false;
  }
  return true;
}

void print_current_state(const Flash2w& a, const PlatformCall& setup) {
  if (!print_level_at_least(2)) return;
  const char* label = "pFlash2w_par/gpl2pw";
  print_scalar(label, "Liquid 1 Fraction", a.L1);
  print_scalar(label, "Free Water Fraction", a.Lw);
  setup.print_vector(label, "K Values/Liq 1", a.K, a.nK);
  print_scalar(label, "K Values/Free Water", *a.Kw);
  print_scalar(label, "Liquid 1 Enthalpy", *a.HL1);
  print_scalar(label, "Free Water Enthalpy", *a.HW);
  print_scalar(label, "Vapour Enthalpy", *a.HV);
}

void pflash2w_par(Flash2w& a) {
  const CallStart start = begin_call(kProcedure, a.icall, a.state, a.status);
  if (start.ended) return;

  // The lengths are checked before the first call's resets fill the compositions.
  PlatformCall at;
  if (!two_phase::open_call(kProcedure, a.host_call_record, a.nx, a.ny, a.nK, a.status, at)) return;
  const PlatformCall& setup = at;
  const int64_t n = a.nx;
  bool no_vapour = false, x_reset = false, y_reset = false;
  if (start.first_call) {
    no_vapour = a.L1 + a.Lw > kNoVapour;
    x_reset = reset_if_empty(a.x, n);
    y_reset = reset_if_empty(a.y, n);
  }
  two_phase::take_state(kProcedure, a.T, *a.P, a.x, a.y, n, at);
  if (!two_phase::phases_in_kernel_order(setup, a.x, a.y, n, a.status)) return;

  // From the bubble-point flash on, a call cut short still ends the first-call work.
  const FirstCallEnd end(start, a.state);
  const bool vapour_from_liquid = start.first_call && (no_vapour || y_reset);
  if (vapour_from_liquid && !two_phase::bubble_point(at, n, kFlashFreeWater, a.y, a.P, a.status)) return;

  SalparResult& r = reused_salpar_result(n);
  if (!two_phase::fit(at, kProcedure.flags, a.x, n, r, a.status)) return;

  Params p(kLayout, n);
  liquid_enthalpy_to_host(setup, setup.units, r.hl1_a.data(), r.hl1_b.data(), p, kAHL);
  enthalpy_pair_to_host(setup.units, r.hl2_a[0], r.hl2_b[0], p, kAHW);
  vapour_enthalpy_to_host(setup, setup.units, r.hv_c.data(), r.hv_d.data(), r.hv_e.data(), p, kAHV);
  liquid_volume_to_host(setup.units, r.vl1_a, r.vl1_b, p, kAVL1);
  liquid_volume_to_host(setup.units, r.vl2_a, r.vl2_b, p, kAVW);
  vapour_volume_to_host(setup.units, r.vv_0, r.vv_T, r.vv_P, p, kAVV);
  molar_weights_to_host(setup, r.mw.data(), p, kMW);
  k_values_to_host(setup, setup.units, r.k1_A.data(), r.k1_B.data(), r.k1_C.data(), p, kAKVL1);
  k_value_to_host(setup.units, r.k2_A[0], r.k2_B[0], r.k2_C[0], p, kAKVL2);
  print_parameters(kProcedure.name, setup, p);

  if (!current_state_values(a, p, vapour_from_liquid, x_reset, at.T_K, at.P_host)) return;

  // Only the parameters of the phases present are tested; all are stored.
  const bool liquid1 = a.L1 > kPhasePresent, water = a.Lw > kPhasePresent;
  const bool vapour = 1.0 - a.L1 - a.Lw > kPhasePresent;
  p.test(kAHL, liquid1);
  p.test(kAVL1, liquid1);
  p.test(kAHW, water);
  p.test(kAVW, water);
  p.test(kAHV, vapour);
  p.test(kAKVL1, vapour && liquid1);
  p.test(kAVV, vapour);
  p.test(kAKVL2, vapour && water);
  if (!store_parameters(kProcedure, a.icall, a.state, a.dataset, a.status, p)) return;
  print_current_state(a, setup);
}

}  // namespace

void gpl2pw(const double* T, double* P, double* x, const int64_t* nx, double* y, const int64_t* ny, const double* L1,
            const double* Lw, double* K, const int64_t* nK, double* Kw, double* HL1, double* HW, double* HV,
            double* rhoL1, double* rhoW, double* rhomL1, double* rhomW, double* rhomV, double* MWL1, double* MWV,
            double* dataset, int64_t* status, const int64_t* host_call_record, double* state, const int64_t*,
            const int64_t* icall) {
  Flash2w a{*T, P, x, *nx, y, *ny, *L1, *Lw, K, *nK, Kw, HL1, HW, HV, rhoL1, rhoW, rhomL1, rhomW, rhomV, MWL1, MWV,
            dataset, status, host_call_record, state, *icall};
  pflash2w_par(a);
}

}  // namespace lp::params

extern "C" void GPL2PW(const double* T, double* P, double* x, const int64_t* nx, double* y, const int64_t* ny,
                       const double* L1, const double* Lw, double* K, const int64_t* nK, double* Kw, double* HL1,
                       double* HW, double* HV, double* rhoL1, double* rhoW, double* rhomL1, double* rhomW,
                       double* rhomV, double* MWL1, double* MWV, double* dataset, int64_t* status,
                       const int64_t* host_call_record, double* state, const int64_t* unread25, const int64_t* icall) {
  lp::guarded("GPL2PW", status, [&] {
    lp::params::gpl2pw(T, P, x, nx, y, ny, L1, Lw, K, nK, Kw, HL1, HW, HV, rhoL1, rhoW, rhomL1, rhomW, rhomV, MWL1, MWV,
                       dataset, status, host_call_record, state, unread25, icall);
  });
}
