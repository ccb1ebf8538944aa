// IDEAL: ideal-gas vapour and Raoult liquid; PENG-ROB: the equation of state for both phases.
#include "thermomodels/phase_models.h"

#include <cmath>

#include "thermomodels/dual.h"
#include "thermomodels/gas_constant.h"
#include "thermoplatform/platform.h"

namespace thermo {
namespace {

// Evaluates one phase by adding a model's contribution to ideal-gas sums over the components.
// phase_properties forms those sums first, then takes Raoult's liquid, the ideal gas or the cubic
// according to method, phase and route, and finally subtracts the reference to get the departures.
// ln_fugacity_coefficients repeats the same choice for ln phi alone, and is_liquid_like tests the
// density of the cubic's liquid root.
constexpr double R = kR_J_per_kmolK;

// sum_i x_i ln x_i over the components present.
template <class S>
S mixing_sum(std::span<const S> x) {
  using std::log;
  // Absent components are skipped because 0 * log(0) is NaN, while the limit of x ln x is 0. An
  // equal binary gives -0.693, so subtracting R times the sum raises the entropy by 0.693 R.
  S r = 0.0;
  for (const S& xi : x)
    if (value_of(xi) > 0.0) r += xi * log(xi);
  return r;
}

// Raoult liquid: ln phi_i = ln(Psat_i / P); enthalpy and entropy of the vaporisation route.
template <class S>
void raoult_liquid(const ComponentSet& set, S T, S P, std::span<const S> x, bool entropy, PhaseProps<S>& out) {
  using std::log;
  out.V = 0.0;
  out.H = 0.0;
  out.S_ = 0.0;
  for (int i = 0; i < set.n; ++i) {
    const S ln_ps = ln_vapour_pressure(set.vapour_pressure[i], T);
    const S slope = dln_vapour_pressure_dT(set.vapour_pressure[i], T);
    out.ln_phi[i] = ln_ps - log(P);
    // R T^2 dlnPs/dT is the Clausius-Clapeyron heat of vaporisation for an ideal vapour of
    // negligible liquid volume. P enters ln_phi only; H, S_ and V here depend on T and x.
    out.H += x[i] * (ideal_gas_enthalpy(set.ideal_gas[i], T) - R * T * T * slope);
    // From the ideal gas at the reference pressure, the entropy goes to the vapour pressure and
    // then drops by the heat of vaporisation over T, which is R T slope.
    if (entropy)
      out.S_ += x[i] * (ideal_gas_entropy(set.ideal_gas[i], T) - R * (ln_ps - std::log(kPref_Pa)) - R * T * slope);
    out.V += x[i] * rackett_volume(set.rackett[i], T);
  }
  if (entropy) out.S_ -= R * mixing_sum(x);
}

template <class S>
void reference_sums(const ComponentSet& set, S T, std::span<const S> x, bool entropy, S& H0, S& S0) {
  H0 = 0.0;
  S0 = 0.0;
  for (int i = 0; i < set.n; ++i) {
    H0 += x[i] * ideal_gas_enthalpy(set.ideal_gas[i], T);
    if (entropy) S0 += x[i] * ideal_gas_entropy(set.ideal_gas[i], T);
  }
}

}  // namespace

template <class S>
PhaseProps<S> phase_properties(const ComponentSet& set, int method, Phase phase, LiquidRoute route, S T, S P,
                               std::span<const S> x, bool entropy) {
  using std::log;
  PhaseProps<S> out;
  // The zeros are already the answer for the ideal-gas vapour, and they give raoult_liquid the
  // size it needs to write by index.
  out.ln_phi.assign(set.n, S(0.0));
  S H0, S0;
  reference_sums(set, T, x, entropy, H0, S0);
  // The ideal-gas mixture at T and 1 bar, mixing included: the reference of the departures.
  const S S0_mix = entropy ? S0 - R * mixing_sum(x) : S(0.0);
  // The ideal-gas mixture at (T, P).
  const S S_ig = entropy ? S0_mix - R * (log(P) - std::log(kPref_Pa)) : S(0.0);
  // The route matters only for a Peng-Robinson liquid: an IDEAL liquid comes here with either
  // route, and a vapour never does.
  if (phase == Phase::liquid && (method == TK_METHOD_IDEAL || route == LiquidRoute::vaporisation)) {
    raoult_liquid(set, T, P, x, entropy, out);
    if (method == TK_METHOD_PENG_ROB) {  // the equation of state still gives phi and V
      const PrPhase<S> pr = pr_phase(set.pr, T, P, x, PhaseRoot::liquid);
      out.ln_phi = pr.ln_phi;
      out.V = pr.V_m3_per_kmol;
    }
  } else if (method == TK_METHOD_IDEAL) {  // ideal-gas vapour
    out.H = H0;
    out.S_ = S_ig;
    out.V = R * T / P;
  } else {
    const PrPhase<S> pr = pr_phase(set.pr, T, P, x, phase == Phase::liquid ? PhaseRoot::liquid : PhaseRoot::vapour);
    out.ln_phi = pr.ln_phi;
    out.H = H0 + pr.H_res;
    out.S_ = S_ig + pr.S_res;
    out.V = pr.V_m3_per_kmol;
  }
  // For the ideal-gas vapour H_dep is 0 and S_dep is -R ln(P / 1 bar), so about -2.303 R at 10
  // bar.
  out.H_dep = out.H - H0;
  out.S_dep = out.S_ - S0_mix;
  // pr_phase computes S_res regardless of the flag, so the equation-of-state branch has put it
  // into S_; both entropies are reset here.
  if (!entropy) out.S_ = out.S_dep = S(0.0);
  return out;
}

template <class S>
std::vector<S> ln_fugacity_coefficients(const ComponentSet& set, int method, Phase phase, S T, S P,
                                        std::span<const S> x) {
  using std::log;
  std::vector<S> ln_phi(set.n, S(0.0));
  // The root choice and the Raoult expression below must stay the same as in phase_properties, or
  // ln phi would differ between the two calls.
  if (method == TK_METHOD_PENG_ROB)
    return pr_phase(set.pr, T, P, x, phase == Phase::liquid ? PhaseRoot::liquid : PhaseRoot::vapour).ln_phi;
  if (phase == Phase::liquid)
    for (int i = 0; i < set.n; ++i) ln_phi[i] = ln_vapour_pressure(set.vapour_pressure[i], T) - log(P);
  return ln_phi;
}

bool is_liquid_like(const ComponentSet& set, int method, double T, double P, std::span<const double> x) {
  if (method != TK_METHOD_PENG_ROB) return true;
  // v/b of the PR cubic at its critical point: Zc / Bc = 0.3074013 / 0.0777961.
  constexpr double kCriticalPacking = 0.3074013087 / 0.0777960739;
  double b = 0.0;
  for (int i = 0; i < set.n; ++i) b += x[i] * set.pr.b[i];
  const PrPhase<double> liquid = pr_phase<double>(set.pr, T, P, x, PhaseRoot::liquid);
  // Both sides scale with b, so this compares Z / B with 3.951. With B = 0.02, a root Z = 0.034
  // gives 1.7 and counts as liquid, while a lone root Z = 0.86 gives 43 and does not.
  return liquid.V_m3_per_kmol < kCriticalPacking * b;
}

template PhaseProps<double> phase_properties(const ComponentSet&, int, Phase, LiquidRoute, double, double,
                                             std::span<const double>, bool);
template PhaseProps<Dual> phase_properties(const ComponentSet&, int, Phase, LiquidRoute, Dual, Dual,
                                           std::span<const Dual>, bool);
template std::vector<double> ln_fugacity_coefficients(const ComponentSet&, int, Phase, double, double,
                                                      std::span<const double>);
template std::vector<Dual> ln_fugacity_coefficients(const ComponentSet&, int, Phase, Dual, Dual,
                                                    std::span<const Dual>);

}  // namespace thermo
