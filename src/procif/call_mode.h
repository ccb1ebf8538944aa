// The call mode the host passes to the evaluation and equilibrium-stage procedures: 0 values only,
// 3 derivatives only, 4 both; any other mode computes nothing.
#pragma once

#include <cstdint>

namespace lp {

struct CallMode {
  bool values;
  bool derivatives;
  explicit CallMode(int64_t mode) : values(mode == 0 || mode == 4), derivatives(mode == 3 || mode == 4) {}
};

}  // namespace lp
