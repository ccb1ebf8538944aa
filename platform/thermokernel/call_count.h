// The count of calls of the platform's thermodynamic entry points and the wall time spent in
// them, for hosts that measure what their properties cost (tp_platform_call_count).
#pragma once

#include <chrono>
#include <cstdint>

namespace tp {

// Counts one call for its lifetime: put one at the top of every counted entry point. A call made
// while another is being counted (one entry point calling another) is part of the outer one.
class CountedCall {
 public:
  CountedCall();
  ~CountedCall();
  CountedCall(const CountedCall&) = delete;
  CountedCall& operator=(const CountedCall&) = delete;

 private:
  bool outermost_;
  std::chrono::steady_clock::time_point start_;
};

// Back to no calls and no time (tp_platform_reset).
void call_count_reset();

}  // namespace tp
