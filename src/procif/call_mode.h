// The call mode the host passes to the evaluation and equilibrium-stage procedures: values only,
// derivatives only, or both; any other mode computes nothing.
#pragma once

#include <cstdint>

#include "localprops/host_abi.h"

namespace lp {

struct CallMode {
  bool values;
  bool derivatives;
  explicit CallMode(int64_t mode)
      : values(mode == LP_MODE_VALUES || mode == LP_MODE_VALUES_AND_DERIVATIVES),
        derivatives(mode == LP_MODE_DERIVATIVES || mode == LP_MODE_VALUES_AND_DERIVATIVES) {}
};

}  // namespace lp
