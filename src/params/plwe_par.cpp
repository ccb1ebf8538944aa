// pLWE_par (GPLLWE): the local models of one liquid in equilibrium with a free-water liquid: the
// liquid-water K-value, the liquid enthalpy per component and specific volume, the free-water
// enthalpy and specific volume, and the molar weights. They are stored in a data set; the first
// call after a precall also writes the values of the fresh models into the host's input slots.
#include <algorithm>
#include <cstdint>

#include "hostlink/export_guard.h"
#include "hostlink/messages.h"
#include "localprops/host_abi.h"
#include "params/lifecycle.h"
#include "params/fresh_models.h"
#include "params/procedures.h"
#include "procif/unit_conversions.h"

namespace lp::params {
namespace {

using datasets::Member;
using namespace rigorous;

constexpr ProcedureInfo kProcedure{
    .name = "pLWE_par/GPLLWE", .flags = request(1, 0, 1, 0), .status_one_on_entry = true, .first_call_marker = true};

// In the order they are printed. The liquid has one phase of AHL; free water is phase 2 of AVL.
constexpr const char* kAHLPrinted[] = {"AHL(i,1)", "AHL(i,2)"};
enum Block { kAKLW, kAHL, kAVL1, kAHW, kAVW, kMW };
constexpr BlockLayout kLayout[] = {
    {"AKLW", Member::AKLW, false, 2},
    {"AHL", Member::AHL, true, 2, 1, 1, kAHLPrinted},
    {"AVL1", Member::AVL, false, 2, 1, 2},
    {"AHW", Member::AHW, false, 2},
    {"AVW", Member::AVL, false, 2, 2, 2},
    {"Component Molar Weights", Member::MW, true, 1},
};

constexpr double kPhasePresent = 1e-5;

struct Lwe {
  double T;
  double P;
  const double* x;
  int64_t nx;
  double L, W;  // liquid-1 and free-water fractions
  double* KLW;
  double *HL, *HW;
  double *rhoL, *rhoW;    // mass densities
  double *rhomL, *rhomW;  // molar densities
  double* ML;
  double* dataset;
  int64_t* status;
  const int64_t* host_call_record;
  double* state;
  int64_t icall;
};

// The first call after a precall: the fresh models at the host's T and raw composition.
void current_state_values(Lwe& a, const Params& p) {
  const double S = sum_of(a.x, a.nx);
  double M = 0.0;
  for (int64_t i = 1; i <= a.nx; ++i) M += a.x[i - 1] * p(kMW, i, 1);
  *a.KLW = p(kAKLW, 1, 1) + p(kAKLW, 1, 2) * a.T;
  *a.HL = phase_enthalpy(p, kAHL, a.x, S, a.T, a.P, a.nx);
  *a.HW = p(kAHW, 1, 1) + p(kAHW, 1, 2) * a.T;
  *a.rhoL = liquid_density(p, kAVL1, a.T);
  *a.rhoW = liquid_density(p, kAVW, a.T);
  *a.ML = M + (1.0 - S) * kEmptyPhaseMolarWeight;  // not clipped at 0
  *a.rhomL = *a.rhoL / *a.ML;
  *a.rhomW = *a.rhoW / kWaterMolarWeight;
}

void report_end(const Lwe& a) {
  if (!print_level_at_least(2)) return;
  if (a.icall == LP_ICALL_PRECALL) {
    message(kSeverityInfo, " \\n     End of Procedure precall: pLWE_par/GPLLWE. ICALL = %d. \\n ", &a.icall);
    return;
  }
  print_scalar(kProcedure.name, "KLW values", *a.KLW);
  print_scalar(kProcedure.name, "Liquid 1 Enthalpy", *a.HL);
  print_scalar(kProcedure.name, "Free Water Enthalpy", *a.HW);
  print_scalar(kProcedure.name, "Liquid 1 Fraction", a.L);
  print_scalar(kProcedure.name, "Free Water Fraction", a.W);
}

void plwe_par(Lwe& a) {
  const CallStart start = begin_call(kProcedure, a.icall, a.state, a.status);
  if (start.ended) return;
  const FirstCallEnd end(start, a.state);  // every way out ends the first-call work
  PlatformCall setup;
  if (!setup_call(a.host_call_record, setup, a.status)) return;
  if (!sizes_match(kProcedure, setup, {a.nx}, a.status)) return;
  const int64_t n = a.nx;
  if (print_level_at_least(2)) setup.print_inputs(kProcedure.name, kPrintLiquid, a.T, a.P, a.x, n);
  const double TK = to_kelvin(a.T), Pa = std::max(to_pascal(a.P), units::kPressureClamp_Pa);
  if (!fractions_in_kernel_order(setup, a.x, n, Work::kLiquid1Host, Work::kLiquid1, a.status)) return;
  const SalparInput in = salpar_input(setup, n, kProcedure.flags, TK, Pa);
  SalparResult& r = reused_salpar_result(n);
  salpar(in, r, *a.status);
  if (*a.status == LP_STATUS_FAILED) return;

  Params p(kLayout, n);
  // Kd = I + J*T_K becomes K_LW = AKLW(1) + AKLW(2)*T with T in degrees C.
  p(kAKLW, 1, 1) = r.kd_I[0] + kCelsiusOffset_K * r.kd_J[0];
  p(kAKLW, 1, 2) = r.kd_J[0];
  liquid_enthalpy_to_host(setup, setup.units, r.hl1_a.data(), r.hl1_b.data(), p, kAHL);
  liquid_volume_to_host(setup.units, r.vl1_a, r.vl1_b, p, kAVL1);
  enthalpy_pair_to_host(setup.units, r.hl2_a[0], r.hl2_b[0], p, kAHW);
  liquid_volume_to_host(setup.units, r.vl2_a, r.vl2_b, p, kAVW);
  molar_weights_to_host(setup, r.mw.data(), p, kMW);
  print_parameters(kProcedure.name, setup, p);

  if (start.first_call) current_state_values(a, p);

  // Molar weights are stored, never tested.
  const bool liquid = a.L > kPhasePresent, water = a.W > kPhasePresent;
  p.test(kAKLW, liquid && water);
  p.test(kAHL, liquid);
  p.test(kAVL1, liquid);
  p.test(kAHW, water);
  p.test(kAVW, water);
  if (!store_parameters(kProcedure, a.icall, a.state, a.dataset, a.status, p)) return;
  report_end(a);
}

}  // namespace

void gpllwe(const double* T, const double* P, const double* x, const int64_t* nx, const double* L, const double* W,
            double* KLW, double* HL, double* HW, double* rhoL, double* rhoW, double* rhomL, double* rhomW, double* ML,
            double* dataset, int64_t* status, const int64_t* host_call_record, double* state, const int64_t*,
            const int64_t* icall) {
  Lwe a{*T, *P, x, *nx, *L, *W, KLW, HL, HW, rhoL, rhoW, rhomL, rhomW, ML, dataset, status, host_call_record, state,
        *icall};
  plwe_par(a);
}

}  // namespace lp::params

extern "C" void GPLLWE(const double* T, const double* P, const double* x, const int64_t* nx, const double* L,
                       const double* W, double* KLW, double* HL, double* HW, double* rhoL, double* rhoW, double* rhomL,
                       double* rhomW, double* ML, double* dataset, int64_t* status, const int64_t* host_call_record,
                       double* state, const int64_t* unread18, const int64_t* icall) {
  lp::guarded("GPLLWE", status, [&] {
    lp::params::gpllwe(T, P, x, nx, L, W, KLW, HL, HW, rhoL, rhoW, rhomL, rhomW, ML, dataset, status, host_call_record,
                       state, unread18, icall);
  });
}
