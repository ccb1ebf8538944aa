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
      case 18: i = 4; break;                     // integrator variant
      case 30: i = 1; break;                     // procedure tearing "update"
      case 31: r = 100.0; break;                 // time: the dynamic tolerances apply
      case 33: case 34: case 36: case 42: r = 1e-5; break;  // tolerances
      case 35: i = 4; break;
      case 37: case 38: i = 1; break;            // integration method, tear update "direct"
      default: return -1;
    }
    *integer_value = i;
    *real_value = r;
    return 0;
  }
};

// Hands the module a host with these options (messages go to standard output).
inline void attach_host() {
  static FixedOptions options;
  static const DLLInitializationData record{3, nullptr, &options, nullptr};
  WXInitialize(&record);
}

}  // namespace bench
