/*
 * Counts down to one forced failure: from 2, two allocations pass, the third fails, then -1
 * disarms it.
 */
#include "procif/allocation_faults.h"

namespace lp {

AllocationFaults& allocation_faults() {
  static AllocationFaults state;
  return state;
}

bool allocation_fails() {
  int64_t& left = allocation_faults().fail_after;
  if (left < 0) return false;
  if (left > 0) {
    --left;
    return false;
  }
  left = -1;
  return true;
}

}  // namespace lp
