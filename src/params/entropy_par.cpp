// pLiq_Entr_par (GPLLSP), pVap_Entr_par (GPLVSP), pWat_Entr_par (GPLWSP): the per-component
// entropy models of a liquid mixture (in ln T), of a vapour mixture (in ln T and ln P) and of
// pure free water (in ln T), which the entropy evaluation procedures read. They differ only in
// their table entry below.
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "hostlink/export_guard.h"
#include "localprops/host_abi.h"
#include "procif/entry_point.h"
#include "rigorous/lifecycle.h"

namespace lp::params {
namespace {

using datasets::Member;
using namespace rigorous;

enum LiquidBlock { kASL };
constexpr BlockLayout kLiquidLayout[] = {{"ASL", Member::ASL, true, 2}};
enum VapourBlock { kASV };
constexpr BlockLayout kVapourLayout[] = {{"ASV", Member::ASV, true, 3}};
enum WaterBlock { kASW };
constexpr BlockLayout kWaterLayout[] = {{"ASW", Member::ASW, false, 2}};

double to_host_entropy(double s) { return TK_EntropyToHost(&s); }

void liquid_to_host(const CallSetup& setup, const SalparResult& r, Params& p) {
  const auto a = host_order(setup, r.sl1_a), b = host_order(setup, r.sl1_b);
  for (int64_t i = 1; i <= p.n(); ++i) {
    const auto u = static_cast<std::size_t>(i - 1);
    p(kASL, i, 1) = to_host_entropy(a[u]);
    p(kASL, i, 2) = to_host_entropy(b[u]);
  }
}

// SALPAR's intercept goes with ln P in pascal; the stored one with ln P in bar.
void vapour_to_host(const CallSetup& setup, const SalparResult& r, Params& p) {
  const auto a = host_order(setup, r.sv_a), b = host_order(setup, r.sv_b), c = host_order(setup, r.sv_c);
  for (int64_t i = 1; i <= p.n(); ++i) {
    const auto u = static_cast<std::size_t>(i - 1);
    p(kASV, i, 1) = to_host_entropy(a[u] + kLnPascalPerBar * c[u]);
    p(kASV, i, 2) = to_host_entropy(b[u]);
    p(kASV, i, 3) = to_host_entropy(c[u]);
  }
}

void water_to_host(const CallSetup&, const SalparResult& r, Params& p) {
  p(kASW, 1, 1) = to_host_entropy(r.sw_a);
  p(kASW, 1, 2) = to_host_entropy(r.sw_b);
}

struct EntropyProcedure {
  ProcedureSpec spec;  // its name is also the label of the prints
  std::span<const BlockLayout> layout;
  int host_word;    // work vector of the host-order mole fractions (0: pure water, no composition)
  int kernel_word;  // work vector of the kernel-order mole fractions
  void (*to_host)(const CallSetup&, const SalparResult&, Params&);
};

const EntropyProcedure kLiquid{{"pLiq_Entr_par/GPLLSP", request(2, 0, 0, 0), true, false, 1}, kLiquidLayout, 9, 1,
                               liquid_to_host};
const EntropyProcedure kVapour{{"pVap_Entr_par/GPLVSP", request(0, 0, 0, 2), true, false, 1}, kVapourLayout, 12, 4,
                               vapour_to_host};
const EntropyProcedure kWater{{"pWat_Entr_par/GPLWSP", request(0, 0, 2, 0), true, false, 1}, kWaterLayout, 0, 0,
                              water_to_host};

void entropy_par(const EntropyProcedure& d, double T, double P, const double* z, int64_t nz, double* dataset,
                 int64_t* status, const int64_t* host_call_record, double* state, int64_t icall) {
  const CallStart start = begin_call(d.spec, icall, state, status);
  if (start.released) return;
  CallSetup setup;
  if (!setup_call(host_call_record, setup, status)) return;
  const bool pure_water = d.host_word == 0;
  const double one = 1.0;
  const int64_t n = pure_water ? 1 : nz;
  if (!pure_water && !sizes_match(d.spec, setup, {nz}, status)) return;
  if (print_level_at_least(2)) print_inputs(d.spec.name, 1, T, P, setup, pure_water ? &one : z, n);
  const double TK = to_kelvin(T), Pa = to_pascal(P);
  if (pure_water) {
    for (int word : {1, 3, 4}) work_vector(word)[0] = 1.0;
  } else if (!fractions_in_kernel_order(setup, z, n, d.host_word, d.kernel_word, status)) {
    return;
  }
  const SalparInput in = salpar_input(setup, n, d.spec.flags, TK, Pa);
  SalparResult r(n);
  {
    // Free water is fitted as water alone, whatever the call's components.
    std::optional<WaterAsOnlyComponent> water;
    if (pure_water) water.emplace(setup);
    salpar(in, r, *status);
  }
  if (*status == 4) return;
  Params p(d.layout, n);
  d.to_host(setup, r, p);
  p.test(0);  // each procedure has one block, tested whole
  print_parameters(d.spec.name, setup, p);
  store_parameters(d.spec, icall, state, dataset, status, p);
}

}  // namespace
}  // namespace lp::params

extern "C" {

void GPLLSP(const double* T, const double* P, const double* x, const int64_t* nx, double* dataset, int64_t* status,
            const int64_t* host_call_record, double* state, const int64_t*, const int64_t* icall) {
  lp::guarded("GPLLSP", status, [&] {
    lp::params::entropy_par(lp::params::kLiquid, *T, *P, x, *nx, dataset, status, host_call_record, state, *icall);
  });
}

void GPLVSP(const double* T, const double* P, const double* y, const int64_t* ny, double* dataset, int64_t* status,
            const int64_t* host_call_record, double* state, const int64_t*, const int64_t* icall) {
  lp::guarded("GPLVSP", status, [&] {
    lp::params::entropy_par(lp::params::kVapour, *T, *P, y, *ny, dataset, status, host_call_record, state, *icall);
  });
}

void GPLWSP(const double* T, const double* P, double* dataset, int64_t* status, const int64_t* host_call_record,
            double* state, const int64_t*, const int64_t* icall) {
  lp::guarded("GPLWSP", status, [&] {
    lp::params::entropy_par(lp::params::kWater, *T, *P, nullptr, 0, dataset, status, host_call_record, state,
                            *icall);
  });
}

}  // extern "C"

LP_ENTRY_POINT(GPLLSP, Real, Real, Vector, RealOut, Status, HostCallRecord, State, Reserved10, CallPhase)
LP_ENTRY_POINT(GPLVSP, Real, Real, Vector, RealOut, Status, HostCallRecord, State, Reserved10, CallPhase)
LP_ENTRY_POINT(GPLWSP, Real, Real, RealOut, Status, HostCallRecord, State, Reserved10, CallPhase)
