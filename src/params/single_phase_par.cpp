// pLiquid_par (GPLLPR), pVapor_par (GPLVPR), pWat_par (GPLWPR): the enthalpy and volume models of
// one phase that the host knows to be single-phase: a liquid of given composition, a vapour of
// given composition, pure free water. They differ only in the table entry below.
#include <cstdint>

#include "hostlink/export_guard.h"
#include "localprops/host_abi.h"
#include "procif/entry_point.h"
#include "rigorous/lifecycle.h"

namespace lp::params {
namespace {

using datasets::Member;
using namespace rigorous;

enum LiquidBlock { kAHL, kAVL, kMW };
constexpr BlockLayout kLiquidLayout[] = {
    {"AHL", Member::AHL, true, 2, 1, 1},
    {"AVL", Member::AVL, false, 2, 1, 1},
    {"Molar Weights", Member::MW, true, 1},
};
enum VapourBlock { kAHV, kAVV };
constexpr BlockLayout kVapourLayout[] = {
    {"AHV", Member::AHV, true, 3},
    {"AVV", Member::AVV, false, 3},
};
enum WaterBlock { kAHW, kAVW };
constexpr BlockLayout kWaterLayout[] = {
    {"AHW", Member::AHW, false, 2},
    {"AVW", Member::AVL, false, 2, 2, 2},  // free water is phase 2 of AVL
};

void liquid_to_host(const CallSetup& setup, const SalparResult& r, Params& p) {
  liquid_enthalpy_to_host(setup, r.hl1_a, r.hl1_b, p, kAHL);
  liquid_volume_to_host(r.vl1_a, r.vl1_b, p, kAVL);
  molar_weights_to_host(setup, r.mw, p, kMW);
  p.test(kAHL);
  p.test(kAVL);
}

void vapour_to_host(const CallSetup& setup, const SalparResult& r, Params& p) {
  vapour_enthalpy_to_host(setup, r.hv_c, r.hv_d, r.hv_e, p, kAHV);
  vapour_volume_to_host(r.vv_0, r.vv_T, r.vv_P, p, kAVV);
  p.test(kAHV);
  p.test(kAVV);
}

void water_to_host(const CallSetup&, const SalparResult& r, Params& p) {
  enthalpy_pair_to_host(r.hl2_a[0], r.hl2_b[0], p, kAHW);
  liquid_volume_to_host(r.vl2_a, r.vl2_b, p, kAVW);
  p.test(kAHW);
  p.test(kAVW);
}

struct SinglePhase {
  ProcedureSpec spec;  // its name is also the label of the prints
  std::span<const BlockLayout> layout;
  int host_word;    // work vector of the host-order mole fractions (0: pure water, no composition)
  int kernel_word;  // work vector of the kernel-order mole fractions
  void (*to_host)(const CallSetup&, const SalparResult&, Params&);
};

const SinglePhase kLiquid{{"pLiquid_par/GPLLPR", request(1, 0, 0, 0), false, false, 1}, kLiquidLayout, 9, 1,
                          liquid_to_host};
const SinglePhase kVapour{{"pVapor_par/GPLVPR", request(0, 0, 0, 1), false, false, 1}, kVapourLayout, 12, 4,
                          vapour_to_host};
const SinglePhase kWater{{"pWat_par/GPLWPR", request(0, 0, 1, 0), false, false, 1}, kWaterLayout, 0, 0,
                         water_to_host};

// pWat_par evaluates water alone: the first entry of the call's component list names water while
// SALPAR runs, and is put back on every way out.
class FirstComponentAsWater {
 public:
  explicit FirstComponentAsWater(const CallSetup& setup) : list_(setup.components), saved_(*HS_Int(list_)) {
    *HS_Int(list_) = setup.water_number();
  }
  ~FirstComponentAsWater() { *HS_Int(list_) = saved_; }
  FirstComponentAsWater(const FirstComponentAsWater&) = delete;
  FirstComponentAsWater& operator=(const FirstComponentAsWater&) = delete;

 private:
  int64_t list_;
  int64_t saved_;
};

void single_phase_par(const SinglePhase& d, double T, double P, const double* z, int64_t nz, double* dataset,
                      int64_t* host_status, const int64_t* host_call_record, double* state, int64_t icall) {
  ReportedStatus reported(host_status);
  int64_t* status = reported.get();
  const CallStart start = begin_call(d.spec, icall, state, status);
  if (start.released) return;
  CallSetup setup;
  if (!setup_call(host_call_record, setup, status)) return;
  const bool pure_water = d.host_word == 0;
  const double one = 1.0;
  const int64_t n = pure_water ? 1 : nz;
  if (!pure_water && !sizes_match(d.spec, setup, {nz}, status)) return;
  if (print_level_at_least(2)) print_inputs(d.spec.name, 1, T, P, setup, pure_water ? &one : z, n);
  const SalparInput in = salpar_input(setup, n, d.spec.flags, to_kelvin(T), to_pascal(P));
  if (pure_water) {
    for (int word : {1, 3, 4}) work_vector(word)[0] = 1.0;
  } else if (!fractions_in_kernel_order(setup, z, n, d.host_word, d.kernel_word, status)) {
    return;
  }
  SalparResult r(n);
  if (pure_water) {
    FirstComponentAsWater water(setup);
    salpar(in, r, *status);
  } else {
    salpar(in, r, *status);
  }
  if (*status == 4) return;
  Params p(d.layout, n);
  d.to_host(setup, r, p);
  print_parameters(d.spec.name, setup, p);
  store_parameters(d.spec, icall, state, dataset, status, p);
}

}  // namespace
}  // namespace lp::params

extern "C" {

void GPLLPR(const double* T, const double* P, const double* x, const int64_t* nx, double* dataset, int64_t* status,
            const int64_t* host_call_record, double* state, const int64_t*, const int64_t* icall) {
  lp::guarded("GPLLPR", status, [&] {
    lp::params::single_phase_par(lp::params::kLiquid, *T, *P, x, *nx, dataset, status, host_call_record, state,
                                 *icall);
  });
}

void GPLVPR(const double* T, const double* P, const double* y, const int64_t* ny, double* dataset, int64_t* status,
            const int64_t* host_call_record, double* state, const int64_t*, const int64_t* icall) {
  lp::guarded("GPLVPR", status, [&] {
    lp::params::single_phase_par(lp::params::kVapour, *T, *P, y, *ny, dataset, status, host_call_record, state,
                                 *icall);
  });
}

void GPLWPR(const double* T, const double* P, double* dataset, int64_t* status, const int64_t* host_call_record,
            double* state, const int64_t*, const int64_t* icall) {
  lp::guarded("GPLWPR", status, [&] {
    lp::params::single_phase_par(lp::params::kWater, *T, *P, nullptr, 0, dataset, status, host_call_record, state,
                                 *icall);
  });
}

}  // extern "C"

LP_ENTRY_POINT(GPLLPR, Real, Real, Vector, RealOut, Status, HostCallRecord, State, Reserved10, CallPhase)
LP_ENTRY_POINT(GPLVPR, Real, Real, Vector, RealOut, Status, HostCallRecord, State, Reserved10, CallPhase)
LP_ENTRY_POINT(GPLWPR, Real, Real, RealOut, Status, HostCallRecord, State, Reserved10, CallPhase)
