// What every benchmark program here prints after Google Benchmark's own table: one line per
// ratio, each a time over its floor measured in the same run. A benchmark that measures a ratio
// puts it into the counter "ratio" (the floor is timed inside the same benchmark, right after the
// procedure, so that both see the same machine); with --benchmark_repetitions the line gives the
// median of the repetitions' ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Nanoseconds per iteration of the benchmark loop, each iteration one call of f.
template <class F>
double ns_per_iteration(benchmark::State& state, F f) {
  const auto start = Clock::now();
  for (auto _ : state) {
    f();
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
         static_cast<double>(state.iterations());
}

// Nanoseconds per call of f, called as many times as the benchmark loop ran: the floor, timed in
// the same benchmark right after the loop.
template <class F>
double ns_per_call(benchmark::IterationCount calls, F f) {
  const auto start = Clock::now();
  for (benchmark::IterationCount k = 0; k < calls; ++k) {
    f();
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(calls);
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type != Run::RT_Iteration && !median) continue;
      const auto ratio = run.counters.find("ratio");
      if (ratio != run.counters.end()) ratios_[run.run_name.str()] = ratio->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The ratio of a benchmark by its name (as in the table, without the aggregate suffix).
  void print(const char* benchmark, const char* meaning) const {
    const auto found = ratios_.find(benchmark);
    if (found == ratios_.end()) return;
    std::printf("%-80s %6.2f\n", meaning, found->second);
  }

 private:
  std::map<std::string, double> ratios_;
};

// Runs the benchmarks, then print(reporter) for the ratio lines.
template <class Print>
int run_with_ratios(int argc, char** argv, Print print) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  print(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
