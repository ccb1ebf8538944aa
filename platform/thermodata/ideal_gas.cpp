// Integrals of the ideal-gas heat-capacity polynomial from the 298.15 K reference.
#include "thermodata/ideal_gas.h"

#include <cmath>

#include "thermomodels/dual.h"
#include "thermomodels/gas_constant.h"

namespace thermo {
namespace {

// The integral of Cp/R from Tref to T (for H) and of Cp/(R T) (for S), term by term.
template <class S>
S cp_integral(const double* a, S T) {
  const double T0 = kTref_K;
  S r = a[0] * (T - T0);
  S Tk = T;
  double T0k = T0;
  for (int k = 1; k < 5; ++k) {
    Tk = Tk * T;
    T0k *= T0;
    r += a[k] / (k + 1) * (Tk - T0k);
  }
  return r;
}

template <class S>
S cp_over_T_integral(const double* a, S T) {
  using std::log;
  const double T0 = kTref_K;
  S r = a[0] * log(T / T0);
  S Tk = 1.0;
  double T0k = 1.0;
  for (int k = 1; k < 5; ++k) {
    Tk = Tk * T;
    T0k *= T0;
    r += a[k] / k * (Tk - T0k);
  }
  return r;
}

}  // namespace

template <class S>
S ideal_gas_enthalpy(const IdealGasCoeffs& c, S T) {
  return c.hf_J_per_kmol + kR_J_per_kmolK * cp_integral(c.cp_over_R, T);
}

template <class S>
S ideal_gas_entropy(const IdealGasCoeffs& c, S T) {
  return c.s0_J_per_kmolK + kR_J_per_kmolK * cp_over_T_integral(c.cp_over_R, T);
}

template double ideal_gas_enthalpy(const IdealGasCoeffs&, double);
template Dual ideal_gas_enthalpy(const IdealGasCoeffs&, Dual);
template double ideal_gas_entropy(const IdealGasCoeffs&, double);
template Dual ideal_gas_entropy(const IdealGasCoeffs&, Dual);

IdealGasPure ideal_gas_pure(const IdealGasCoeffs& c, double T) {
  const Dual Td(T, 1.0);
  const Dual H = ideal_gas_enthalpy(c, Td), S = ideal_gas_entropy(c, Td);
  return {H.v, H.d, S.v, S.d};
}

}  // namespace thermo
