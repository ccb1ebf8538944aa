// One call of the platform, as TK_SetupCall opens it for the host's call record: the offsets it
// gives (component list, host-to-kernel map, kernel settings, property-option record), the
// kernel's per-call work vectors by what they hold, the host's units seen from the kernel, the
// state the call is made at, the reordering between host and kernel order and the print services.
//
// The shared store moves whenever a block is reserved, so everything here keeps offsets and turns
// them into addresses only at the moment of use.
#pragma once

#include <cstdint>

#include "thermoplatform/platform.h"

namespace lp::rigorous {

// The kernel's per-call work vectors (TK_WORK_OFFSETS words), each as long as the component list.
enum class Work : int {
  kLiquid1 = 1,       // liquid-1 mole fractions, kernel order
  kLiquid2 = 3,       // liquid-2 mole fractions, kernel order
  kVapour = 4,        // vapour mole fractions, kernel order
  kFlashFeed = 5,     // the feed of a bubble-point flash (kernel order, reduced)
  kLiquid1Host = 9,   // liquid-1 mole fractions, host order
  kLiquid2Host = 11,  // liquid-2 mole fractions, host order
  kVapourHost = 12,   // vapour mole fractions, host order
  kResultRaisedP = 16,  // a monitor's per-component result at the raised pressure; a flash's incipient phase
  kResult = 17,         // a monitor's per-component result at the state
  kResultSlope = 18,    // its temperature derivative
};
inline int64_t work_offset(Work w) { return TK_WORK_OFFSETS[static_cast<int>(w)]; }
inline double* work_vector(Work w) { return HS_Real(work_offset(w)); }

// The flash work vectors (TK_FLASH_OFFSETS words), all passed to EQ_Flash: the two the callers of
// the bubble-point flash hand it (flash3_par also keeps its feed in the first), and the others
// named by the EQ_Flash argument they fill.
enum class FlashWork : int { kWork1 = 0, kWork2 = 1, kArgument20 = 3, kArgument24 = 4, kArgument25 = 5,
                             kArgument27 = 16, kArgument28 = 17 };
inline double* flash_vector(FlashWork w) { return HS_Real(TK_FLASH_OFFSETS[static_cast<int>(w)]); }

inline constexpr int64_t kPrintLiquid = 1;
inline constexpr int64_t kPrintVapour = 8;

inline bool print_level_at_least(int64_t level) { return TK_PRINT_LEVEL >= level; }

// The host's T and P in kelvin and pascal by the module's own metric conversions (GPTEMP, GPPRES),
// done before the platform is called. Every parameter procedure takes its state this way, so that
// the platform is evaluated at the very kelvin (host degrees + 273.15 in single precision) at
// which the evaluation procedures later evaluate the fitted models: a fresh fit then reproduces
// the platform at its fit point to round-off.
double to_kelvin(double T_host);
double to_pascal(double P_host);

// The host's unit set seen from the kernel. Temperature and pressure always go through
// to_kelvin and to_pascal; enthalpies go to host units by the platform's TK_EnthalpyToHost
// (kernel_units(), most procedures) or by the module's own metric factors (module_units(),
// flash3_par and llekc_par).
struct HostUnits {
  bool kernel;      // enthalpies by the platform's conversion, else by the module's own
  double T0_K;      // kelvin at 0 host degrees
  double dT_K;      // kelvin per host degree
  double fP_Pa;     // pascal per host pressure unit
  double ln_fP;
  double fE;        // host enthalpy per J/kmol (module conversions only)
  double fD;        // host density per kg/m3
  double P_floor;   // lowest host pressure a fit is made at (1 Pa)
  double kelvin(double T_host) const;
  double pascal(double P_host) const;
  double host_pressure(double P_Pa) const;
  double enthalpy(double h_kernel) const;
};
HostUnits kernel_units();
HostUnits module_units();

struct PlatformCall {
  // The six offsets TK_SetupCall gives.
  int64_t settings = 0;    // kernel settings header (integers)
  int64_t components = 0;  // component list (kernel numbers)
  int64_t map = 0;         // host position of each kernel component
  int64_t flags = 0;
  int64_t molar_weights = 0;
  int64_t options = 0;  // property-option record (integers)

  HostUnits units = kernel_units();
  // The state the call is made at (take_state).
  double P_host = 0;  // the host pressure, raised to units.P_floor
  double T_K = 0;
  double P_Pa = 0;

  // The host's T and P: the pressure floored, both in kernel units; or the pressure alone.
  void take_state(double T_host, double P);
  void take_pressure(double P);

  // The kernel settings: the context's component count, its number (the property monitors' h1),
  // the flash iteration limit and the exponent of the flash tolerance (10 to its minus).
  int64_t settings_word(int word) const { return *HS_Int(settings + word); }
  int64_t context_size() const { return settings_word(0); }
  int64_t context_number() const { return settings_word(1); }
  int64_t flash_iteration_limit() const { return settings_word(2); }
  int64_t tolerance_exponent() const { return settings_word(3); }
  int64_t water_number() const { return settings_word(TK_SETTINGS_WATER); }
  int64_t* component_list() const { return HS_Int(components); }
  int64_t* component_map() const { return HS_Int(map); }
  int64_t* option_record() const { return HS_Int(options); }

  // One per-component vector of n entries from host to kernel order, or back.
  void to_kernel_order(int64_t n, const double* host, double* kernel) const {
    TK_HostToKernelOrder(&n, component_map(), host, kernel);
  }
  void to_host_order(int64_t n, const double* kernel, double* host) const {
    TK_KernelToHostOrder(&n, component_map(), kernel, host);
  }

  // The platform's print services with NUL-terminated label and name. The inputs of a phase are
  // printed under a code: kPrintLiquid, or kPrintVapour for the vapour (and second liquid).
  void print_inputs(const char* label, int64_t phase_code, double T_host, double P, const double* composition,
                    int64_t count) const;
  void print_vector(const char* label, const char* name, const double* vector, int64_t count) const;
};

// TK_SetupCall. False (status 4 set by the platform) when the call is to be abandoned.
bool setup_call(const int64_t* host_call_record, PlatformCall& call, int64_t* status);

void print_scalar(const char* label, const char* name, double value);

}  // namespace lp::rigorous
