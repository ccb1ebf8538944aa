// Cost of the evaluation procedures through their host entry points, against the floor of the
// transcendental calls they cannot avoid.
//
// GPP0KX (call mode 4) makes one exp per component; the counter `ratio` is its time per call over
// that of a bare loop of the same number of scalar exp calls on the same arguments (measured in
// the same benchmark, right after). GPPLSX makes up to two logs per component; its ratio is taken
// against 2n logs. GPPVEX has no transcendental call; it reports the time per component. The
// module runs under a host whose options handler answers the prerequisite check.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_host.h"
#include "bench/ratio_report.h"
#include "localprops/host_abi.h"
#include "procif/dataset_store.h"

namespace {

using lp::datasets::Member;
using bench::Clock;

constexpr double kT_C = 80.0, kP_bar = 2.0;

// A data set with n components in AKVL(1, n, 3), AHV(n, 3) and ASL(n, 2).
double make_set(int64_t n) {
  lp::datasets::release_all();
  double number = 0.0;
  int64_t status = 0;
  lp::datasets::new_data_set(&number, &status);
  lp::datasets::Record& set = *lp::datasets::record(lp::datasets::record_number(number));
  lp::datasets::allocate(set, Member::AKVL, {1, n, 3});
  lp::datasets::allocate(set, Member::AHV, {n, 3});
  lp::datasets::allocate(set, Member::ASL, {n, 2});
  for (int64_t i = 1; i <= n; ++i) {
    const double f = static_cast<double>(i) / static_cast<double>(n);
    set.member(Member::AKVL)(1, i, 1) = 8.0 + 4.0 * f;
    set.member(Member::AKVL)(1, i, 2) = -2000.0 - 2500.0 * f;
    set.member(Member::AKVL)(1, i, 3) = 0.001 * f;
    set.member(Member::AHV)(i, 1) = -200.0 + 50.0 * f;
    set.member(Member::AHV)(i, 2) = 0.03 + 0.05 * f;
    set.member(Member::AHV)(i, 3) = -0.5 * f;
    set.member(Member::ASL)(i, 1) = -300.0 + 60.0 * f;
    set.member(Member::ASL)(i, 2) = 70.0 + 20.0 * f;
  }
  return number;
}

// The host's side of one packed call: the inputs (scalars and at most one vector) at gapped
// offsets, one scalar or vector output, a derivative array with a leading dimension above its rows.
struct PackedCall {
  LM55IF_Procedure* entry;
  std::vector<double> inputs;
  std::vector<int64_t> offsets;
  std::vector<int64_t> input_sizes;
  std::vector<double> outputs;
  int64_t output_size;
  int64_t output_offset = 2;
  std::vector<double> derivs;
  int64_t ld;
  int64_t status = 0, record = 0, reserved = 0, mode = LP_MODE_VALUES_AND_DERIVATIVES;

  // Each input: a vector when its list has more than one value or is marked as the vector input.
  PackedCall(LM55IF_Procedure* e, const std::vector<std::vector<double>>& in, int64_t vector_input, int64_t rows)
      : entry(e), output_size(rows), ld(rows + 2) {
    int64_t columns = 0;
    for (std::size_t k = 0; k < in.size(); ++k) {
      offsets.push_back(static_cast<int64_t>(inputs.size()) + 2);
      inputs.push_back(0.0);  // a gap before every input
      inputs.insert(inputs.end(), in[k].begin(), in[k].end());
      if (static_cast<int64_t>(k) == vector_input) input_sizes.push_back(static_cast<int64_t>(in[k].size()));
      columns += static_cast<int64_t>(in[k].size());
    }
    input_sizes.push_back(0);
    outputs.assign(static_cast<std::size_t>(rows + 2), 0.0);
    derivs.assign(static_cast<std::size_t>(ld * columns), 0.0);
  }
  void operator()() {
    entry(inputs.data(), input_sizes.data(), outputs.data(), &output_size, offsets.data(), &output_offset, &status,
          &record, nullptr, &reserved, derivs.data(), &ld, &reserved, &mode);
  }
};

double bits_of(int64_t v) {
  double d;
  static_assert(sizeof d == sizeof v);
  std::memcpy(&d, &v, sizeof d);
  return d;
}

// Nanoseconds per pass of f over every argument, `rounds` times over the list in each pass,
// repeated `passes` times: a plain loop, no index arithmetic beside the exp or log itself.
template <class F>
double floor_ns(const std::vector<double>& args, int rounds, benchmark::IterationCount passes, F f) {
  double sink = 0.0;
  const auto start = Clock::now();
  for (benchmark::IterationCount p = 0; p < passes; ++p) {
    benchmark::DoNotOptimize(args.data());
    benchmark::ClobberMemory();  // the arguments may have changed: nothing is hoisted out of the pass
    for (int round = 0; round < rounds; ++round)
      for (double x : args) sink += f(x);
    benchmark::DoNotOptimize(sink);
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(passes);
}

void BM_GPP0KX_mode4(benchmark::State& state) {
  bench::attach_host();
  const int64_t n = state.range(0);
  const double set = make_set(n);
  PackedCall call(LM55IF_GPP0KX, {{kT_C}, {kP_bar}, {set}, {bits_of(1)}}, -1, n);
  const double per_call = bench::ns_per_iteration(state, call);
  if (call.status == LP_STATUS_FAILED) state.SkipWithError("GPP0KX refused the call");

  // The exponents the procedure forms, so the floor takes exp of the same arguments.
  std::vector<double> exponents;
  const lp::datasets::Array& akvl = lp::datasets::record(lp::datasets::record_number(set))->member(Member::AKVL);
  for (int64_t i = 1; i <= n; ++i)
    exponents.push_back(akvl(1, i, 1) + akvl(1, i, 2) / (kT_C + 273.1499938964844) + akvl(1, i, 3) * kP_bar);
  const double floor = floor_ns(exponents, 1, state.iterations(), [](double x) { return std::exp(x); });
  state.counters["exp_floor_ns"] = floor;
  state.counters["ratio"] = per_call / floor;
}

void BM_GPPVEX_mode4(benchmark::State& state) {
  bench::attach_host();
  const int64_t n = state.range(0);
  const double set = make_set(n);
  PackedCall call(LM55IF_GPPVEX, {{kT_C}, {kP_bar}, std::vector<double>(static_cast<std::size_t>(n), 1.0), {set}}, 2,
                  1);
  const double per_call = bench::ns_per_iteration(state, call);
  if (call.status == LP_STATUS_FAILED) state.SkipWithError("GPPVEX refused the call");
  state.counters["ns_per_component"] = per_call / static_cast<double>(n);
}

void BM_GPPLSX_mode4(benchmark::State& state) {
  bench::attach_host();
  const int64_t n = state.range(0);
  const double set = make_set(n);
  PackedCall call(LM55IF_GPPLSX, {{kT_C}, std::vector<double>(static_cast<std::size_t>(n), 1.0), {set}}, 1, 1);
  const double per_call = bench::ns_per_iteration(state, call);
  if (call.status == LP_STATUS_FAILED) state.SkipWithError("GPPLSX refused the call");
  const std::vector<double> fractions(static_cast<std::size_t>(n), 1.0 / static_cast<double>(n));
  const double floor = floor_ns(fractions, 2, state.iterations(), [](double x) { return std::log(x); });
  state.counters["log_floor_ns"] = floor;
  state.counters["ratio"] = per_call / floor;
}

// The floors alone, for reference.
void BM_exp_floor(benchmark::State& state) {
  const int64_t n = state.range(0);
  std::vector<double> args;
  for (int64_t i = 0; i < n; ++i) args.push_back(-3.0 + 6.0 * static_cast<double>(i) / static_cast<double>(n));
  double sink = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(args.data());
    benchmark::ClobberMemory();
    for (double x : args) sink += std::exp(x);
    benchmark::DoNotOptimize(sink);
  }
}

BENCHMARK(BM_GPP0KX_mode4)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK(BM_exp_floor)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK(BM_GPPVEX_mode4)->Arg(2)->Arg(10)->Arg(50);
BENCHMARK(BM_GPPLSX_mode4)->Arg(2)->Arg(10)->Arg(50);

}  // namespace

int main(int argc, char** argv) {
  return bench::run_with_ratios(argc, argv, [](const bench::RatioReporter& r) {
    r.print("BM_GPP0KX_mode4/10", "one GPP0KX call (call mode 4, 10 components) / 10 scalar exp calls (goal <= 1.5)");
    r.print("BM_GPPLSX_mode4/10", "one GPPLSX call (call mode 4, 10 components) / 20 scalar log calls");
  });
}
