// The molar gas constant in the platform's kernel units (J per kmol and K).
#ifndef THERMOPLATFORM_THERMOMODELS_GAS_CONSTANT_H
#define THERMOPLATFORM_THERMOMODELS_GAS_CONSTANT_H

namespace thermo {

inline constexpr double kR_J_per_kmolK = 8314.462618;  // CODATA 2018, 8.314462618 J/(mol K)
inline constexpr double kPref_Pa = 1e5;                // standard-state pressure of the entropies

}  // namespace thermo

#endif
