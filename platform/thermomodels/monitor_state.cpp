// One phase with its temperature derivatives: a Dual temperature through the phase models, or
// the IF97 tables for pure water.
#include "thermomodels/monitor_state.h"

#include <cmath>

#include "thermomodels/dual.h"
#include "thermomodels/free_water.h"
#include "thermoplatform/platform.h"

namespace thermo {
namespace {

// Serves only a set of exactly one component with water at position 0; any other set returns false
// before out is touched. The temperature derivatives are copied whatever work the caller asked
// for, while G and the ideal-gas fields are left to evaluate_phase.
bool steam_water(const ComponentSet& set, Phase phase, double T, double P, PhaseResult& out) {
  if (set.n != 1 || set.water != 0) return false;
  const WaterPhase water = phase == Phase::liquid ? WaterPhase::liquid : WaterPhase::vapour;
  const WaterState w = if97_water(water, T, P, set.ideal_gas[0], set.mw[0]);
  out.ln_phi = {w.ln_phi};
  out.dln_phi_dT = {w.dln_phi_dT};
  out.H = w.H;
  out.dH_dT = w.dH_dT;
  out.S = w.S;
  out.dS_dT = w.dS_dT;
  out.V = w.V;
  out.dV_dT = w.dV_dT;
  out.H_dep = w.H_dep;
  out.dH_dep_dT = w.dH_dep_dT;
  out.S_dep = w.S_dep;
  out.dS_dep_dT = w.dS_dep_dT;
  out.has_departures = true;
  return true;
}

// The phase's results, with their temperature derivatives from a Dual evaluation (0 from a plain
// one, whose arithmetic is that of the Dual values, at a fraction of its cost).
template <class S>
void take(const PhaseProps<S>& p, int n, PhaseResult& out) {
  out.ln_phi.resize(n);
  out.dln_phi_dT.resize(n);
  for (int i = 0; i < n; ++i) {
    out.ln_phi[i] = value_of(p.ln_phi[i]);
    out.dln_phi_dT[i] = deriv_of(p.ln_phi[i]);
  }
  out.H = value_of(p.H);
  out.dH_dT = deriv_of(p.H);
  out.S = value_of(p.S_);
  out.dS_dT = deriv_of(p.S_);
  out.V = value_of(p.V);
  out.dV_dT = deriv_of(p.V);
  out.H_dep = value_of(p.H_dep);
  out.dH_dep_dT = deriv_of(p.H_dep);
  out.S_dep = value_of(p.S_dep);
  out.dS_dep_dT = deriv_of(p.S_dep);
}

}  // namespace

bool state_is_valid(double T, double P, const double* user_control) {
  // The finiteness tests are needed beside the sign tests, since a NaN compares false with 0 and
  // would pass them.
  if (!std::isfinite(T) || !std::isfinite(P) || P <= 0.0 || T <= 0.0) return false;
  return user_control == nullptr || (T >= user_control[0] && T <= user_control[1]);
}

// Writes out only after every check has passed, so a false return leaves it as it was. Amounts of
// 2 and 6 become 0.25 and 0.75.
bool normalised(const double* x, int64_t n, std::vector<double>& out) {
  if (x == nullptr || n < 1) return false;
  double sum = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i]) || x[i] < 0.0) return false;
    sum += x[i];
  }
  // Finite entries can still add up to infinity, and dividing by that would turn every fraction
  // into 0.
  if (!(sum > 0.0) || !std::isfinite(sum)) return false;
  out.assign(x, x + n);
  for (double& v : out) v /= sum;
  return true;
}

bool evaluate_phase(const ComponentSet& set, const int64_t* options, Phase phase, double T, double P,
                    const std::vector<double>& x, PhaseResult& out, PhaseWork work, bool entropy) {
  const int64_t method = options[0];
  if (method == TK_METHOD_STEAM) {
    if (!steam_water(set, phase, T, P, out)) return false;
  } else if (method == TK_METHOD_IDEAL || method == TK_METHOD_PENG_ROB) {
    const LiquidRoute route = options[2] != 0 ? LiquidRoute::vaporisation : LiquidRoute::departure;
    const int m = static_cast<int>(method);
    if (work == PhaseWork::all) {
      // Only T is seeded with derivative 1; P and the composition enter as constants, which makes
      // the results derivatives at constant P and x.
      const std::vector<Dual> xd(x.begin(), x.end());
      take(phase_properties<Dual>(set, m, phase, route, Dual(T, 1.0), Dual(P), xd, entropy), set.n, out);
    } else if (work == PhaseWork::values) {
      take(phase_properties<double>(set, m, phase, route, T, P, x, entropy), set.n, out);
    } else {
      // H, S, V and the departures are not written on this path, so they are 0 only if out arrives
      // freshly constructed, as it does from the monitors.
      out.ln_phi = ln_fugacity_coefficients<double>(set, m, phase, T, P, x);
      out.dln_phi_dT.assign(set.n, 0.0);
    }
    out.has_departures = method == TK_METHOD_PENG_ROB;
  } else {
    return false;
  }
  // Needs both H and S, which is why the monitors request entropy for a G code too. H = 1000, S =
  // 2 and T = 300 give G = 400.
  out.G = out.H - T * out.S;
  out.dG_dT = out.dH_dT - out.S - T * out.dS_dT;
  // Taking the departure back off leaves the ideal-gas part, so H = H_ig + H_dep holds to rounding
  // for each method.
  out.H_ig = out.H - out.H_dep;
  out.Cp_ig = out.dH_dT - out.dH_dep_dT;
  out.S_ig = out.S - out.S_dep;
  out.dS_ig_dT = out.dS_dT - out.dS_dep_dT;
  return true;
}

}  // namespace thermo
