#include "stage/scratch.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace lp::stage {

ScratchState& scratch_state() {
  static ScratchState state;
  return state;
}

void reset_scratch_state() { scratch_state() = ScratchState{}; }

ScratchReals::~ScratchReals() {
  for (int i = 0; i < used_; ++i) std::free(blocks_[i]);
}

double* ScratchReals::take(int64_t count) {
  ScratchState& state = scratch_state();
  ++state.allocations;
  const bool injected = state.fail_at > 0 && state.allocations == state.fail_at;
  const bool fits = count >= 0 && static_cast<uint64_t>(count) <= std::numeric_limits<size_t>::max() / sizeof(double);
  if (injected || !fits || used_ == kMaxBlocks) {
    error_code_ = ENOMEM;
    return nullptr;
  }
  errno = 0;
  void* block = std::malloc(static_cast<size_t>(count == 0 ? 1 : count) * sizeof(double));
  if (block == nullptr) {
    error_code_ = errno != 0 ? errno : ENOMEM;
    return nullptr;
  }
  blocks_[used_++] = static_cast<double*>(block);
  return static_cast<double*>(block);
}

}  // namespace lp::stage
