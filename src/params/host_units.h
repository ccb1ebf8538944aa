// SALPAR's kernel-order, kernel-unit results turned into fitted parameters in host order and host
// units, in the host's units as the call sees them (rigorous::HostUnits).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "params/fitted_parameters.h"
#include "procif/unit_conversions.h"
#include "rigorous/platform_bridge.h"

namespace lp::params {

using units::kCelsiusOffset_K;
using units::kLnPascalPerBar;
using units::kPascalPerBar;
using units::kPressureClamp_bar;

using rigorous::HostUnits;
using rigorous::kernel_units;
using rigorous::module_units;

// The host pressure raised to kPressureClamp_bar; T and P to kelvin and pascal by the module's
// own conversions (rigorous::to_kelvin).
inline double clamped_pressure(double P_bar) { return P_bar < kPressureClamp_bar ? kPressureClamp_bar : P_bar; }
using rigorous::to_kelvin;
using rigorous::to_pascal;

// A kernel-order vector of n components in host order.
std::vector<double> host_order(const rigorous::PlatformCall& setup, const double* kernel, int64_t n);

// SALPAR's kernel-order results (vectors of p.n() components) into block b of p, in host order
// and host units: K-values ln(K P) = A + B/T + C P; liquid enthalpies a + b T; vapour enthalpies
// c + d T + e P; phase-level liquid volumes a + b T, vapour P V/T u0 + uT T + uP P, free-water
// enthalpy a + b T and one component's K-value; molar weights.
void k_values_to_host(const rigorous::PlatformCall& setup, const HostUnits& u, const double* A, const double* B,
                      const double* C, Params& p, std::size_t b);
void liquid_enthalpy_to_host(const rigorous::PlatformCall& setup, const HostUnits& u, const double* a, const double* b,
                             Params& p, std::size_t block);
void vapour_enthalpy_to_host(const rigorous::PlatformCall& setup, const HostUnits& u, const double* c, const double* d,
                             const double* e, Params& p, std::size_t block);
void liquid_volume_to_host(const HostUnits& u, double a, double b, Params& p, std::size_t block);
void vapour_volume_to_host(const HostUnits& u, double u0, double uT, double uP, Params& p, std::size_t block);
void enthalpy_pair_to_host(const HostUnits& u, double a, double b, Params& p, std::size_t block);
void k_value_to_host(const HostUnits& u, double A, double B, double C, Params& p, std::size_t block);
void molar_weights_to_host(const rigorous::PlatformCall& setup, const double* mw, Params& p, std::size_t block);

}  // namespace lp::params
