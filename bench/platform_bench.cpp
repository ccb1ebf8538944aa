// Cost of one property-monitor call and of one K-value call with every derivative column, for
// a ten-component hydrocarbon mixture by Peng-Robinson (and the monitor by IDEAL for contrast).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace {

// Times two platform calls on one fixed ten-component state, reporting plain times with no ratio
// to a floor. Each benchmark builds a Context, which opens a platform record and fetches its
// handles. It then prepares its arrays outside the timed loop, so that only the platform call and
// its small bookkeeping are measured. The record closes when the Context leaves scope, after the
// loop.
const char* const kIds[] = {"METHANE", "ETHANE",  "PROPANE", "N-BUTANE", "I-BUTANE",
                            "PENTANE", "HEXANE",  "HEPTANE", "OCTANE",   "DECANE"};
constexpr int64_t kN = 10;

struct Context {
  int64_t record = 0, h1 = 0, list = 0, options = 0;
  explicit Context(const char* method) {
    TpContextSpec definition{kIds, kN, method, nullptr, nullptr};
    char message[256];
    tp_context_open(&definition, &record, message, sizeof message);
    int64_t settings = 0, map = 0, flags = 0, mw = 0, status = TP_STATUS_OK;
    TK_SetupCall(&record, &settings, &list, &map, &flags, &mw, &options, &status);
    // The setup call returns handles, not pointers: HS_Int resolves one to its words, and h1 is
    // the word after the first.
    h1 = *HS_Int(settings + 1);
  }
  ~Context() { tp_context_close(record); }
};

// Entries follow the order of kIds, and each list sums to 1.
const std::vector<double> kLiquid{0.02, 0.04, 0.08, 0.1, 0.06, 0.12, 0.15, 0.15, 0.14, 0.14};
const std::vector<double> kVapour{0.55, 0.15, 0.1, 0.06, 0.04, 0.04, 0.03, 0.015, 0.01, 0.005};

void liquid_monitor(benchmark::State& state, const char* method) {
  Context c(method);
  // Copied once, so the loop does no handle lookups for these two.
  std::vector<int64_t> list(HS_Int(c.list), HS_Int(c.list) + kN);
  std::vector<int64_t> options(HS_Int(c.options), HS_Int(c.options) + TK_OPTION_WORDS);
  std::vector<double> phi(kN), dphi(kN);
  // The same state as the K-value benchmark below in other units: 76.85 + 273.15 = 350 K, 20 bar =
  // 2e6 Pa.
  const double T = 350.0, P = 2e6;
  const int64_t three = 3, zero = 0;
  double h, s, g, v, dh, ds, dg, dv;
  int64_t error = 0;
  for (auto _ : state) {
    TM_LiquidThermo(&T, &P, kLiquid.data(), kLiquid.data(), &kN, list.data(), options.data(), &HS_USER_CONTROL[7],
                    &c.h1, &three, &three, &three, &zero, &three, phi.data(), &h, &s, &g, &v, dphi.data(), &dh, &ds,
                    &dg, &dv, &error);
    benchmark::DoNotOptimize(phi.data());
  }
}
BENCHMARK_CAPTURE(liquid_monitor, peng_robinson, "PENG-ROB");
BENCHMARK_CAPTURE(liquid_monitor, ideal, "IDEAL");

void kvalues_with_derivatives(benchmark::State& state, int64_t phase_set) {
  Context c("PENG-ROB");
  // Written in place before the loop, because the timed call is handed the record and not the
  // option words.
  HS_Int(c.options)[5] = phase_set;
  const int64_t sizes[] = {kN}, ld = kN, cols = 2 * kN + 2, request = 4;
  // D needs ld * cols = 10 * 22 = 220 values.
  std::vector<double> K(kN), D(ld * cols);
  const double T = 76.85, P = 20.0;  // degC, bar
  for (auto _ : state) {
    // Reset on every pass, so no call starts with the status left by the one before.
    int64_t status = TP_STATUS_OK;
    TK_KValuesWithDerivs(&T, &P, kLiquid.data(), &kN, kVapour.data(), &kN, K.data(), sizes, &status, &c.record,
                         D.data(), &ld, &cols, &request);
    benchmark::DoNotOptimize(D.data());
  }
}
BENCHMARK_CAPTURE(kvalues_with_derivatives, vapour_liquid, TK_PHASES_VL);
BENCHMARK_CAPTURE(kvalues_with_derivatives, vapour_liquid_liquid, TK_PHASES_VLL);

}  // namespace

BENCHMARK_MAIN();
