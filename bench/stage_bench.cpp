// What local K-values save a stage: one LM55IF_SPYKXD call for 10 components (rigorous
// Peng-Robinson K-values with derivatives on every call) against ten LM55IF_SPYKXL calls, one
// per component, on a data set. Prints the ratio of the two times at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "localprops/host_abi.h"
#include "procif/dataset_store.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace {

const char* const kIds[] = {"METHANE", "ETHANE",  "PROPANE", "N-BUTANE", "I-BUTANE",
                            "PENTANE", "HEXANE",  "HEPTANE", "OCTANE",   "DECANE"};
constexpr int64_t kN = 10;
constexpr double kT = 60.0, kP = 8.0;

int64_t open_context() {
  static int64_t record = [] {
    const TpContextSpec definition{kIds, kN, "PENG-ROB", nullptr, nullptr};
    int64_t r = 0;
    char why[256] = "";
    if (tp_context_open(&definition, &r, why, sizeof why) != TP_OK) std::fprintf(stderr, "context: %s\n", why);
    return r;
  }();
  return record;
}

// A 40-character text field in the input vector.
void put_text(std::vector<double>& slots, int64_t offset, const char* text) {
  char field[40];
  std::memset(field, ' ', sizeof field);
  std::memcpy(field, text, std::strlen(text));
  std::memcpy(&slots[static_cast<std::size_t>(offset - 1)], field, sizeof field);
}

const int64_t kReserved = 0, kMode = 4;

void BM_SPYKXD_10_components(benchmark::State& state) {
  int64_t record = open_context();
  // y, x, E (10 each), s, T, P, phase option (5 slots).
  std::vector<double> in(3 * kN + 3 + 5);
  for (int64_t i = 0; i < kN; ++i) {
    in[static_cast<std::size_t>(i)] = (i < 4 ? 0.2 : 0.2 / 6.0);         // y
    in[static_cast<std::size_t>(kN + i)] = (i < 4 ? 0.025 : 0.9 / 6.0);  // x
    in[static_cast<std::size_t>(2 * kN + i)] = 1.0;                      // E
  }
  in[3 * kN] = 0.0;
  in[3 * kN + 1] = kT;
  in[3 * kN + 2] = kP;
  put_text(in, 3 * kN + 4, "");
  const int64_t sizes[] = {kN, kN, kN};
  const int64_t offsets[] = {1, kN + 1, 2 * kN + 1, 3 * kN + 1, 3 * kN + 2, 3 * kN + 3, 3 * kN + 4};
  const int64_t out_offsets[] = {1}, out_sizes[] = {kN};
  std::vector<double> r(kN), derivs(kN * (3 * kN + 3));
  const int64_t ld = kN;
  for (auto _ : state) {
    int64_t status = 1;
    LM55IF_SPYKXD(in.data(), sizes, r.data(), out_sizes, offsets, out_offsets, &status, &record, nullptr, &kReserved,
                  derivs.data(), &ld, &kReserved, &kMode);
    benchmark::DoNotOptimize(r.data());
    benchmark::DoNotOptimize(derivs.data());
    if (status == 4) state.SkipWithError("SPYKXD failed");
  }
}
BENCHMARK(BM_SPYKXD_10_components);

void BM_SPYKXL_10_calls(benchmark::State& state) {
  int64_t record = open_context();
  lp::datasets::release_all();
  double number = 0.0;
  int64_t status = 0;
  lp::datasets::new_data_set(&number, &status);
  lp::datasets::Record* set = lp::datasets::record(lp::datasets::record_number(number));
  lp::datasets::allocate(*set, lp::datasets::Member::AKVL, {1, kN, 3});
  for (int64_t i = 1; i <= kN; ++i) {
    set->member(lp::datasets::Member::AKVL)(1, i, 1) = 10.0 - 0.8 * static_cast<double>(i);
    set->member(lp::datasets::Member::AKVL)(1, i, 2) = -600.0 * static_cast<double>(i);
    set->member(lp::datasets::Member::AKVL)(1, i, 3) = 0.005;
  }
  // One packed input vector per component: y, x, E, s, T, P, component id (5 slots), data set,
  // liquid phase index (an integer slot).
  std::vector<std::vector<double>> in(kN, std::vector<double>(14));
  const int64_t phase = 1;
  for (int64_t i = 0; i < kN; ++i) {
    std::vector<double>& v = in[static_cast<std::size_t>(i)];
    v[0] = 0.1, v[1] = 0.1, v[2] = 1.0, v[3] = 0.0, v[4] = kT, v[5] = kP;
    put_text(v, 7, kIds[i]);
    v[11] = number;
    std::memcpy(&v[12], &phase, sizeof phase);
  }
  const int64_t offsets[] = {1, 2, 3, 4, 5, 6, 7, 12, 13};
  const int64_t out_offsets[] = {1};
  std::vector<double> r(kN), derivs(kN * 9);
  const int64_t ld = 1;
  for (auto _ : state) {
    for (int64_t i = 0; i < kN; ++i) {
      int64_t call_status = 1;
      LM55IF_SPYKXL(in[static_cast<std::size_t>(i)].data(), nullptr, &r[static_cast<std::size_t>(i)], nullptr, offsets,
                    out_offsets, &call_status, &record, nullptr, &kReserved, &derivs[static_cast<std::size_t>(9 * i)],
                    &ld, &kReserved, &kMode);
      if (call_status != 1) state.SkipWithError("SPYKXL failed");
    }
    benchmark::DoNotOptimize(r.data());
    benchmark::DoNotOptimize(derivs.data());
  }
}
BENCHMARK(BM_SPYKXL_10_calls);

// The console output, and the two times kept for the ratio: the median when the runs are
// repeated, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Iteration || median) ns[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> ns;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto rigorous = reporter.ns.find("BM_SPYKXD_10_components");
  const auto local = reporter.ns.find("BM_SPYKXL_10_calls");
  if (rigorous != reporter.ns.end() && local != reporter.ns.end() && local->second > 0.0)
    std::printf("rigorous stage (SPYKXD, 10 components) / local stage (10 x SPYKXL): %.1f\n",
                rigorous->second / local->second);
  benchmark::Shutdown();
  tp_platform_reset();
  return 0;
}
