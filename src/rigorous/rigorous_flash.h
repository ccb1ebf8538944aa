// The rigorous bubble-point flash of the first call: pressure and incipient vapour of a liquid of
// known composition at a given temperature.
#pragma once

#include <cstdint>

#include "rigorous/platform_bridge.h"

namespace lp::rigorous {

// Label the flash error handler reports a failed bubble-point flash under (18 characters).
inline constexpr char kBubbleFlashLabel[] = "BUBBLE POINT FLASH";
inline constexpr int64_t kFlashVapourLiquid = 2;
inline constexpr int64_t kFlashFreeWater = 12;
inline constexpr int64_t kFlashThreePhase = 3;

// A host pressure this close to 0.001234 bar asks for the bubble pressure of the first call.
inline constexpr double kUnspecifiedPressure_bar = 0.0012339999666437507;  // 0.001234f
inline constexpr double kUnspecifiedPressureWindow = 1e-6;

// The flash call itself, all by reference: T [K], count, component list, property-option
// record, context number, flash iteration limit, tolerance, flash specification, feed composition, out: pressure [Pa], the
// incipient-phase composition and two flash work vectors, and the procedure status (set by the
// flash error handler when the flash failed).
void rigorous_flash(const double* T_K, const int64_t* n, const int64_t* components, const int64_t* options,
                    const int64_t* context_number, const int64_t* iteration_limit, const double* tolerance, const int64_t* flash_specification,
                    const double* feed, double* P_Pa, double* result, double* work1, double* work2,
                    int64_t* status);

// The tolerance the flash is given: 10 to the power of minus the tolerance exponent.
double flash_tolerance(const PlatformCall& setup);

// The two-phase procedures' form: reduces the kernel-order liquid (Work::kLiquid1) for the flash
// (the feed into kFlashFeed), flashes it, and expands the incipient vapour from kResultRaisedP
// into kVapour (kernel order). P_Pa receives the bubble pressure. False at status 4.
bool bubble_point_vapour(const PlatformCall& setup, int64_t n, double T_K, int64_t flash_specification, double& P_Pa,
                         int64_t* status);

}  // namespace lp::rigorous
