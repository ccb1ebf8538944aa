/*
 * Rewrites SALPAR's coefficients for the host by substituting T_K = T0_K + dT_K * T and P_Pa =
 * fP_Pa * P into each linear model. The vector forms first copy a kernel-order vector into its
 * column in host order and then scale it in place, so the order of their assignments matters. The
 * phase-level forms work from scalars and fill row 1 only. None of them checks that the block has
 * the columns it writes.
 */
#include "params/host_units.h"

namespace lp::params {

using rigorous::PlatformCall;

namespace {

// A kernel-order vector of the call's n components into column k of a per-component block, in
// host order.
double* into_column(const PlatformCall& setup, const double* kernel, Params& p, std::size_t b, int64_t k) {
  // The block must be per component: a phase-level one has a single row, and n values would run
  // over what follows it.
  int64_t n = p.n();
  double* column = p.column(b, k);
  setup.to_host_order(n, kernel, column);
  return column;
}

}  // namespace

std::vector<double> host_order(const PlatformCall& setup, const double* kernel, int64_t n) {
  // A negative count gives an empty vector; cast unchecked, it would become a huge size.
  std::vector<double> host(static_cast<std::size_t>(n > 0 ? n : 0), 0.0);
  setup.to_host_order(n, kernel, host.data());
  return host;
}

void k_values_to_host(const PlatformCall& setup, const HostUnits& u, const double* A, const double* B, const double* C,
                      Params& p, std::size_t b) {
  double* hA = into_column(setup, A, p, b, 1);
  double* hB = into_column(setup, B, p, b, 2);
  double* hC = into_column(setup, C, p, b, 3);
  for (int64_t i = 0; i < p.n(); ++i) {
    // Taking the pressure factor out of ln(K P) lowers A by its logarithm.
    hA[i] = hA[i] - u.ln_fP;
    hB[i] = hB[i] / u.dT_K;
    hC[i] = hC[i] * u.fP_Pa;
  }
}

void liquid_enthalpy_to_host(const PlatformCall& setup, const HostUnits& u, const double* a, const double* b, Params& p,
                             std::size_t block) {
  double* ha = into_column(setup, a, p, block, 1);
  double* hb = into_column(setup, b, p, block, 2);
  for (int64_t i = 0; i < p.n(); ++i) {
    // The intercept needs the slope still per kelvin, so it goes first. With a = 1000, b = 2, T0_K
    // = 250 and dT_K = 0.5 it becomes 1500 and the slope 1; in reverse order the intercept would
    // be 1250.
    ha[i] = u.enthalpy(ha[i] + u.T0_K * hb[i]);
    hb[i] = u.enthalpy(hb[i] * u.dT_K);
  }
}

void vapour_enthalpy_to_host(const PlatformCall& setup, const HostUnits& u, const double* c, const double* d,
                             const double* e, Params& p, std::size_t block) {
  double* hc = into_column(setup, c, p, block, 1);
  double* hd = into_column(setup, d, p, block, 2);
  double* he = into_column(setup, e, p, block, 3);
  for (int64_t i = 0; i < p.n(); ++i) {
    hc[i] = u.enthalpy(hc[i] + u.T0_K * hd[i]);
    hd[i] = u.enthalpy(hd[i] * u.dT_K);
    // Per pascal becomes per host pressure unit.
    he[i] = u.enthalpy(he[i]) * u.fP_Pa;
  }
}

void liquid_volume_to_host(const HostUnits& u, double a, double b, Params& p, std::size_t block) {
  p(block, 1, 1) = (a + u.T0_K * b) * u.fD;
  p(block, 1, 2) = b * u.dT_K * u.fD;
}

void vapour_volume_to_host(const HostUnits& u, double u0, double uT, double uP, Params& p, std::size_t block) {
  // P V/T as a whole scales by dT_K * fD / fP_Pa. The temperature slope gains a further dT_K, and
  // the pressure slope a further fP_Pa, which cancels the divisor.
  p(block, 1, 1) = (u0 + u.T0_K * uT) * u.dT_K * u.fD / u.fP_Pa;
  p(block, 1, 2) = uT * u.dT_K * u.dT_K * u.fD / u.fP_Pa;
  p(block, 1, 3) = uP * u.dT_K * u.fD;
}

void enthalpy_pair_to_host(const HostUnits& u, double a, double b, Params& p, std::size_t block) {
  p(block, 1, 1) = u.enthalpy(a + u.T0_K * b);
  p(block, 1, 2) = u.enthalpy(b * u.dT_K);
}

void k_value_to_host(const HostUnits& u, double A, double B, double C, Params& p, std::size_t block) {
  p(block, 1, 1) = A - u.ln_fP;
  p(block, 1, 2) = B / u.dT_K;
  p(block, 1, 3) = C * u.fP_Pa;
}

void molar_weights_to_host(const PlatformCall& setup, const double* mw, Params& p, std::size_t block) {
  into_column(setup, mw, p, block, 1);
}

}  // namespace lp::params
