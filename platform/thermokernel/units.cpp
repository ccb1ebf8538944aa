// Unit conversions between host and kernel, mole fractions from flows, component reordering.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "thermokernel/print_sink.h"
#include "thermoplatform/platform.h"

namespace {

// Converts scalars between host and kernel units, normalises flows to mole fractions, and permutes
// per-component vectors between host and kernel order. The scalar conversions are plain arithmetic
// on their argument. Both order functions share one routine and differ only in the direction they
// pass, so they use the same map: entry k holds the 1-based host position of kernel component k.
constexpr double kCelsiusOffset_K = 273.15;
constexpr double kPascalPerBar = 1.0e5;
constexpr double kGJPerJ = 1.0e-9;
constexpr double kKJPerJ = 1.0e-3;

enum class Direction { HostToKernel, KernelToHost };

// One reordering for both directions; source is copied first so it may be the target.
void reorder(const char* name, Direction direction, const int64_t* count, const int64_t* map, const double* source,
             double* target) {
  // A missing pointer or a count below 1 makes the call a silent no-op; target keeps its contents.
  if (count == nullptr || *count < 1 || map == nullptr || source == nullptr || target == nullptr) return;
  const int64_t n = *count;
  // The copy of a short vector stays on the stack: callers reorder several vectors per call.
  constexpr int64_t kOnStack = 64;
  double on_stack[kOnStack];
  std::vector<double> on_heap;
  double* copy = on_stack;
  if (n > kOnStack) {
    on_heap.resize(static_cast<size_t>(n));
    copy = on_heap.data();
  }
  std::copy(source, source + n, copy);
  bool reported = false;
  for (int64_t k = 1; k <= n; ++k) {
    const int64_t h = map[k - 1];
    if (h < 1 || h > n) {
      if (!reported)
        tp::print_format("%s-F-component map entry %lld (kernel component %lld) is outside 1..%lld", name,
                         static_cast<long long>(h), static_cast<long long>(k), static_cast<long long>(n));
      reported = true;
      // A kernel slot without a valid host position becomes NaN, so the bad map shows in later
      // results. In the other direction h names no slot of target, so nothing is written.
      if (direction == Direction::HostToKernel) target[k - 1] = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    // With map {2, 3, 1}, host values (a, b, c) become kernel values (b, c, a); the other branch
    // turns these back into (a, b, c).
    if (direction == Direction::HostToKernel)
      target[k - 1] = copy[h - 1];
    else
      target[h - 1] = copy[k - 1];
  }
}

}  // namespace

extern "C" double TK_TempToKelvin(const double* T_host) { return *T_host + kCelsiusOffset_K; }
extern "C" double TK_PresToPascal(const double* P_host) { return *P_host * kPascalPerBar; }
extern "C" double TK_EnthalpyToHost(const double* h_kernel) { return *h_kernel * kGJPerJ; }
extern "C" double TK_EntropyToHost(const double* s_kernel) { return *s_kernel * kKJPerJ; }

extern "C" void TK_FlowsToFractions(const int64_t* count, const double* flows, double* fractions, int64_t* status) {
  const int64_t n = count == nullptr ? 0 : *count;
  double sum = 0.0;
  for (int64_t i = 0; i < n && flows != nullptr; ++i) sum += flows[i];
  // One NaN or infinite flow makes the sum non-finite, so this single test covers the whole
  // vector. Null flows leave the sum at 0 and fail here too.
  if (n < 1 || flows == nullptr || fractions == nullptr || !std::isfinite(sum) || sum <= 0.0) {
    if (n < 1)
      tp::print_format("TK_FlowsToFractions-F-component count %lld: no mole fractions can be formed",
                       static_cast<long long>(n));
    else
      tp::print_format("TK_FlowsToFractions-F-component flows sum to %g: no mole fractions can be formed", sum);
    if (status != nullptr) *status = TP_STATUS_FAILED;
    return;
  }
  // The sum is complete before the first write, so fractions may be the same array as flows. Flows
  // {1, 3} give {0.25, 0.75}.
  for (int64_t i = 0; i < n; ++i) fractions[i] = flows[i] / sum;
}

extern "C" void TK_HostToKernelOrder(const int64_t* count, const int64_t* map, const double* source, double* target) {
  reorder("TK_HostToKernelOrder", Direction::HostToKernel, count, map, source, target);
}

extern "C" void TK_KernelToHostOrder(const int64_t* count, const int64_t* map, const double* source, double* target) {
  reorder("TK_KernelToHostOrder", Direction::KernelToHost, count, map, source, target);
}
