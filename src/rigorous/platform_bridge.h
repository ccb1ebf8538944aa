// What the module needs of the rigorous platform, in one place: the offsets of one platform call,
// store blocks that are released on every way out, the phase-property monitors (replaceable, so
// the fitting code can be exercised against prescribed monitor results), and the print services
// called with NUL-terminated texts.
//
// The shared store moves whenever a block is reserved, so everything here keeps offsets and turns
// them into addresses only at the moment of use.
#pragma once

#include <cstdint>
#include <vector>

#include "thermoplatform/platform.h"

namespace lp::rigorous {

// The six offsets TK_SetupCall gives for one call, and what the module reads through them.
struct CallSetup {
  int64_t settings = 0;    // kernel settings header (integers)
  int64_t components = 0;  // component list (kernel numbers)
  int64_t map = 0;         // host position of each kernel component
  int64_t flags = 0;
  int64_t molar_weights = 0;
  int64_t options = 0;  // property-option record (integers)

  int64_t settings_word(int word) const { return *HS_Int(settings + word); }
  int64_t h1() const { return settings_word(1); }
  int64_t h2() const { return settings_word(2); }
  int64_t h3() const { return settings_word(3); }
  int64_t water_number() const { return settings_word(TK_SETTINGS_WATER); }
  int64_t* component_list() const { return HS_Int(components); }
  int64_t* component_map() const { return HS_Int(map); }
  int64_t* option_record() const { return HS_Int(options); }
};

// TK_SetupCall. False (status 4 set by the platform) when the call is to be abandoned.
bool setup_call(const int64_t* host_call_record, CallSetup& setup, int64_t* status);

// The per-call work vector at TK_WORK_OFFSETS word `word`, or TK_FLASH_OFFSETS word `word`.
inline int64_t work_offset(int word) { return TK_WORK_OFFSETS[word]; }
inline double* work_vector(int word) { return HS_Real(TK_WORK_OFFSETS[word]); }
inline double* flash_vector(int word) { return HS_Real(TK_FLASH_OFFSETS[word]); }

inline bool print_level_at_least(int64_t level) { return TK_PRINT_LEVEL >= level; }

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
// solid-components warning was given (999 once given; it lasts for the life of the module).
struct BridgeState {
  Monitors monitors;
  int64_t solid_warning_given = 0;
};
BridgeState& bridge();
void reset_bridge();  // tests: the platform's monitors again, the warning not yet given

// The platform's print services with NUL-terminated label and name.
void print_inputs(const char* label, int64_t phase_code, double T_host, double P_host, const CallSetup& setup,
                  const double* composition, int64_t count);
void print_scalar(const char* label, const char* name, double value);
void print_vector(const char* label, const CallSetup& setup, const char* name, const double* vector,
                  int64_t count);

}  // namespace lp::rigorous
