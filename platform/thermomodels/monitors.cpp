// The phase property monitors TM_VaporThermo, TM_LiquidThermo and TM_WaterThermo.
// Each output is written only when its request code asks for it (1 value, 3 value and
// temperature derivative); everything else, outputs and shared-record words alike, keeps what
// the caller left there, so a missing-value marker written beforehand shows what was not computed.
#include <algorithm>
#include <cmath>
#include <vector>

#include "thermokernel/call_count.h"
#include "thermokernel/contexts.h"
#include "thermomodels/component_set.h"
#include "thermomodels/free_water_method.h"
#include "thermomodels/monitor_state.h"
#include "thermoplatform/platform.h"

namespace {

using thermo::Phase;
using thermo::PhaseResult;

struct Codes {
  int64_t phi, h, s, g, v;
};

bool wants(int64_t code) { return code == TM_CODE_VALUE || code == TM_CODE_VALUE_AND_DT; }
bool wants_dT(int64_t code) { return code == TM_CODE_VALUE_AND_DT; }

// The narrowest evaluation that gives every output the codes ask for.
thermo::PhaseWork work_for(const Codes& c) {
  if (wants_dT(c.phi) || wants_dT(c.h) || wants_dT(c.s) || wants_dT(c.g) || wants_dT(c.v))
    return thermo::PhaseWork::all;
  if (wants(c.h) || wants(c.s) || wants(c.g) || wants(c.v)) return thermo::PhaseWork::values;
  return thermo::PhaseWork::fugacities;
}

// The liquid monitor leaves dH/dT alone in the forward-difference case of the option record:
// the vaporisation route (word 2) without its derivative (word 3 = 0), for IDEAL or PENG-ROB.
bool skips_liquid_dH_dT(const int64_t* options) {
  return (options[0] == TK_METHOD_IDEAL || options[0] == TK_METHOD_PENG_ROB) && options[2] != 0 && options[3] == 0;
}

void write_outputs(const PhaseResult& r, int64_t n, const Codes& c, bool skip_dH_dT, double* phi, double* h,
                   double* s, double* g, double* v, double* dphi_dT, double* dh_dT, double* ds_dT, double* dg_dT,
                   double* dv_dT) {
  for (int64_t i = 0; i < n && wants(c.phi); ++i) {
    phi[i] = std::exp(r.ln_phi[i]);
    if (wants_dT(c.phi)) dphi_dT[i] = phi[i] * r.dln_phi_dT[i];
  }
  if (wants(c.h)) *h = r.H;
  if (wants_dT(c.h) && !skip_dH_dT) *dh_dT = r.dH_dT;
  if (wants(c.s)) *s = r.S;
  if (wants_dT(c.s)) *ds_dT = r.dS_dT;
  if (wants(c.g)) *g = r.G;
  if (wants_dT(c.g)) *dg_dT = r.dG_dT;
  if (wants(c.v)) *v = r.V;
  if (wants_dT(c.v)) *dv_dT = r.dV_dT;
}

// Words 0, 1, 6, 7 of the mixture record, and of the departure record when the method has
// departure functions of its own.
void write_records(const PhaseResult& r, const Codes& c, bool skip_dH_dT, double* mix, double* dep) {
  if (wants(c.h)) mix[0] = r.H;
  if (wants_dT(c.h) && !skip_dH_dT) mix[1] = r.dH_dT;
  if (wants(c.s)) mix[6] = r.S;
  if (wants_dT(c.s)) mix[7] = r.dS_dT;
  if (!r.has_departures) return;
  if (wants(c.h)) dep[0] = r.H_dep;
  if (wants_dT(c.h) && !skip_dH_dT) dep[1] = r.dH_dep_dT;
  if (wants(c.s)) dep[6] = r.S_dep;
  if (wants_dT(c.s)) dep[7] = r.dS_dep_dT;
}

// The ideal-gas mixture at T and 1 bar (entropy with the mixing term). The vapour monitor writes
// all four words; the liquid monitor the entropy words only: a caller can form the enthalpy
// reference from the per-component ideal-gas values, but not the mixing term of the entropy.
void write_ideal_gas_mixture(const PhaseResult& r, const Codes& c, bool enthalpy_words) {
  if (enthalpy_words && wants(c.h)) TM_IG_MIX[0] = r.H_ig;
  if (enthalpy_words && wants_dT(c.h)) TM_IG_MIX[1] = r.Cp_ig;
  if (wants(c.s)) TM_IG_MIX[3] = r.S_ig;
  if (wants_dT(c.s)) TM_IG_MIX[4] = r.dS_ig_dT;
}

// Checks the arguments and evaluates the phase; false (error flag 1) leaves every output alone.
bool evaluate(Phase phase, double T, double P, const double* x, int64_t n, const int64_t* components,
              const int64_t* options, const double* user_control, int64_t h1, const Codes& c, PhaseResult& r) {
  std::vector<double> xs;
  if (options == nullptr || !thermo::state_is_valid(T, P, user_control) || !thermo::normalised(x, n, xs)) return false;
  const thermo::ComponentSet* set = thermo::component_set_for(h1, components, n, options[1] != 0);
  return set != nullptr && thermo::evaluate_phase(*set, options, phase, T, P, xs, r, work_for(c), wants(c.s) || wants(c.g));
}

}  // namespace

extern "C" void TM_VaporThermo(const double* T_K, const double* P_Pa, const double* y, const int64_t* n,
                               const int64_t* components, const int64_t* options, const double* user_control,
                               const int64_t* h1, const int64_t* code_phi, const int64_t* code_h,
                               const int64_t* code_s, const int64_t* code_g, const int64_t* code_v, double* phi,
                               double* h, double* s, double* g, double* v, double* dphi_dT, double* dh_dT,
                               double* ds_dT, double* dg_dT, double* dv_dT, int64_t* error) {
  const tp::CountedCall counted;
  PhaseResult r;
  const Codes c{*code_phi, *code_h, *code_s, *code_g, *code_v};
  if (!evaluate(Phase::vapour, *T_K, *P_Pa, y, *n, components, options, user_control, *h1, c, r)) {
    *error = 1;
    return;
  }
  write_outputs(r, *n, c, false, phi, h, s, g, v, dphi_dT, dh_dT, ds_dT, dg_dT, dv_dT);
  write_records(r, c, false, TD_MIX_VAP, TD_PURE_VAP);
  write_ideal_gas_mixture(r, c, true);
  *error = 0;
}

extern "C" void TM_LiquidThermo(const double* T_K, const double* P_Pa, const double* x, const double* /*x_true*/,
                                const int64_t* n, const int64_t* components, const int64_t* options,
                                const double* user_control, const int64_t* h1, const int64_t* code_phi,
                                const int64_t* code_h, const int64_t* code_s, const int64_t* code_g,
                                const int64_t* code_v, double* phi, double* h, double* s, double* g, double* v,
                                double* dphi_dT, double* dh_dT, double* ds_dT, double* dg_dT, double* dv_dT,
                                int64_t* error) {
  const tp::CountedCall counted;
  PhaseResult r;
  const Codes c{*code_phi, *code_h, *code_s, *code_g, *code_v};
  if (!evaluate(Phase::liquid, *T_K, *P_Pa, x, *n, components, options, user_control, *h1, c, r)) {
    *error = 1;
    return;
  }
  const bool skip = skips_liquid_dH_dT(options);
  write_outputs(r, *n, c, skip, phi, h, s, g, v, dphi_dT, dh_dT, ds_dT, dg_dT, dv_dT);
  write_records(r, c, skip, TD_MIX_LIQ, TD_PURE_LIQ);
  write_ideal_gas_mixture(r, c, false);
  *error = 0;
}

// Free water is pure liquid water by the free-water method (property-option word 4), its
// fugacity on the same vapour model as the vapour monitor's (free_water_method.h). Water
// dissolved in liquid 1 is taken to be in equilibrium with it: equal fugacity x_w phi_L1,w =
// phi_free, so phi_L1,w = phi_free / x_w (x_w floored at 1e-10).
extern "C" void TM_WaterThermo(const double* T_K, const double* P_Pa, const double* x_liquid,
                               const int64_t* n_liquid, const int64_t* /*components_liquid*/,
                               const int64_t* water_position, const int64_t* options, const double* user_control,
                               const int64_t* h1, const int64_t* code, double* phi_free, double* dphi_free_dT,
                               double* phi_liquid, double* dphi_liquid_dT, int64_t* error) {
  const tp::CountedCall counted;
  const tp::Context* ctx = tp::context_by_number(*h1);
  if (ctx == nullptr || ctx->water == 0 || options == nullptr || !wants(*code)) {
    *error = 1;
    return;
  }
  const int64_t method = options[4];
  const bool known = method == TK_METHOD_STEAM || method == TK_METHOD_IDEAL || method == TK_METHOD_PENG_ROB;
  const thermo::ComponentSet* set = thermo::component_set_for(*h1, &ctx->water, 1, false);
  if (!known || set == nullptr || !thermo::state_is_valid(*T_K, *P_Pa, user_control)) {
    *error = 1;
    return;
  }
  double ln_phi = 0.0, dln_phi_dT = 0.0;
  // The vapour it stands against is the context's property method (word 0 may hold the
  // free-water method while a caller evaluates free water).
  const int64_t vapour = options[0] == TK_METHOD_IDEAL || options[0] == TK_METHOD_PENG_ROB ? options[0] : ctx->method;
  if (!thermo::free_water_ln_phi(*set, static_cast<int>(method), static_cast<int>(vapour), *T_K, *P_Pa, ln_phi,
                                 dln_phi_dT)) {
    *error = 1;
    return;
  }
  const double phi = std::exp(ln_phi), dphi = phi * dln_phi_dT;
  *phi_free = phi;
  if (wants_dT(*code)) *dphi_free_dT = dphi;
  const int64_t pos = *water_position;
  if (pos >= 1 && pos <= *n_liquid && x_liquid != nullptr) {
    const double xw = x_liquid[pos - 1] > 1e-10 ? x_liquid[pos - 1] : 1e-10;
    phi_liquid[pos - 1] = phi / xw;
    if (wants_dT(*code)) dphi_liquid_dT[pos - 1] = dphi / xw;
  }
  *error = 0;
}
