// Ideal-gas enthalpy, heat capacity and entropy of one component from the polynomial
// Cp/R = a0 + a1 T + a2 T^2 + a3 T^3 + a4 T^4 (T in K).
// Reference state: the ideal-gas enthalpy of formation and the absolute entropy at 298.15 K and
// 1 bar, so that H(298.15 K) = Hf and S(298.15 K, 1 bar) = S0. Entropies are at 1 bar.
// Units: J/kmol, J/(kmol K). The polynomial is used as it stands outside its stated range.
#ifndef THERMOPLATFORM_THERMODATA_IDEAL_GAS_H
#define THERMOPLATFORM_THERMODATA_IDEAL_GAS_H

namespace thermo {

inline constexpr double kTref_K = 298.15;

struct IdealGasCoeffs {
  double cp_over_R[5];
  double hf_J_per_kmol;   // ideal-gas enthalpy of formation at 298.15 K
  double s0_J_per_kmolK;  // absolute entropy at 298.15 K and 1 bar
};

// H and S as templates over the scalar type, so that a Dual temperature gives Cp and Cp/T.
template <class S>
S ideal_gas_enthalpy(const IdealGasCoeffs& c, S T_K);
template <class S>
S ideal_gas_entropy(const IdealGasCoeffs& c, S T_K);

struct IdealGasPure {
  double H, Cp, S, dS_dT;
};
IdealGasPure ideal_gas_pure(const IdealGasCoeffs& c, double T_K);

}  // namespace thermo

#endif
