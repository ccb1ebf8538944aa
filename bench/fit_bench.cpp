// What a refit costs: one normal pFlash2_par call (GPL2PF, ten components by Peng-Robinson, the
// parameters refitted at an unchanged state) over one rigorous K-value call with every derivative
// column (TK_KValuesWithDerivs) at the same state, the call that the fit lets the host skip.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_host.h"
#include "bench/ratio_report.h"
#include "localprops/host_abi.h"
#include "procif/dataset_store.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace {

const char* const kIds[] = {"METHANE", "ETHANE",  "PROPANE", "N-BUTANE", "I-BUTANE",
                            "PENTANE", "HEXANE",  "HEPTANE", "OCTANE",   "DECANE"};
constexpr int64_t kN = 10;
const std::vector<double> kLiquid{0.02, 0.04, 0.08, 0.1, 0.06, 0.12, 0.15, 0.15, 0.14, 0.14};
const std::vector<double> kVapour{0.55, 0.15, 0.1, 0.06, 0.04, 0.04, 0.03, 0.015, 0.01, 0.005};
constexpr double kT_C = 76.85, kP_bar = 20.0;

// The inputs and outputs of one pFlash2_par instance, as a host keeps them.
struct Flash2Call {
  double T = kT_C, P = kP_bar, L = 0.5;
  std::vector<double> x = kLiquid, y = kVapour, K = std::vector<double>(kN);
  int64_t n = kN;
  double HL = 0, HV = 0, rhoL = 0, rhoV = 0, MWL = 0, MWV = 0;
  int64_t relaxation = 0, status = LP_STATUS_OK, record = 0, reserved = 0;
  double dataset = 0;
  double state[20] = {};

  void operator()(int64_t icall) {
    P = kP_bar;  // the first call may rewrite it; every timed call starts from the same state
    GPL2PF(&T, &P, x.data(), &n, y.data(), &n, &L, K.data(), &n, &HL, &HV, &rhoL, &rhoV, &MWL, &MWV, &relaxation,
           &dataset, &status, &record, state, &reserved, &icall);
  }
};

void BM_pFlash2_par_over_KValuesWithDerivs(benchmark::State& state) {
  bench::attach_host();
  lp::datasets::release_all();
  Flash2Call fit;
  const TpContextSpec definition{kIds, kN, "PENG-ROB", nullptr, nullptr};
  char why[256] = "";
  if (tp_context_open(&definition, &fit.record, why, sizeof why) != TP_OK) {
    state.SkipWithError(why);
    return;
  }
  fit(1);  // the precall
  fit(0);  // the first normal call, which makes the first-call work
  const double per_fit = bench::ns_per_iteration(state, [&] { fit(0); });
  if (fit.status == LP_STATUS_FAILED) state.SkipWithError("pFlash2_par failed");

  const int64_t sizes[] = {kN}, ld = kN, columns = 2 * kN + 2, request = 4;
  std::vector<double> K(kN), D(ld * columns);
  const double T = kT_C, P = kP_bar;
  int64_t status = LP_STATUS_OK;
  const double floor = bench::ns_per_call(state.iterations(), [&] {
    status = LP_STATUS_OK;
    TK_KValuesWithDerivs(&T, &P, kLiquid.data(), &kN, kVapour.data(), &kN, K.data(), sizes, &status, &fit.record,
                         D.data(), &ld, &columns, &request);
    benchmark::DoNotOptimize(D.data());
  });
  if (status == LP_STATUS_FAILED) state.SkipWithError("TK_KValuesWithDerivs failed");
  state.counters["KValuesWithDerivs_ns"] = floor;
  state.counters["ratio"] = per_fit / floor;
  lp::datasets::release_all();
  tp_context_close(fit.record);
}
BENCHMARK(BM_pFlash2_par_over_KValuesWithDerivs);

}  // namespace

int main(int argc, char** argv) {
  const int result = bench::run_with_ratios(argc, argv, [](const bench::RatioReporter& r) {
    r.print("BM_pFlash2_par_over_KValuesWithDerivs",
            "one normal pFlash2_par call / one TK_KValuesWithDerivs call (10 components, goal <= 0.4)");
  });
  tp_platform_reset();
  return result;
}
