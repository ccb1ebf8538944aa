// The platform's isothermal flash (tp_flash_tp) for a host's stream: its phases at the stream's
// own temperature and pressure, and its enthalpy. Both property providers take a feed's state
// from it, so that the two modes start from the same feed.
#pragma once

#include <cstdint>
#include <string>

#include "properties/properties.h"

namespace lpsim {

// T in degrees C, P in bar, z mole fractions in host order, into the phases given (a vapour and
// one liquid; with free water; or a liquid that may split in two); a refusal is a PropertyError
// naming the stream (label) and the platform's reason.
FlashResult platform_flash(int64_t host_record, double T_C, double P_bar, const Vec& z, PhaseSet phases,
                           const std::string& label);

}  // namespace lpsim
