// What the property monitors share: argument checks and the evaluation of one phase with its
// temperature derivatives, for a method code of the property-option record.
#ifndef THERMOPLATFORM_THERMOMODELS_MONITOR_STATE_H
#define THERMOPLATFORM_THERMOMODELS_MONITOR_STATE_H

#include <cstdint>
#include <vector>

#include "thermomodels/component_set.h"
#include "thermomodels/phase_models.h"

namespace thermo {

// One phase at (T, P): values and temperature derivatives at constant P and composition.
struct PhaseResult {
  std::vector<double> ln_phi, dln_phi_dT;
  double H = 0, dH_dT = 0, S = 0, dS_dT = 0, G = 0, dG_dT = 0, V = 0, dV_dT = 0;
  double H_dep = 0, dH_dep_dT = 0, S_dep = 0, dS_dep_dT = 0;
  // The ideal-gas mixture at T and 1 bar that the departures are taken from (entropy with mixing).
  double H_ig = 0, Cp_ig = 0, S_ig = 0, dS_ig_dT = 0;
  bool has_departures = false;  // the method gives departure functions of its own
};

// True when T and P are finite, P > 0 and T lies within the user-control limits (word 0 lowest,
// word 1 highest temperature; no limits when user_control is null).
bool state_is_valid(double T_K, double P_Pa, const double* user_control);

// Mole fractions scaled to sum 1; false when the sum is not positive and finite or n < 1.
bool normalised(const double* x, int64_t n, std::vector<double>& out);

// What a caller reads of a PhaseResult: everything; the values without their temperature
// derivatives (left 0); or the fugacity coefficients alone (everything else left 0). Without
// entropy, neither the entropies nor the free energy (left 0). The values a narrower request
// computes are the same, bit for bit, as those of the full evaluation.
enum class PhaseWork { all, values, fugacities };

// Evaluates the phase by the method of property-option word 0 (IDEAL, PENG-ROB or, for pure
// water, STEAM). False when the method cannot evaluate this input (an unknown method, STEAM for
// anything but pure water).
bool evaluate_phase(const ComponentSet& set, const int64_t* options, Phase phase, double T_K, double P_Pa,
                    const std::vector<double>& x, PhaseResult& out, PhaseWork work = PhaseWork::all,
                    bool entropy = true);

}  // namespace thermo

#endif
