// DIPPR-101 vapour pressure with its slope, and the Rackett liquid volume.
#include "thermomodels/ideal_solution.h"

#include <cmath>

#include "thermomodels/dual.h"
#include "thermomodels/gas_constant.h"

namespace thermo {
namespace {

// The using declarations let plain double find the std functions while Dual finds its own
// overloads by argument lookup.
template <class S>
S dippr_ln(const double* c, S T) {
  using std::log;
  using std::pow;
  return c[0] + c[1] / T + c[2] * log(T) + c[3] * pow(T, c[4]);
}

// The slope is written out analytically so that a Dual temperature through it yields the second
// derivative of ln P.
template <class S>
S dippr_slope(const double* c, S T) {
  using std::pow;
  return -c[1] / (T * T) + c[2] / T + c[3] * c[4] * pow(T, c[4] - 1.0);
}

}  // namespace

// Above tmax: ln P = ln P(tmax) + m (1/tmax - 1/T) with m = tmax^2 (dln P/dT)(tmax).
template <class S>
S ln_vapour_pressure(const VapourPressure& vp, S T) {
  // The branch looks at the value alone; value and slope agree on both sides of tmax, so there is
  // no jump.
  if (value_of(T) <= vp.tmax_K) return dippr_ln(vp.c, T);
  const double tm = vp.tmax_K;
  const double m = tm * tm * dippr_slope(vp.c, tm);
  return dippr_ln(vp.c, tm) + m * (1.0 / tm - 1.0 / T);
}

template <class S>
S dln_vapour_pressure_dT(const VapourPressure& vp, S T) {
  if (value_of(T) <= vp.tmax_K) return dippr_slope(vp.c, T);
  const double tm = vp.tmax_K;
  return tm * tm * dippr_slope(vp.c, tm) / (T * T);
}

template <class S>
S rackett_volume(const Rackett& r, S T) {
  using std::exp;
  using std::pow;
  const double tr_cap = 0.99;
  // The capped value is a constant with zero derivative. With Tc = 500 K the volume stops changing
  // above 495 K, short of Tr = 1 where the slope is unbounded.
  const S Tr = value_of(T) / r.Tc_K > tr_cap ? S(tr_cap) : T / r.Tc_K;
  const S exponent = 1.0 + pow(1.0 - Tr, 2.0 / 7.0);
  return kR_J_per_kmolK * r.Tc_K / r.Pc_Pa * exp(exponent * std::log(r.zra));
}

// The header only declares the templates, so each scalar type in use must be instantiated here.
template double ln_vapour_pressure(const VapourPressure&, double);
template Dual ln_vapour_pressure(const VapourPressure&, Dual);
template double dln_vapour_pressure_dT(const VapourPressure&, double);
template Dual dln_vapour_pressure_dT(const VapourPressure&, Dual);
template double rackett_volume(const Rackett&, double);
template Dual rackett_volume(const Rackett&, Dual);

}  // namespace thermo
