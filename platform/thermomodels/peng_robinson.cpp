// Peng-Robinson (1976) with the 1978 kappa for omega above 0.491; the cubic in Z is
// Z^3 - (1 - B) Z^2 + (A - 3B^2 - 2B) Z - (AB - B^2 - B^3) = 0, A = aP/(RT)^2, B = bP/(RT).
#include "thermomodels/peng_robinson.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>
#include <utility>

#include "thermomodels/dual.h"
#include "thermomodels/gas_constant.h"

namespace thermo {
namespace {

// Reduces component constants to a reusable PrSystem, then evaluates one phase at a given T, P and
// composition. pr_phase builds the mixture a, da/dT and b, scales them to A and B, and has root_of
// pick Z, from which volume, residuals and ln phi follow. The cubic is solved in plain doubles;
// root_of restores the derivative when the scalar is a Dual.
constexpr double kOmegaA = 0.45723552892138218;  // 0.45724, the PR a-constant
constexpr double kOmegaB = 0.07779607390388846;  // 0.07780, the PR b-constant
constexpr double kSqrt2 = std::numbers::sqrt2;

// kappa of the 1976 form up to omega = 0.491 (Peng and Robinson, Ind. Eng. Chem. Fundam. 15 (1976)
// 59); above it the 1978 form (Robinson and Peng, GPA Research Report RR-28, 1978), fitted to the
// vapour pressures of heavier components: decane and the alcohols of the component table.
double kappa_of(double omega) {
  if (omega <= 0.491) return 0.37464 + (1.54226 - 0.26992 * omega) * omega;
  return 0.379642 + (1.48503 + (-0.164423 + 0.016666 * omega) * omega) * omega;
}

double cubic(double Z, double A, double B) {
  return ((Z - (1.0 - B)) * Z + (A - 3.0 * B * B - 2.0 * B)) * Z - (A * B - B * B - B * B * B);
}
double cubic_dZ(double Z, double A, double B) {
  return (3.0 * Z - 2.0 * (1.0 - B)) * Z + (A - 3.0 * B * B - 2.0 * B);
}

// Newton steps on the original cubic reduce the rounding left by the closed-form root. A zero
// slope, as at a repeated root, ends the loop before the division.
double polish(double Z, double A, double B) {
  for (int k = 0; k < 4; ++k) {
    const double d = cubic_dZ(Z, A, B);
    if (d == 0.0) break;
    Z -= cubic(Z, A, B) / d;
  }
  return Z;
}

template <class S>
S generic_cubic(S Z, S A, S B) {
  return ((Z - (1.0 - B)) * Z + (A - 3.0 * B * B - 2.0 * B)) * Z - (A * B - B * B - B * B * B);
}

// The chosen root with its derivative by the implicit-function rule dZ = -F_seed / F_Z.
template <class S>
S root_of(S A, S B, PhaseRoot which) {
  const std::vector<double> roots = pr_real_roots(value_of(A), value_of(B));
  const double z = which == PhaseRoot::liquid ? roots.front() : roots.back();
  if constexpr (std::is_same_v<S, double>) {
    return z;
  } else {
    // Z enters as a constant, so F.d carries only the change through A and B. At A = B = 0 the
    // vapour root is 1 with F_Z = 1, F_A = 1 and F_B = -1, hence dZ = dB - dA.
    const S F = generic_cubic(S(z), A, B);
    return S(z, -F.d / cubic_dZ(z, value_of(A), value_of(B)));
  }
}

}  // namespace

PrSystem make_pr_system(std::span<const PrComponent> components, std::span<const double> kij,
                        std::span<const AqueousKij> kij_aqueous, int water) {
  PrSystem s;
  s.n = static_cast<int>(components.size());
  const std::size_t n = components.size();
  s.Tc_K.resize(n);
  s.ac.resize(n);
  s.b.resize(n);
  s.kappa.resize(n);
  s.one_minus_kij.assign(n * n, 1.0);
  const double R = kR_J_per_kmolK;
  for (std::size_t i = 0; i < n; ++i) {
    const PrComponent& c = components[i];
    s.Tc_K[i] = c.Tc_K;
    s.ac[i] = kOmegaA * R * R * c.Tc_K * c.Tc_K / c.Pc_Pa;
    s.b[i] = kOmegaB * R * c.Tc_K / c.Pc_Pa;
    s.kappa[i] = kappa_of(c.omega);
  }
  if (kij.size() == n * n)
    for (std::size_t k = 0; k < n * n; ++k) s.one_minus_kij[k] = 1.0 - kij[k];
  if (water >= 0 && static_cast<std::size_t>(water) < n && kij_aqueous.size() == n * n &&
      std::any_of(kij_aqueous.begin(), kij_aqueous.end(), [](const AqueousKij& k) { return !std::isnan(k.kij); })) {
    s.water = water;
    s.aqueous_shift.assign(n * n, 0.0);
    s.aqueous_shift_T.assign(n * n, 0.0);
    s.aqueous_shift_TT.assign(n * n, 0.0);
    for (std::size_t k = 0; k < n * n; ++k) {
      if (std::isnan(kij_aqueous[k].kij)) continue;
      s.aqueous_shift[k] = kij_aqueous[k].kij - (1.0 - s.one_minus_kij[k]);
      s.aqueous_shift_T[k] = kij_aqueous[k].kij_T;
      s.aqueous_shift_TT[k] = kij_aqueous[k].kij_TT;
    }
  }
  return s;
}

std::vector<double> pr_real_roots(double A, double B) {
  // Depressed cubic t^3 + p t + q = 0 with Z = t - c2/3.
  const double c2 = -(1.0 - B), c1 = A - 3.0 * B * B - 2.0 * B, c0 = -(A * B - B * B - B * B * B);
  const double p = c1 - c2 * c2 / 3.0;
  const double q = 2.0 * c2 * c2 * c2 / 27.0 - c2 * c1 / 3.0 + c0;
  const double disc = q * q / 4.0 + p * p * p / 27.0;
  std::vector<double> roots;
  // p >= 0 also catches the triple root p = q = 0, where the cosine form would divide by p * r =
  // 0.
  if (disc > 0.0 || p >= 0.0) {
    const double s = std::sqrt(std::max(disc, 0.0));
    roots.push_back(polish(std::cbrt(-q / 2.0 + s) + std::cbrt(-q / 2.0 - s) - c2 / 3.0, A, B));
  } else {
    const double r = 2.0 * std::sqrt(-p / 3.0);
    // Rounding can push the ratio just past 1 near a double root, where acos would give NaN. For A
    // = 0.15, B = 0.02 the ratio is 0.983 and the roots are 0.0337, 0.0898 and 0.8565; the middle
    // one serves neither phase.
    const double arg = std::clamp(3.0 * q / (p * r), -1.0, 1.0);
    const double phi = std::acos(arg) / 3.0;
    for (int k = 0; k < 3; ++k)
      roots.push_back(polish(r * std::cos(phi - 2.0 * std::numbers::pi * k / 3.0) - c2 / 3.0, A, B));
  }
  std::sort(roots.begin(), roots.end());
  std::vector<double> above;
  for (double z : roots)
    if (z > B) above.push_back(z);
  // The cubic equals -2B^2 at Z = B, so for B > 0 a root above B exists in exact arithmetic. The
  // fallback keeps the list non-empty, as front() and back() in root_of require.
  if (above.empty()) above.push_back(roots.back());
  return above;
}

// The weight of the aqueous kij at water mole fraction x_w and its derivative by x_w: 0 below
// kAqueousFrom, 1 above kAqueousTo, a cubic step between.
template <class S>
std::pair<S, S> aqueous_weight(S x_w) {
  constexpr double width = kAqueousTo - kAqueousFrom;
  if (value_of(x_w) <= kAqueousFrom) return {S(0.0), S(0.0)};
  if (value_of(x_w) >= kAqueousTo) return {S(1.0), S(0.0)};
  const S t = (x_w - kAqueousFrom) / width;
  return {t * t * (3.0 - 2.0 * t), 6.0 * t * (1.0 - t) / width};
}

template <class S>
PrPhase<S> pr_phase(const PrSystem& sys, S T, S P, std::span<const S> x, PhaseRoot root) {
  using std::log;
  using std::sqrt;
  const int n = sys.n;
  const double R = kR_J_per_kmolK;
  // sqrt(a_i a_j) = s_i s_j with s_i = sqrt(a_i) = sqrt(ac_i) m_i, so the double sum needs no roots.
  std::vector<S> si(n), dsi(n), sum_xa(n), sum_xda(n);
  for (int i = 0; i < n; ++i) {
    const double rac = std::sqrt(sys.ac[i]);
    const S m = 1.0 + sys.kappa[i] * (1.0 - sqrt(T / sys.Tc_K[i]));
    si[i] = rac * m;
    dsi[i] = -0.5 * rac * sys.kappa[i] / sqrt(T * sys.Tc_K[i]);
  }
  // m_ij = 1 - k_ij(T, x) with its derivatives by T and by x_w (the aqueous share w of the shift
  // of k_ij; both zero where no pair has a value of its own or the phase is not aqueous).
  const bool shifted = !sys.aqueous_shift.empty();
  const auto [w, dw_dxw] = shifted ? aqueous_weight<S>(x[static_cast<std::size_t>(sys.water)]) : std::pair<S, S>{};
  const bool aqueous = shifted && value_of(w) + value_of(dw_dxw) > 0.0;
  const S dT_ref = T - kAqueousKijTref_K;
  S a = 0.0, dadT = 0.0, b = 0.0, da_dxw = 0.0;  // da_dxw: sum_ij x_i x_j s_i s_j dm_ij/dx_w
  for (int i = 0; i < n; ++i) {
    sum_xa[i] = 0.0;
    sum_xda[i] = 0.0;
    S sum_dxw = 0.0;
    for (int j = 0; j < n; ++j) {
      const std::size_t ij = static_cast<std::size_t>(i * n + j);
      S m = sys.one_minus_kij[ij], dm_dT = 0.0;
      if (aqueous && sys.aqueous_shift[ij] + sys.aqueous_shift_T[ij] + sys.aqueous_shift_TT[ij] != 0.0) {
        const S shift = sys.aqueous_shift[ij] + (sys.aqueous_shift_T[ij] + sys.aqueous_shift_TT[ij] * dT_ref) * dT_ref;
        m = m - w * shift;
        dm_dT = -w * (sys.aqueous_shift_T[ij] + 2.0 * sys.aqueous_shift_TT[ij] * dT_ref);
        sum_dxw -= dw_dxw * shift * x[j] * si[i] * si[j];
      }
      const S fx = m * x[j];
      sum_xa[i] += fx * si[i] * si[j];
      sum_xda[i] += fx * (dsi[i] * si[j] + si[i] * dsi[j]) + dm_dT * x[j] * si[i] * si[j];
    }
    a += x[i] * sum_xa[i];
    dadT += x[i] * sum_xda[i];
    da_dxw += x[i] * sum_dxw;
    b += x[i] * sys.b[i];
  }
  const S RT = R * T;
  const S A = a * P / (RT * RT), B = b * P / RT;
  PrPhase<S> out;
  out.Z = root_of(A, B, root);
  const S& Z = out.Z;
  const S L = log((Z + (1.0 + kSqrt2) * B) / (Z + (1.0 - kSqrt2) * B));
  const S lnZB = log(Z - B);
  out.V_m3_per_kmol = Z * RT / P;
  out.H_res = RT * (Z - 1.0) + (T * dadT - a) / (2.0 * kSqrt2 * b) * L;
  out.S_res = R * lnZB + dadT / (2.0 * kSqrt2 * b) * L;
  out.ln_phi.resize(n);
  const S c = A / (2.0 * kSqrt2 * B) * L;
  for (int i = 0; i < n; ++i) {
    const S bi_b = sys.b[i] / b;
    // (1/n) d(n^2 a)/dn_i = 2 sum_j x_j a_ij + (delta_iw - x_w) da/dx_w, the second term from
    // the composition dependence of k_ij (dx_w/dn_i = (delta_iw - x_w)/n).
    S dna_dni = 2.0 * sum_xa[i];
    if (aqueous) dna_dni += ((i == sys.water ? 1.0 : 0.0) - x[static_cast<std::size_t>(sys.water)]) * da_dxw;
    out.ln_phi[i] = bi_b * (Z - 1.0) - lnZB - c * (dna_dni / a - bi_b);
  }
  return out;
}

template PrPhase<double> pr_phase(const PrSystem&, double, double, std::span<const double>, PhaseRoot);
template PrPhase<Dual> pr_phase(const PrSystem&, Dual, Dual, std::span<const Dual>, PhaseRoot);

}  // namespace thermo
