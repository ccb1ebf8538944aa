// Forward-mode dual number: a value and its derivative along one chosen direction.
// The property models are written once as templates over the scalar type; evaluating them with a
// Dual whose seed is set on T, P or one mole fraction gives the exact analytic derivative.
#ifndef THERMOPLATFORM_THERMOMODELS_DUAL_H
#define THERMOPLATFORM_THERMOMODELS_DUAL_H

#include <cmath>

namespace thermo {

struct Dual {
  double v = 0.0;  // value
  double d = 0.0;  // derivative along the seeded direction
  constexpr Dual() = default;
  constexpr Dual(double value) : v(value) {}  // NOLINT: constants promote implicitly
  constexpr Dual(double value, double derivative) : v(value), d(derivative) {}
};

inline Dual operator+(Dual a, Dual b) { return {a.v + b.v, a.d + b.d}; }
inline Dual operator-(Dual a, Dual b) { return {a.v - b.v, a.d - b.d}; }
inline Dual operator-(Dual a) { return {-a.v, -a.d}; }
inline Dual operator*(Dual a, Dual b) { return {a.v * b.v, a.d * b.v + a.v * b.d}; }
inline Dual operator/(Dual a, Dual b) { return {a.v / b.v, (a.d * b.v - a.v * b.d) / (b.v * b.v)}; }
inline Dual& operator+=(Dual& a, Dual b) { return a = a + b; }
inline Dual& operator-=(Dual& a, Dual b) { return a = a - b; }
inline Dual& operator*=(Dual& a, Dual b) { return a = a * b; }
inline Dual& operator/=(Dual& a, Dual b) { return a = a / b; }
inline bool operator<(Dual a, Dual b) { return a.v < b.v; }
inline bool operator>(Dual a, Dual b) { return a.v > b.v; }

inline Dual log(Dual a) { return {std::log(a.v), a.d / a.v}; }
inline Dual exp(Dual a) {
  const double e = std::exp(a.v);
  return {e, e * a.d};
}
inline Dual sqrt(Dual a) {
  const double r = std::sqrt(a.v);
  return {r, a.d / (2.0 * r)};
}
inline Dual pow(Dual a, double p) {
  const double r = std::pow(a.v, p);
  return {r, p * std::pow(a.v, p - 1.0) * a.d};
}

inline double value_of(double a) { return a; }
inline double value_of(Dual a) { return a.v; }
inline double deriv_of(double) { return 0.0; }
inline double deriv_of(Dual a) { return a.d; }

}  // namespace thermo

#endif
