// The platform's own solvers, called the way the module calls them: a bubble-point flash and a
// liquid split at a given temperature, for a property context named by its call record.
// Compositions in and out are in the context's host order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace validation {

// A property context on the platform, closed again at the end of its scope.
class PlatformContext {
 public:
  PlatformContext(const std::vector<std::string>& ids, const std::string& method);
  ~PlatformContext();
  PlatformContext(const PlatformContext&) = delete;
  PlatformContext& operator=(const PlatformContext&) = delete;
  int64_t record() const { return record_; }

 private:
  int64_t record_ = 0;
};

struct BubblePoint {
  bool converged = false;
  double P_Pa = 0.0;
  std::vector<double> y;  // incipient vapour
};
BubblePoint bubble_point(int64_t call_record, double T_K, const std::vector<double>& x);

struct LiquidSplit {
  int64_t code = 0;  // 1 two liquids, 2 one liquid, 3 or more failed
  double beta1 = 0.0;
  std::vector<double> x1, x2;
};
LiquidSplit liquid_split(int64_t call_record, double T_K, double P_Pa, const std::vector<double>& z);

// ln phi of each component in the one-phase liquid x at (T, P), by the liquid monitor (host order).
std::vector<double> liquid_ln_phi(int64_t call_record, double T_K, double P_Pa, const std::vector<double>& x);

}  // namespace validation
