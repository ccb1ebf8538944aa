/*
 * Holds the handles of reserved store blocks until their owner is destroyed, then releases them
 * newest first; it also holds the one bridge state shared by the module.
 */
#include "rigorous/platform_bridge.h"

#include <algorithm>

namespace lp::rigorous {

StoreBlocks::~StoreBlocks() {
  // With 26 handles held, the two in overflow_ are the newest and go first, then in_place_[23]
  // down to in_place_[0].
  for (auto it = overflow_.rbegin(); it != overflow_.rend(); ++it) HS_Release(&*it);
  for (std::size_t k = std::min(held_, kInPlace); k > 0; --k) HS_Release(&in_place_[k - 1]);
}

void StoreBlocks::keep(int64_t handle) {
  if (held_ < kInPlace)
    in_place_[held_] = handle;
  else
    overflow_.push_back(handle);
  ++held_;
}

int64_t StoreBlocks::reserve_real(int64_t count, int64_t& offset) {
  int64_t handle = 0;
  const int64_t code = HS_AllocReal(&count, &handle, &offset);
  if (code == HS_OK) keep(handle);
  return code;
}

int64_t StoreBlocks::reserve_int(int64_t count, int64_t& offset) {
  int64_t handle = 0;
  const int64_t code = HS_AllocInt(&count, &handle, &offset);
  if (code == HS_OK) keep(handle);
  return code;
}

BridgeState& bridge() {
  static BridgeState state;
  return state;
}

void reset_bridge() { bridge() = BridgeState{}; }

}  // namespace lp::rigorous
