// Prescribed thermodynamics in place of the platform's monitors, so that SALPAR's arithmetic can
// be checked against closed forms: ideal-gas H_i = H0_i + CP_i*T, S_i = S0_i + CP_i*ln T; fugacity
// coefficients phi_i = exp(a_i + b_i/T + c_i*P) per phase; departures
//   Hres = h0 + hT*T + hTT*T^2 + hP*P,  Sres = s0 + sT*ln T + sP*P;
// molar volume V = v0*T/P + v1. Which result records a call fills is chosen per test, so every
// branch of the residual rule can be walked.
#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "rigorous/platform_bridge.h"
#include "thermoplatform/platform.h"

namespace lp::testing {

// Selects which branch of the switch in evaluate runs. The offsets 13 and 7 are planted so that a
// reader that picks the wrong record gets a visibly wrong departure instead of a nearly right one.
enum class Records {
  Departure,           // the departure record (the mixture record is written off by 13)
  MixtureAndIdealGas,  // the mixture record and the ideal-gas mixture record (off the sum by 7)
  MixtureOnly,         // the mixture record only
};

// Vapour and liquid share these scalar defaults; use_prescribed gives them different a, b and c
// only. Those vectors are indexed from 0, while component lists count from 1.
struct PhaseModel {
  std::vector<double> a, b, c;  // fugacity coefficients, per kernel component
  // At T = 320 and P = 2e6, Hres = -2.0e6 + 4.8e5 + 204800 - 1.0e5 = -1415200. Because hTT is not
  // zero, a difference over 1 K exceeds dHres by exactly hTT = 2, so a test can tell the two
  // apart.
  double h0 = -2.0e6, hT = 1.5e3, hTT = 2.0, hP = -0.05;
  double s0 = -4.0e3, sT = 3.0, sP = -2.0e-4;
  double v0 = 8314.0, v1 = 0.05;
  double Hres(double T, double P) const { return h0 + hT * T + hTT * T * T + hP * P; }
  double dHres(double T) const { return hT + 2 * hTT * T; }
  double Sres(double T, double P) const { return s0 + sT * std::log(T) + sP * P; }
  double dSres(double T) const { return sT / T; }
  double phi(int64_t k, double T, double P) const { return std::exp(a[k] + b[k] / T + c[k] * P); }
  double V(double T, double P) const { return v0 * T / P + v1; }
};

// A snapshot taken on entry to a monitor. The option words are copied because the caller may
// change them between calls.
struct MonitorCall {
  char phase;  // 'V', 'L', 'W' (free-water monitor), 'G' (ideal gas)
  double T, P;
  int64_t code_phi, code_h;
  int64_t option0, option5;
};

struct Prescribed {
  Records records = Records::Departure;
  std::vector<double> H0, CP, S0;
  PhaseModel vapour, liquid;
  bool throw_in_vapour = false;
  std::vector<MonitorCall> calls;
};

// The monitors have no argument for test state, so they and the tests meet in this one shared
// instance.
inline Prescribed& prescribed() {
  static Prescribed p;
  return p;
}

namespace detail {

// q picks the property: 0 for H, 1 for CP, 2 for S, 3 for CP/T. There is no entropy-of-mixing
// term, and z is not normalised, so an all-zero composition gives 0.
inline double ig_sum(const double* z, int64_t n, const int64_t* comps, int q, double T) {
  const Prescribed& p = prescribed();
  double s = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(comps[i] - 1);
    const double v[4] = {p.H0[k] + p.CP[k] * T, p.CP[k], p.S0[k] + p.CP[k] * std::log(T), p.CP[k] / T};
    s += z[i] * v[q];
  }
  return s;
}

// Code 1 asks for the value and 3 for the value and its T derivative; any other code leaves the
// output untouched.
inline bool wants(int64_t code) { return code == 1 || code == 3; }

// One monitor call of a phase model: outputs by codes, records by the chosen mode.
inline void evaluate(const PhaseModel& m, double* mix, double* dep, double T, double P, const double* z, int64_t n,
                     const int64_t* comps, const int64_t* options, int64_t cphi, int64_t ch, int64_t cs, int64_t cv,
                     double* phi, double* h, double* s, double* v, double* dphi, double* dh, double* ds, double* dv) {
  const Prescribed& p = prescribed();
  // The liquid is recognised by the address of its mixture record. With word 2 set and word 3 zero
  // it withholds dH/dT, which forces the caller to take a difference.
  const bool skip_dh = options[2] != 0 && options[3] == 0 && mix == TD_MIX_LIQ;
  for (int64_t i = 0; i < n && wants(cphi); ++i) {
    const auto k = static_cast<std::size_t>(comps[i] - 1);
    phi[i] = m.phi(static_cast<int64_t>(k), T, P);
    // The derivative of a + b/T + c*P with respect to T is -b/T^2, and phi multiplies it by the
    // chain rule.
    if (cphi == 3) dphi[i] = phi[i] * (-m.b[k] / (T * T));
  }
  const double H = ig_sum(z, n, comps, 0, T) + m.Hres(T, P), dH = ig_sum(z, n, comps, 1, T) + m.dHres(T);
  const double S = ig_sum(z, n, comps, 2, T) + m.Sres(T, P), dS = ig_sum(z, n, comps, 3, T) + m.dSres(T);
  if (wants(ch)) *h = H;
  if (ch == 3 && !skip_dh) *dh = dH;
  if (wants(cs)) *s = S;
  if (cs == 3) *ds = dS;
  if (wants(cv)) *v = m.V(T, P);
  if (cv == 3) *dv = m.v0 / P;
  const double values[4] = {H, dH, S, dS}, departures[4] = {m.Hres(T, P), m.dHres(T), m.Sres(T, P), m.dSres(T)};
  // A derivative's slot counts as requested only when the derivative itself is delivered, so a
  // withheld dH/dT leaves its record entry as it was.
  const int64_t codes[4] = {ch, ch == 3 && !skip_dh ? 3 : 0, cs, cs == 3 ? 3 : 0};
  // Positions of H, dH, S and dS: the mixture and departure records share one layout, the
  // ideal-gas record has another.
  const int rec[4] = {0, 1, 6, 7}, ig[4] = {0, 1, 3, 4};
  for (int q = 0; q < 4; ++q) {
    if (!wants(codes[q])) continue;
    switch (p.records) {
      case Records::Departure:
        dep[rec[q]] = departures[q];
        mix[rec[q]] = values[q] + 13.0;
        break;
      case Records::MixtureAndIdealGas:
        TM_IG_MIX[ig[q]] = ig_sum(z, n, comps, q, T) + 7.0;
        // The 7 is in both records and cancels on subtraction: mixture minus ideal-gas record is
        // exactly the departure, but mixture minus a separately summed ideal gas is 7 too large.
        mix[rec[q]] = TM_IG_MIX[ig[q]] + departures[q];
        break;
      case Records::MixtureOnly:
        // Here the departure can only be had by subtracting the ideal-gas sum from the mixture
        // value.
        mix[rec[q]] = values[q];
        break;
    }
  }
}

}  // namespace detail

inline void prescribed_vapour(const double* T, const double* P, const double* y, const int64_t* n,
                              const int64_t* comps, const int64_t* options, const double*, const int64_t*,
                              const int64_t* cphi, const int64_t* ch, const int64_t* cs, const int64_t*,
                              const int64_t* cv, double* phi, double* h, double* s, double*, double* v, double* dphi,
                              double* dh, double* ds, double*, double* dv, int64_t* error) {
  Prescribed& p = prescribed();
  p.calls.push_back({'V', *T, *P, *cphi, *ch, options[0], options[5]});
  // Thrown after the call is logged and before any output is written.
  if (p.throw_in_vapour) throw std::runtime_error("prescribed vapour monitor failed");
  detail::evaluate(p.vapour, TD_MIX_VAP, TD_PURE_VAP, *T, *P, y, *n, comps, options, *cphi, *ch, *cs, *cv, phi, h,
                   s, v, dphi, dh, ds, dv);
  *error = 0;
}

inline void prescribed_liquid(const double* T, const double* P, const double* x, const double*, const int64_t* n,
                              const int64_t* comps, const int64_t* options, const double*, const int64_t*,
                              const int64_t* cphi, const int64_t* ch, const int64_t* cs, const int64_t*,
                              const int64_t* cv, double* phi, double* h, double* s, double*, double* v, double* dphi,
                              double* dh, double* ds, double*, double* dv, int64_t* error) {
  Prescribed& p = prescribed();
  p.calls.push_back({'L', *T, *P, *cphi, *ch, options[0], options[5]});
  detail::evaluate(p.liquid, TD_MIX_LIQ, TD_PURE_LIQ, *T, *P, x, *n, comps, options, *cphi, *ch, *cs, *cv, phi, h,
                   s, v, dphi, dh, ds, dv);
  *error = 0;
}

inline void prescribed_water(const double* T, const double* P, const double*, const int64_t*, const int64_t*,
                             const int64_t* water_position, const int64_t* options, const double*, const int64_t*,
                             const int64_t* code, double* phi_free, double* dphi_free, double* phi_liquid,
                             double* dphi_liquid, int64_t* error) {
  Prescribed& p = prescribed();
  // The water monitor has a single code, kept in code_phi; code_h is just 0.
  p.calls.push_back({'W', *T, *P, *code, 0, options[0], options[5]});
  *phi_free = 0.5 * std::exp(-1000.0 / *T);
  if (*code == 3) *dphi_free = *phi_free * 1000.0 / (*T * *T);
  // The position counts from 1, and at 0 the liquid outputs are not touched. The constant 0.25 has
  // a zero derivative, so the T dependence of the ratio 0.25/phi_free comes from phi_free alone.
  if (*water_position > 0) {
    phi_liquid[*water_position - 1] = 0.25;
    if (*code == 3) dphi_liquid[*water_position - 1] = 0.0;
  }
  *error = 0;
}

inline void prescribed_ideal_gas(const double* T, const double*, const int64_t* n, const int64_t* comps,
                                 const double*, const int64_t*, const int64_t*, const int64_t* code_s, double* h,
                                 double* cp, double* s, double* ds, int64_t* error) {
  Prescribed& p = prescribed();
  // Only T is real in this entry; the pressure, codes and options are logged as 0.
  p.calls.push_back({'G', *T, 0.0, 0, 0, 0, 0});
  for (int64_t i = 0; i < *n; ++i) {
    const auto k = static_cast<std::size_t>(comps[i] - 1);
    h[i] = p.H0[k] + p.CP[k] * *T;
    cp[i] = p.CP[k];
    // Entropies are filled for code 3 only, not for code 1.
    if (*code_s == 3) {
      s[i] = p.S0[k] + p.CP[k] * std::log(*T);
      ds[i] = p.CP[k] / *T;
    }
  }
  *error = 0;
}

// Puts the prescribed thermodynamics in place of the platform's for n components.
inline void use_prescribed(int64_t n) {
  Prescribed& p = prescribed();
  // This also clears the call log, the record mode and the throw flag, so a test must set those
  // after calling use_prescribed.
  p = Prescribed{};
  for (int64_t k = 0; k < n; ++k) {
    const double d = static_cast<double>(k);
    p.H0.push_back(-8.0e7 - 1.0e7 * d);
    p.CP.push_back(3.5e4 + 2.0e4 * d);
    p.S0.push_back(1.8e5 + 3.0e4 * d);
    p.vapour.a.push_back(-0.01 * d);
    p.vapour.b.push_back(-20.0 - 5.0 * d);
    p.vapour.c.push_back(-1.0e-7);
    p.liquid.a.push_back(9.0 - 1.5 * d);
    // The liquid b minus the vapour b is -1480, -1875 and -2270 for the first three components,
    // well inside the -1e5 to -100 range of the K-value fit, so its slope is not clamped.
    p.liquid.b.push_back(-1500.0 - 400.0 * d);
    p.liquid.c.push_back(-1.0e-5);
  }
  rigorous::Monitors& m = rigorous::bridge().monitors;
  m.vapour = &prescribed_vapour;
  m.liquid = &prescribed_liquid;
  m.water = &prescribed_water;
  m.ideal_gas = &prescribed_ideal_gas;
}

}  // namespace lp::testing
