// TD_IdealGas: per-component ideal-gas properties, kept for reuse while TM_IG_SAVE word 1 is 1
// and the temperature and component list stay the same.
#include <cmath>
#include <vector>

#include "thermodata/ideal_gas.h"
#include "thermokernel/call_count.h"
#include "thermomodels/component_set.h"
#include "thermomodels/gas_constant.h"
#include "thermomodels/monitor_state.h"
#include "thermoplatform/platform.h"

namespace {

struct Saved {
  double T_K = NAN;
  std::vector<const tp::ComponentRecord*> records;
  std::vector<thermo::IdealGasPure> values;
};

Saved& saved() {
  static Saved s;
  return s;
}

}  // namespace

extern "C" void TD_IdealGas(const double* T_K, const double* y, const int64_t* n, const int64_t* components,
                            const double* user_control, const int64_t* h1, const int64_t* code_h,
                            const int64_t* code_s, double* h, double* cp, double* s, double* ds_dT,
                            int64_t* error) {
  const tp::CountedCall counted;
  const double T = *T_K;
  const thermo::ComponentSet* set =
      thermo::state_is_valid(T, 1.0, user_control) ? thermo::component_set_for(*h1, components, *n, false) : nullptr;
  if (set == nullptr) {
    *error = 1;
    return;
  }
  Saved& memo = saved();
  if (!(TM_IG_SAVE[1] == 1 && memo.T_K == T && memo.records == set->records)) {
    memo.values.clear();
    for (const thermo::IdealGasCoeffs& c : set->ideal_gas) memo.values.push_back(thermo::ideal_gas_pure(c, T));
    memo.T_K = T;
    memo.records = set->records;
    TM_IG_SAVE[1] = 1;
  }
  double mix[4] = {0, 0, 0, 0};
  bool mix_valid = y != nullptr;
  for (int64_t i = 0; i < *n; ++i) {
    const thermo::IdealGasPure& p = memo.values[i];
    if (*code_h != 0) {
      h[i] = p.H;
      cp[i] = p.Cp;
    }
    if (*code_s != 0) {
      s[i] = p.S;
      ds_dT[i] = p.dS_dT;
    }
    if (mix_valid && std::isfinite(y[i])) {
      const double w[4] = {p.H, p.Cp, p.S, p.dS_dT};
      for (int k = 0; k < 4; ++k) mix[k] += y[i] * w[k];
      if (y[i] > 0.0) mix[2] -= thermo::kR_J_per_kmolK * y[i] * std::log(y[i]);
    } else {
      mix_valid = false;
    }
  }
  // The mixture record is left alone for a composition that is not one (the vapour of a call
  // that asked for no vapour may be unset). Its entropy is that of the ideal-gas mixture at
  // 1 bar, as the monitors leave it: with the mixing term, without a pressure term.
  if (mix_valid) {
    if (*code_h != 0) {
      TM_IG_MIX[0] = mix[0];
      TM_IG_MIX[1] = mix[1];
    }
    if (*code_s != 0) {
      TM_IG_MIX[3] = mix[2];
      TM_IG_MIX[4] = mix[3];
    }
  }
  *error = 0;
}
