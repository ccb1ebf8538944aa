/*
 * take() records each successful block in a fixed table of four that the destructor frees; a fifth
 * request fails with ENOMEM.
 */
#include "stage/scratch.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "procif/allocation_faults.h"

namespace lp::stage {

ScratchReals::~ScratchReals() {
  for (int i = 0; i < used_; ++i) std::free(blocks_[i]);
}

double* ScratchReals::take(int64_t count) {
  const bool injected = allocation_fails();
  const bool fits = count >= 0 && static_cast<uint64_t>(count) <= std::numeric_limits<size_t>::max() / sizeof(double);
  if (injected || !fits || used_ == kMaxBlocks) {
    error_code_ = ENOMEM;
    return nullptr;
  }
  // Cleared so that a stale errno is not reported.
  errno = 0;
  // malloc(0) may return null, which would look like failure.
  void* block = std::malloc(static_cast<size_t>(count == 0 ? 1 : count) * sizeof(double));
  if (block == nullptr) {
    error_code_ = errno != 0 ? errno : ENOMEM;
    return nullptr;
  }
  blocks_[used_++] = static_cast<double*>(block);
  return static_cast<double*>(block);
}

}  // namespace lp::stage
