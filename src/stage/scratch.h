// Scratch reals for one procedure call: plain allocations released together when the call ends.
// An allocation that fails gives the system's error code instead of an exception, so that the
// procedure can print its own message and return cleanly.
#pragma once

#include <cstdint>

namespace lp::stage {

class ScratchReals {
 public:
  ScratchReals() = default;
  ScratchReals(const ScratchReals&) = delete;
  ScratchReals& operator=(const ScratchReals&) = delete;
  ~ScratchReals();

  // count reals, or nullptr with error_code() set (the system's code, ENOMEM for a size that
  // does not fit in memory at all or for a failure forced by allocation_faults()).
  double* take(int64_t count);
  int32_t error_code() const { return error_code_; }

 private:
  static constexpr int kMaxBlocks = 4;
  double* blocks_[kMaxBlocks] = {};
  int used_ = 0;
  int32_t error_code_ = 0;
};

}  // namespace lp::stage
