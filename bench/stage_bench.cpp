// What local K-values save a stage: one LM55IF_SPYKXD call for 10 components (rigorous
// Peng-Robinson K-values with derivatives on every call) against ten LM55IF_SPYKXL calls, one
// per component, on a data set, timed in the same benchmark. Prints the ratio at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/ratio_report.h"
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

// The rigorous stage: y, x, E (10 each), s, T, P, phase option (5 slots) in one packed call.
struct RigorousStage {
  std::vector<double> in = std::vector<double>(3 * kN + 3 + 5);
  const int64_t sizes[3] = {kN, kN, kN};
  const int64_t offsets[7] = {1, kN + 1, 2 * kN + 1, 3 * kN + 1, 3 * kN + 2, 3 * kN + 3, 3 * kN + 4};
  const int64_t out_offsets[1] = {1}, out_sizes[1] = {kN};
  std::vector<double> r = std::vector<double>(kN), derivs = std::vector<double>(kN * (3 * kN + 3));
  const int64_t ld = kN;
  int64_t status = LP_STATUS_OK;

  RigorousStage() {
    for (int64_t i = 0; i < kN; ++i) {
      in[static_cast<std::size_t>(i)] = (i < 4 ? 0.2 : 0.2 / 6.0);         // y
      in[static_cast<std::size_t>(kN + i)] = (i < 4 ? 0.025 : 0.9 / 6.0);  // x
      in[static_cast<std::size_t>(2 * kN + i)] = 1.0;                      // E
    }
    in[3 * kN] = 0.0;
    in[3 * kN + 1] = kT;
    in[3 * kN + 2] = kP;
    put_text(in, 3 * kN + 4, "");
  }
  void operator()(int64_t record) {
    status = LP_STATUS_OK;
    LM55IF_SPYKXD(in.data(), sizes, r.data(), out_sizes, offsets, out_offsets, &status, &record, nullptr, &kReserved,
                  derivs.data(), &ld, &kReserved, &kMode);
    benchmark::DoNotOptimize(r.data());
    benchmark::DoNotOptimize(derivs.data());
  }
};

// The local stage: one packed call per component (y, x, E, s, T, P, component id in 5 slots,
// data set, liquid phase index as an integer slot) on a data set with AKVL(1, 10, 3).
struct LocalStage {
  std::vector<std::vector<double>> in = std::vector<std::vector<double>>(kN, std::vector<double>(14));
  const int64_t offsets[9] = {1, 2, 3, 4, 5, 6, 7, 12, 13};
  const int64_t out_offsets[1] = {1};
  std::vector<double> r = std::vector<double>(kN), derivs = std::vector<double>(kN * 9);
  const int64_t ld = 1;
  int64_t status = LP_STATUS_OK;

  LocalStage() {
    lp::datasets::release_all();
    double number = 0.0;
    int64_t code = 0;
    lp::datasets::new_data_set(&number, &code);
    lp::datasets::Record* set = lp::datasets::record(lp::datasets::record_number(number));
    lp::datasets::allocate(*set, lp::datasets::Member::AKVL, {1, kN, 3});
    for (int64_t i = 1; i <= kN; ++i) {
      set->member(lp::datasets::Member::AKVL)(1, i, 1) = 10.0 - 0.8 * static_cast<double>(i);
      set->member(lp::datasets::Member::AKVL)(1, i, 2) = -600.0 * static_cast<double>(i);
      set->member(lp::datasets::Member::AKVL)(1, i, 3) = 0.005;
    }
    const int64_t phase = 1;
    for (int64_t i = 0; i < kN; ++i) {
      std::vector<double>& v = in[static_cast<std::size_t>(i)];
      v[0] = 0.1, v[1] = 0.1, v[2] = 1.0, v[3] = 0.0, v[4] = kT, v[5] = kP;
      put_text(v, 7, kIds[i]);
      v[11] = number;
      std::memcpy(&v[12], &phase, sizeof phase);
    }
  }
  void operator()(int64_t record) {
    for (int64_t i = 0; i < kN; ++i) {
      int64_t call_status = LP_STATUS_OK;
      LM55IF_SPYKXL(in[static_cast<std::size_t>(i)].data(), nullptr, &r[static_cast<std::size_t>(i)], nullptr, offsets,
                    out_offsets, &call_status, &record, nullptr, &kReserved, &derivs[static_cast<std::size_t>(9 * i)],
                    &ld, &kReserved, &kMode);
      if (call_status != LP_STATUS_OK) status = call_status;
    }
    benchmark::DoNotOptimize(r.data());
    benchmark::DoNotOptimize(derivs.data());
  }
};

// SPYKXD over its floor, the ten SPYKXL calls that replace it, timed right after it.
void BM_SPYKXD_over_10_SPYKXL(benchmark::State& state) {
  const int64_t record = open_context();
  RigorousStage rigorous;
  LocalStage local;
  const double rigorous_ns = bench::ns_per_iteration(state, [&] { rigorous(record); });
  if (rigorous.status == LP_STATUS_FAILED) state.SkipWithError("SPYKXD failed");
  const double local_ns = bench::ns_per_call(state.iterations(), [&] { local(record); });
  if (local.status != LP_STATUS_OK) state.SkipWithError("SPYKXL failed");
  state.counters["10xSPYKXL_ns"] = local_ns;
  state.counters["ratio"] = rigorous_ns / local_ns;
}
BENCHMARK(BM_SPYKXD_over_10_SPYKXL);

}  // namespace

int main(int argc, char** argv) {
  const int result = bench::run_with_ratios(argc, argv, [](const bench::RatioReporter& r) {
    r.print("BM_SPYKXD_over_10_SPYKXL", "one SPYKXD call (10 components) / 10 SPYKXL calls (goal >= 30)");
  });
  tp_platform_reset();
  return result;
}
