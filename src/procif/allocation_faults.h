// Forced allocation failures, for the tests and the fuzzers: the module's own allocations whose
// failure a call reports and survives (data-set members, the stage procedures' scratch) ask here
// first, so that one switch reaches every such path.
#pragma once

#include <cstdint>

namespace lp {

struct AllocationFaults {
  int64_t fail_after = -1;  // the allocation after this many more fails, once; negative: none fails
};
AllocationFaults& allocation_faults();
inline void reset_allocation_faults() { allocation_faults() = AllocationFaults{}; }

// Counts one allocation; true when it is the one to fail.
bool allocation_fails();

}  // namespace lp
