/*
 * Turns the host's temperature and pressure into kelvin and pascal with the module's metric table,
 * and opens and prints platform calls. setup_call fills a PlatformCall's store offsets, then
 * take_state or take_pressure sets its state. The pressure limit comes from the call's units, so
 * these must be chosen first.
 */
#include "rigorous/platform_call.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "localprops/host_abi.h"
#include "procif/unit_conversions.h"

namespace lp::rigorous {

using units::Quantity;

namespace {
double metric(Quantity q, double v, int32_t direction) { return units::convert(q, v, direction, units::kMetric); }
int64_t length_of(const char* text) { return static_cast<int64_t>(std::strlen(text)); }
}  // namespace

// fE stays 0 because enthalpy() uses TK_EnthalpyToHost when kernel is true; it is no usable factor
// here.
HostUnits kernel_units() {
  return {true, units::kCelsiusOffset_K, 1.0, units::kPascalPerBar, units::kLnPascalPerBar, 0.0, 1.0,
          units::kPressureClamp_bar};
}

HostUnits module_units() {
  HostUnits u{};
  u.kernel = false;
  u.T0_K = metric(Quantity::GPTEMP, 0.0, units::kToInternal);
  // Subtracting the conversion of 0 cancels the offset and leaves kelvin per degree: 274.15 -
  // 273.15 = 1.
  u.dT_K = metric(Quantity::GPTEMP, 1.0, units::kToInternal) - u.T0_K;
  u.fP_Pa = metric(Quantity::GPPRES, 1.0, units::kToInternal);
  u.ln_fP = std::log(u.fP_Pa);
  u.fE = metric(Quantity::GPQHOL, 1.0, units::kToHost) * metric(Quantity::GPMASS, 1.0, units::kToInternal);
  u.fD = metric(Quantity::GPMRHO, 1.0, units::kToInternal);
  u.P_floor = units::kPressureClamp_bar;
  return u;
}

double to_kelvin(double T_host) { return metric(Quantity::GPTEMP, T_host, units::kToInternal); }
double to_pascal(double P_host) { return metric(Quantity::GPPRES, P_host, units::kToInternal); }

double HostUnits::kelvin(double T_host) const { return to_kelvin(T_host); }
double HostUnits::pascal(double P_host) const { return to_pascal(P_host); }
double HostUnits::host_pressure(double P_Pa) const { return metric(Quantity::GPPRES, P_Pa, units::kToHost); }
double HostUnits::enthalpy(double h) const { return kernel ? TK_EnthalpyToHost(&h) : h * fE; }

void PlatformCall::take_state(double T_host, double P) {
  // The limit is applied before converting, so P_host and P_Pa describe the same pressure: 0
  // becomes 1e-5 bar and about 1 Pa.
  P_host = std::max(P, units.P_floor);
  T_K = units.kelvin(T_host);
  P_Pa = units.pascal(P_host);
}

// T_K keeps the value it had.
void PlatformCall::take_pressure(double P) {
  P_host = std::max(P, units.P_floor);
  P_Pa = units.pascal(P_host);
}

bool setup_call(const int64_t* host_call_record, PlatformCall& c, int64_t* status) {
  TK_SetupCall(host_call_record, &c.settings, &c.components, &c.map, &c.flags, &c.molar_weights, &c.options, status);
  // A warning status still returns true, so the call goes on.
  return *status != LP_STATUS_FAILED;
}

void PlatformCall::print_inputs(const char* label, int64_t phase_code, double T_host, double P,
                                const double* composition, int64_t count) const {
  TK_PrintInputs(label, &phase_code, &T_host, &P, component_list(), component_map(), composition, &count,
                 length_of(label));
}

void PlatformCall::print_vector(const char* label, const char* name, const double* vector, int64_t count) const {
  // The text lengths go last, in the order of their texts, and exclude the terminating NUL.
  TK_PrintVector(label, component_list(), component_map(), name, vector, &count, length_of(label), length_of(name));
}

void print_scalar(const char* label, const char* name, double value) {
  TK_PrintScalar(label, name, &value, length_of(label), length_of(name));
}

}  // namespace lp::rigorous
