// The host a benchmark runs under: a handshake with an options handler that answers the solver's
// settings from a switch, as a host does (the module's built-in answers, meant for running without
// a host, read the processor time for every time request, which is a system call).
#pragma once

#include <cstdint>

#include "localprops/host_abi.h"

namespace bench {

class FixedOptions final : public ZRVOptionsHandler {
 public:
  int32_t Request(int32_t code, int32_t* integer_value, double* real_value, const char**) override {
    int32_t i = 0;
    double r = 0.0;
    switch (code) {
      case LP_OPTION_INTEGRATOR_VARIANT: i = LP_INTEGRATOR_VARIANT_GEAR_11_1; break;
      case LP_OPTION_PROCEDURE_TEARING: i = LP_TEARING_UPDATE; break;
      case LP_OPTION_TIME: r = 100.0; break;  // the dynamic tolerances apply
      case LP_OPTION_RELATIVE_TOLERANCE_INITIAL: case LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL:
      case LP_OPTION_ABSOLUTE_TOLERANCE: case LP_OPTION_RELATIVE_TOLERANCE: r = 1e-5; break;
      case LP_OPTION_SOLUTION_MODE: i = LP_SOLUTION_MODE_NO_RELAXATION; break;
      case LP_OPTION_INTEGRATION_METHOD: i = LP_INTEGRATION_IMPLICIT_EULER; break;
      case LP_OPTION_TEAR_UPDATE: i = LP_TEAR_UPDATE_DIRECT; break;
      default: return LP_OPTION_NOT_ANSWERED;
    }
    *integer_value = i;
    *real_value = r;
    return LP_OPTION_ANSWERED;
  }
};

// Hands the module a host with these options (messages go to standard output).
inline void attach_host() {
  static FixedOptions options;
  static const DLLInitializationData record{3, nullptr, &options, nullptr};
  WXInitialize(&record);
}

}  // namespace bench
