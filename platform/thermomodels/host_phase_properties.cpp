// tp_phase_properties: one phase's properties for a host, in host order and host units, with
// exact derivatives from Dual seeds on T, P and each entry of the composition. The models and the
// option record are the ones the monitors use, so the values are the monitors' values.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "thermokernel/call_count.h"
#include "thermokernel/contexts.h"
#include "thermomodels/component_set.h"
#include "thermomodels/dual.h"
#include "thermomodels/free_water_method.h"
#include "thermomodels/monitor_state.h"
#include "thermomodels/phase_models.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace {

using thermo::Dual;

// A null or zero-sized message buffer is allowed and gets no text; a short one gets a truncated,
// still terminated text. The refusal code is returned so that a caller can pass it straight on.
int64_t refuse(char* message, size_t size, const std::string& why) {
  if (message != nullptr && size > 0) std::snprintf(message, size, "tp_phase_properties refused: %s", why.c_str());
  return TP_REFUSED;
}

// Everything a host may pass that is wrong, in plain words; empty when the call can go ahead.
std::string problem_with(const tp::Context* c, int64_t call_record, int64_t phase, double T_C, double P_bar,
                         const double* z, int64_t n, const TpPhaseProperties* properties) {
  // The null test comes first because the later tests read the context.
  if (c == nullptr) return "call record " + std::to_string(call_record) + " names no open property context";
  if (phase != TP_PHASE_LIQUID && phase != TP_PHASE_VAPOUR && phase != TP_PHASE_FREE_WATER)
    return "phase " + std::to_string(phase) +
           " is none of TP_PHASE_LIQUID (1), TP_PHASE_VAPOUR (2) and TP_PHASE_FREE_WATER (3)";
  if (phase == TP_PHASE_FREE_WATER && c->water == 0) return "free water asked for, but the context has no water";
  if (n != c->n)
    return "component count " + std::to_string(n) + " is not the context's " + std::to_string(c->n);
  if (z == nullptr || properties == nullptr) return "no composition or no result record given";
  if (!std::isfinite(T_C) || !std::isfinite(P_bar)) return "temperature or pressure is not a finite number";
  if (!(P_bar > 0.0)) return "pressure " + std::to_string(P_bar) + " bar is not positive";
  // Entries need not sum to 1, since the evaluation scales them. Entries that are each finite can
  // still overflow in the sum, so the sum is tested as well.
  double sum = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    if (!std::isfinite(z[i]) || z[i] < 0.0)
      return "composition entry " + std::to_string(i + 1) + " is negative or not a finite number";
    sum += z[i];
  }
  if (!(sum > 0.0) || !std::isfinite(sum)) return "the composition has no positive finite sum";
  return {};
}

// Pure free water by the free-water method (the property method when there is none). The
// temperature derivatives are the method's own; by pressure: dH/dP = V - T dV/dT and
// dS/dP = -dV/dT exactly, dV/dP by a central difference (liquid water is nearly incompressible).
bool free_water(const thermo::ComponentSet& set, const int64_t* options, double T_K, double P_Pa,
                TpPhaseProperties& p) {
  // Word 4 may be replaced below, so the work is done on a copy and the context's own option
  // record stays as it is.
  int64_t water_options[TK_OPTION_WORDS];
  std::copy(options, options + TK_OPTION_WORDS, water_options);
  if (water_options[4] == TK_METHOD_NONE) water_options[4] = options[0];
  thermo::PhaseResult r, lo, hi;
  // A step relative to P keeps P - dP positive at any accepted pressure: at 10 bar the two side
  // points are 9.99 and 10.01 bar.
  const double dP = 1e-3 * P_Pa;
  if (!thermo::free_water_properties(set, water_options, T_K, P_Pa, r) ||
      !thermo::free_water_properties(set, water_options, T_K, P_Pa - dP, lo) ||
      !thermo::free_water_properties(set, water_options, T_K, P_Pa + dP, hi))
    return false;
  // Pascals in one bar: a derivative per Pa times this factor is a derivative per bar, the host's
  // pressure unit.
  const double one_bar = 1.0, per_bar = TK_PresToPascal(&one_bar);
  const double dH_dP = r.V - T_K * r.dV_dT, dS_dP = -r.dV_dT;
  p.enthalpy = TK_EnthalpyToHost(&r.H);
  p.enthalpy_dT = TK_EnthalpyToHost(&r.dH_dT);
  p.enthalpy_dP = TK_EnthalpyToHost(&dH_dP) * per_bar;
  p.entropy = TK_EntropyToHost(&r.S);
  p.entropy_dT = TK_EntropyToHost(&r.dS_dT);
  p.entropy_dP = TK_EntropyToHost(&dS_dP) * per_bar;
  p.volume = r.V;
  p.volume_dT = r.dV_dT;
  p.volume_dP = (hi.V - lo.V) / (2.0 * dP) * per_bar;
  return std::isfinite(p.enthalpy) && std::isfinite(p.volume);
}

}  // namespace

extern "C" int64_t tp_phase_properties(int64_t call_record, int64_t phase, double T_C, double P_bar, const double* z,
                                       int64_t n, TpPhaseProperties* properties, double* composition_derivatives,
                                       char* message, size_t message_size) {
  const tp::CountedCall counted;
  const tp::Context* c = tp::context_by_record(call_record);
  const std::string problem = problem_with(c, call_record, phase, T_C, P_bar, z, n, properties);
  if (!problem.empty()) return refuse(message, message_size, problem);

  // Conversion waits until the arguments have passed, so T_C and P_bar are finite here.
  const double T_K = TK_TempToKelvin(&T_C), P_Pa = TK_PresToPascal(&P_bar);
  // state_is_valid reads words 0 and 1 of the pointer it gets, so the lowest and highest
  // temperatures are HS_USER_CONTROL[7] and [8], in K.
  if (!thermo::state_is_valid(T_K, P_Pa, &HS_USER_CONTROL[7]))
    return refuse(message, message_size, "temperature " + std::to_string(T_C) + " C is outside the models' range");
  const int64_t* options = HS_Int(HS_Locate(&c->options_handle));
  std::vector<int64_t> kernel_list(static_cast<size_t>(n));
  // The set covers the whole context in kernel order, numbered from 1 to n.
  for (int64_t k = 0; k < n; ++k) kernel_list[static_cast<size_t>(k)] = k + 1;
  const thermo::ComponentSet* set = thermo::component_set_for(c->number, kernel_list.data(), n, options[1] != 0);
  if (set == nullptr) return refuse(message, message_size, "the context's components have no model data");
  const int method = static_cast<int>(options[0]);
  if (phase == TP_PHASE_FREE_WATER) {
    // The result is built in a local record and copied out only on success, so a refusal leaves
    // the host's record untouched.
    TpPhaseProperties p{};
    if (set->water < 0 || !free_water(*set, options, T_K, P_Pa, p))
      return refuse(message, message_size, "the free-water method has no value at this state");
    *properties = p;
    // Pure free water does not depend on the composition passed in, so all 3n derivatives are
    // zero.
    if (composition_derivatives != nullptr)
      for (int64_t w = 0; w < 3 * n; ++w) composition_derivatives[w] = 0.0;
    if (message != nullptr && message_size > 0) message[0] = '\0';
    return TP_OK;
  }
  const thermo::Phase which = phase == TP_PHASE_LIQUID ? thermo::Phase::liquid : thermo::Phase::vapour;
  const thermo::LiquidRoute route = options[2] != 0 ? thermo::LiquidRoute::vaporisation : thermo::LiquidRoute::departure;

  double sum = 0.0;
  // Without a derivative array two evaluations are enough; with one, a three-component context
  // takes five.
  for (int64_t i = 0; i < n; ++i) sum += z[i];
  // Direction 0 is T, 1 is P, 2 + j the host's entry j; one Dual evaluation per direction.
  const int64_t directions = composition_derivatives == nullptr ? 2 : 2 + n;
  TpPhaseProperties p{};
  // Three blocks of n in host order: enthalpy, entropy, volume. With n = 3, the volume derivative
  // by the host's second entry is at 2 * 3 + 1 = 7.
  std::vector<double> dz(static_cast<size_t>(3 * n));
  std::vector<Dual> x(static_cast<size_t>(n));
  for (int64_t d = 0; d < directions; ++d) {
    // Any single entry changes the sum at rate 1, so the sum is seeded too and the division below
    // applies the quotient rule. For z = {1, 3} and the first entry, x = {0.25, 0.75} has
    // derivatives {0.1875, -0.1875}, which add to zero as mole fractions must.
    const Dual S(sum, d >= 2 ? 1.0 : 0.0);
    for (int64_t k = 0; k < n; ++k) {
      // host_position maps a kernel index to a host position counted from 1. The seed compares
      // host positions, so derivatives come out in host order while x stays in kernel order.
      const int64_t host = c->host_position[static_cast<size_t>(k)] - 1;
      x[static_cast<size_t>(k)] = Dual(z[host], d == 2 + host ? 1.0 : 0.0) / S;
    }
    const thermo::PhaseProps<Dual> r = thermo::phase_properties<Dual>(
        *set, method, which, route, Dual(T_K, d == 0 ? 1.0 : 0.0), Dual(P_Pa, d == 1 ? 1.0 : 0.0), x);
    if (!std::isfinite(r.H.v) || !std::isfinite(r.V.v) || !std::isfinite(r.S_.v))
      return refuse(message, message_size, "the property method has no finite value at this state");
    // The derivative parts go through the same unit conversions as the values; volume needs none.
    const double h[] = {TK_EnthalpyToHost(&r.H.d), TK_EntropyToHost(&r.S_.d), r.V.d};
    // The values are the same in every direction, so they are taken once, from the temperature
    // pass.
    if (d == 0) {
      p.enthalpy = TK_EnthalpyToHost(&r.H.v);
      p.entropy = TK_EntropyToHost(&r.S_.v);
      p.volume = r.V.v;
      p.enthalpy_dT = h[0];
      p.entropy_dT = h[1];
      p.volume_dT = h[2];
    } else if (d == 1) {
      const double one_bar = 1.0, per_bar = TK_PresToPascal(&one_bar);
      p.enthalpy_dP = h[0] * per_bar;
      p.entropy_dP = h[1] * per_bar;
      p.volume_dP = h[2] * per_bar;
    } else {
      for (int q = 0; q < 3; ++q) dz[static_cast<size_t>(q * n + d - 2)] = h[q];
    }
  }
  *properties = p;
  // Copied only after every direction has succeeded, so a refusal part-way through the loop leaves
  // no partly filled array.
  if (composition_derivatives != nullptr)
    for (size_t w = 0; w < dz.size(); ++w) composition_derivatives[w] = dz[w];
  if (message != nullptr && message_size > 0) message[0] = '\0';
  return TP_OK;
}
