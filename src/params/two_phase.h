// The steps pFlash2_par (GPL2PF) and pFlash2w_par (GPL2PW) share: the start of the call on a
// liquid x and a vapour y, the bubble point of the first call without vapour, and the fit.
#pragma once

#include <cstdint>

#include "params/lifecycle.h"
#include "rigorous/salpar.h"

namespace lp::params::two_phase {

// TK_SetupCall and the vector lengths nx, ny, nK against the context, before anything reads or
// writes the host's vectors. False when the call ends (status 4).
bool open_call(const ProcedureInfo& procedure, const int64_t* host_call_record, int64_t nx, int64_t ny,
               int64_t nK, int64_t* status, rigorous::PlatformCall& at);
// Then the inputs printed under "<name>/Liq" and "<name>/Vap" (print level 2 or more), the
// floored pressure and the kernel's temperature and pressure.
void take_state(const ProcedureInfo& procedure, double T, double P, const double* x, const double* y,
                int64_t n, rigorous::PlatformCall& at);

// x and y to mole fractions in host order (Work::kLiquid1Host, kVapourHost) and kernel order
// (kLiquid1, kVapour). False at status 4.
bool phases_in_kernel_order(const rigorous::PlatformCall& setup, const double* x, const double* y, int64_t n,
                            int64_t* status);

// The first call's bubble point at the call's T_K of the kernel-order liquid (Work::kLiquid1), flashed under the given
// flash specification: the incipient vapour into y (host order) and, as mole fractions, work
// vectors kVapourHost and kVapour. When the host's pressure was the request for it (0.001234 within 1e-6),
// P := the bubble pressure in host units and the call goes on there. False at status 4.
bool bubble_point(rigorous::PlatformCall& at, int64_t n, int64_t flash_specification, double* y, double* P, int64_t* status);

// SALPAR on the kernel-order liquid and vapour at the call's state, with the host sum of x as the
// liquid's volume weight. False at status 4.
bool fit(const rigorous::PlatformCall& at, rigorous::RequestFlags flags, const double* x, int64_t n,
         rigorous::SalparResult& r, int64_t* status);

}  // namespace lp::params::two_phase
