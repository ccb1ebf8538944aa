// pFlash2_par (GPL2PF): the local models of a vapour-liquid system (K-values, liquid and vapour
// enthalpies per component, liquid specific volume, vapour P*V/T, molar weights), stored in a
// data set, with the values of the fresh models at the current state written into the host's
// input slots, and a relaxation of the K-value parameters against oscillating temperatures.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "hostlink/export_guard.h"
#include "hostlink/options.h"
#include "localprops/host_abi.h"
#include "params/k_value_relaxation.h"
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
    .name = "pFlash2_par", .flags = request(1, 0, 0, 1), .status_one_on_entry = true, .first_call_marker = true};

// In the order they are printed.
enum Block { kAHL, kAHV, kAVL, kAVV, kAKVL, kMW };
constexpr BlockLayout kLayout[] = {
    {"AHL", Member::AHL, true, 2, 1, 1}, {"AHV", Member::AHV, true, 3},          {"AVL", Member::AVL, false, 2, 1, 1},
    {"AVV", Member::AVV, false, 3},      {"AKVL", Member::AKVL, true, 3, 1, 1}, {"Molar weights", Member::MW, true, 1},
};

constexpr double kCompositionSumFloor = 1e-15;
constexpr double kPhasePresent = 1e-5;

// State words: 0 first-call marker, 1 data-set number, 2 to 4 the relaxation history.

struct Flash2 {
  double T;
  double* P;
  double* x;
  int64_t nx;
  double* y;
  int64_t ny;
  double L;
  double* K;
  int64_t nK;
  double *HL, *HV, *rhoL, *rhoV, *MWL, *MWV;
  int64_t relaxation_switch;
  double* dataset;
  int64_t* status;
  const int64_t* host_call_record;
  double* state;
  int64_t icall;
};

// Current-state values of the fresh models, into the host's input slots.
bool current_state_values(Flash2& a, const Params& p, bool first_call, bool no_liquid, bool no_vapour, double TK,
                          double P_host) {
  const int64_t n = a.nx;
  if (first_call || n > 1) {
    for (int64_t i = 1; i <= n; ++i)
      a.K[i - 1] = k_value(p, kAKVL, i, TK, P_host);
    if (first_call && no_liquid) {
      for (int64_t i = 0; i < n; ++i) a.x[i] = std::min(a.y[i] / a.K[i], 1.0);
      TK_FlowsToFractions(&a.nx, a.x, work_vector(Work::kLiquid1Host), a.status);
      if (*a.status == LP_STATUS_FAILED) return false;
    }
    if (first_call && no_vapour) {
      for (int64_t i = 0; i < n; ++i) a.y[i] = std::min(a.K[i] * a.x[i], 1.0);
      TK_FlowsToFractions(&a.ny, a.y, work_vector(Work::kVapourHost), a.status);
      if (*a.status == LP_STATUS_FAILED) return false;
    }
  }
  const double Sx = sum_of(a.x, n), Sy = sum_of(a.y, n);
  // The phase enthalpies as the evaluation procedures give them: an empty phase keeps its value.
  if (models::enthalpy_defined(Sx)) *a.HL = enthalpy_sum(p, kAHL, a.x, a.T, P_host, n) / Sx;
  if (models::enthalpy_defined(Sy)) *a.HV = enthalpy_sum(p, kAHV, a.y, a.T, P_host, n) / Sy;
  *a.MWL = molar_weight(p, kMW, a.x, Sx, n);
  *a.MWV = molar_weight(p, kMW, a.y, Sy, n);
  *a.rhoL = liquid_density(p, kAVL, a.T);
  *a.rhoV = vapour_molar_density(p, kAVV, a.T, TK, P_host);
  return true;
}

void pflash2_par(Flash2& a) {
  const CallStart start = begin_call(kProcedure, a.icall, a.state, a.status);
  if (start.ended) return;
  const int64_t mode = option_integer(LP_OPTION_SOLUTION_MODE);
  PlatformCall at;
  if (!two_phase::open_call(kProcedure, a.host_call_record, a.nx, a.ny, a.nK, a.status, at)) return;
  const PlatformCall& setup = at;
  const int64_t n = a.nx;
  two_phase::take_state(kProcedure, a.T, *a.P, a.x, a.y, n, at);

  const bool relaxing = a.relaxation_switch >= 1 && mode != LP_SOLUTION_MODE_NO_RELAXATION;
  bool no_liquid = false, no_vapour = false;
  if (start.first_call) {
    if (relaxing) start_relaxation_history(a.state, a.T);
    no_liquid = a.L < kPhasePresent;
    no_vapour = a.L + kPhasePresent > 1.0;
    if (sum_of(a.x, n) < kCompositionSumFloor) std::copy(a.y, a.y + n, a.x);
    if (sum_of(a.y, n) < kCompositionSumFloor) std::copy(a.x, a.x + n, a.y);
  }
  if (!two_phase::phases_in_kernel_order(setup, a.x, a.y, n, a.status)) return;

  // The first call of a liquid without vapour: incipient vapour and, when the host left the
  // pressure unspecified, the bubble pressure.
  if (start.first_call && no_vapour && !two_phase::bubble_point(at, n, kFlashVapourLiquid, a.y, a.P, a.status)) {
    finish_first_call(start, a.state);
    return;
  }

  SalparResult& r = reused_salpar_result(n);
  if (!two_phase::fit(at, kProcedure.flags, a.x, n, r, a.status)) return;

  Params p(kLayout, n);
  liquid_enthalpy_to_host(setup, setup.units, r.hl1_a.data(), r.hl1_b.data(), p, kAHL);
  vapour_enthalpy_to_host(setup, setup.units, r.hv_c.data(), r.hv_d.data(), r.hv_e.data(), p, kAHV);
  liquid_volume_to_host(setup.units, r.vl1_a, r.vl1_b, p, kAVL);
  vapour_volume_to_host(setup.units, r.vv_0, r.vv_T, r.vv_P, p, kAVV);
  k_values_to_host(setup, setup.units, r.k1_A.data(), r.k1_B.data(), r.k1_C.data(), p, kAKVL);
  molar_weights_to_host(setup, r.mw.data(), p, kMW);
  print_parameters(kProcedure.name, setup, p);

  if (!current_state_values(a, p, start.first_call, no_liquid, no_vapour, at.T_K, at.P_host)) return;

  const auto plan = [&](Params& q) {
    // The K-values written above come from the unrelaxed fit; the data set gets the relaxed one.
    const double f = relaxing ? relax_against_oscillation(a.state, a.T) : 0.0;
    const bool liquid = a.L > kPhasePresent, vapour = 1.0 - a.L > kPhasePresent;
    q.test(kAVL, liquid);
    q.test(kAVV, vapour);
    q.test(kAHV, vapour);
    q.test(kAKVL, vapour && liquid, f);
    q.test(kAHL, liquid);
  };
  if (!store_parameters(kProcedure, a.icall, a.state, a.dataset, a.status, p, plan)) return;

  if (print_level_at_least(2)) {
    const char* label = "pFlash2_par/gpl2pf";
    setup.print_vector(label, "K Values", a.K, n);
    print_scalar(label, "Liquid Fraction", a.L);
    print_scalar(label, "Liquid Enthalpy", *a.HL);
    print_scalar(label, "Vapour Enthalpy", *a.HV);
  }
  finish_first_call(start, a.state);
}

}  // namespace

void gpl2pf(const double* T, double* P, double* x, const int64_t* nx, double* y, const int64_t* ny, const double* L,
            double* K, const int64_t* nK, double* HL, double* HV, double* rhoL, double* rhoV, double* MWL, double* MWV,
            int64_t* relaxation, double* dataset, int64_t* status, const int64_t* host_call_record, double* state,
            const int64_t*, const int64_t* icall) {
  Flash2 a{*T, P, x, *nx, y, *ny, *L, K, *nK, HL, HV, rhoL, rhoV, MWL, MWV, *relaxation, dataset, status,
           host_call_record, state, *icall};
  pflash2_par(a);
}

}  // namespace lp::params

extern "C" void GPL2PF(const double* T, double* P, double* x, const int64_t* nx, double* y, const int64_t* ny,
                       const double* L, double* K, const int64_t* nK, double* HL, double* HV, double* rhoL,
                       double* rhoV, double* MWL, double* MWV, int64_t* relaxation, double* dataset, int64_t* status,
                       const int64_t* host_call_record, double* state, const int64_t* unread20, const int64_t* icall) {
  lp::guarded("GPL2PF", status, [&] {
    lp::params::gpl2pf(T, P, x, nx, y, ny, L, K, nK, HL, HV, rhoL, rhoV, MWL, MWV, relaxation, dataset, status,
                       host_call_record, state, unread20, icall);
  });
}
