// What the module needs of the rigorous platform besides one call's setup (platform_call.h):
// store blocks that are released on every way out, and the phase-property monitors (replaceable,
// so the fitting code can be exercised against prescribed monitor results).
//
// The shared store moves whenever a block is reserved, so everything here keeps offsets and turns
// them into addresses only at the moment of use.
#pragma once

#include <cstdint>
#include <vector>

#include "localprops/host_abi.h"
#include "rigorous/platform_call.h"
#include "thermoplatform/platform.h"

// The platform raises the status of the call it serves: its status words are the module's.
static_assert(TP_STATUS_OK == LP_STATUS_OK && TP_STATUS_WARNING == LP_STATUS_WARNING &&
              TP_STATUS_FAILED == LP_STATUS_FAILED);

namespace lp::rigorous {

// Blocks of the shared store owned by one call: every block reserved here is released when the
// object goes out of scope, whichever way the call ends.
class StoreBlocks {
 public:
  StoreBlocks() = default;
  StoreBlocks(const StoreBlocks&) = delete;
  StoreBlocks& operator=(const StoreBlocks&) = delete;
  ~StoreBlocks();

  // Reserve count words; returns the allocator's code (HS_OK = 0) and the block's offset.
  int64_t reserve_real(int64_t count, int64_t& offset);
  int64_t reserve_int(int64_t count, int64_t& offset);

 private:
  void keep(int64_t handle);
  // The handles in the order reserved: the first ones in place (a fit reserves about a dozen),
  // any further ones in overflow_.
  static constexpr std::size_t kInPlace = 24;
  int64_t in_place_[kInPlace] = {};
  std::vector<int64_t> overflow_;
  std::size_t held_ = 0;
};

// The phase-property monitors and the ideal-gas properties the fitting calls. They are the
// platform's own unless a test has put others in their place.
struct Monitors {
  decltype(&TM_VaporThermo) vapour = &TM_VaporThermo;
  decltype(&TM_LiquidThermo) liquid = &TM_LiquidThermo;
  decltype(&TM_WaterThermo) water = &TM_WaterThermo;
  decltype(&TD_IdealGas) ideal_gas = &TD_IdealGas;
};

// Module-wide state of the rigorous bridge: the monitors in use, and the record that the
// solid-components warning was given (it lasts for the life of the module).
struct BridgeState {
  Monitors monitors;
  bool solid_warning_given = false;
};
BridgeState& bridge();
void reset_bridge();  // tests: the platform's monitors again, the warning not yet given

}  // namespace lp::rigorous
