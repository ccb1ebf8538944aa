// Local models of one phase near one state of a machine, and of a hydrocarbon liquid over free
// water: each fitted by its own parameter procedures into data sets of its own and read through
// the evaluation procedures.
#include <cmath>

#include "modulelink/machine_bindings.h"
#include "modulelink/water_bindings.h"
#include "properties/local/dataset_phases.h"
#include "properties/local/local_stages.h"

namespace lpsim {

namespace {

constexpr std::size_t kParameterStateWords = 8;
constexpr double kKelvinOffset = 273.15;
constexpr double kGJ_per_kJ = 1e-6;

// Entropy's error in the units of the enthalpy error: T ds, relative to cp T as an enthalpy's is,
// is the relative temperature error the difference is worth.
void raise_entropy(ModelError& e, ModelProperty p, double used, double fresh, double cp, double T_C) {
  const double T_K = T_C + kKelvinOffset;
  raise_enthalpy(e, p, T_K * used * kGJ_per_kJ, T_K * fresh * kGJ_per_kJ, cp, T_C);
}

// One phase near one state: the enthalpy and volume data set of pVapor_par, pLiquid_par or
// pWat_par, and the entropy data set of pVap_Entr_par, pLiq_Entr_par or pWat_Entr_par.
class LocalPhaseState final : public PhaseStateProperties {
 public:
  LocalPhaseState(LocalContext& p, MachinePhase phase, std::string label)
      : p_(p), phase_(phase), label_(std::move(label)), n_(p.ids.size()),
        fit_(p.module, phase, false, n_, kLocalMode), entropy_fit_(p.module, phase, true, n_, kLocalMode),
        s_(p.module, phase, n_, kLocalMode), phases_(p, 1), hw_(p.module, kLocalMode), rw_(p.module, kLocalMode),
        fit_state_(kParameterStateWords, 0.0), entropy_state_(kParameterStateWords, 0.0) {}

  void start(double T, double P, const Vec& z) override {
    std::fill(fit_state_.begin(), fit_state_.end(), 0.0);
    std::fill(entropy_state_.begin(), entropy_state_.end(), 0.0);
    fit(T, P, z, kPrecall);
    p_.datasets_live = true;
    require_dataset(dataset_, fit_.procedure + "'s", label_);
    require_dataset(entropy_dataset_, entropy_fit_.procedure + "'s", label_);
  }

  bool refresh(double T, double P, const Vec& z) override {
    Scalar h_used, s_used, h_fresh, s_fresh;
    enthalpy(T, P, z, h_used);
    entropy(T, P, z, s_used);
    const bool moved = fit(T, P, z, kNormalCall);
    enthalpy(T, P, z, h_fresh);
    entropy(T, P, z, s_fresh);
    Refit r{{}, moved};
    const ModelProperty hp = phase_ == MachinePhase::vapour  ? ModelProperty::h_vapour
                             : phase_ == MachinePhase::water ? ModelProperty::h_free_water
                                                             : ModelProperty::h_liquid;
    raise_enthalpy(r.error, hp, h_used.value, h_fresh.value, h_used.dT, T);
    raise_entropy(r.error, hp, s_used.value, s_fresh.value, h_used.dT, T);
    unbounded_if_not_finite(r.error);
    return solve_again(p_, r);
  }

  void enthalpy(double T, double P, const Vec& z, Scalar& out) override {
    const Timed t(p_.tally().counters.module_s);
    switch (phase_) {
      case MachinePhase::vapour: phases_.vapour_enthalpy(T, P, z, out); return;
      case MachinePhase::liquid: phases_.liquid_enthalpy(T, z, out); return;
      case MachinePhase::water:
        evaluate_of_T(p_, hw_, hw_.T, hw_.dataset, hw_.h, T, dataset_, out, p_.provider.needs_enthalpies());
        out.dz.setZero(z.size());
        return;
    }
  }

  void molar_volume(double T, double P, const Vec& z, Scalar& out) override {
    const Timed t(p_.tally().counters.module_s);
    switch (phase_) {
      case MachinePhase::vapour: phases_.vapour_molar_volume(T, P, z, out); return;
      case MachinePhase::liquid: phases_.liquid_molar_volume(T, z, out); return;
      case MachinePhase::water: {
        Scalar rho;
        evaluate_of_T(p_, rw_, rw_.T, rw_.dataset, rw_.rho, T, dataset_, rho, p_.provider.needs_all());
        free_water_volume_of(rho, out);
        out.dz.setZero(z.size());
        return;
      }
    }
  }

  void entropy(double T, double P, const Vec& z, Scalar& out) override {
    const Timed t(p_.tally().counters.module_s);
    PackedCall& c = s_.call;
    c.set(s_.T, T);
    if (s_.has_P) c.set(s_.P, P);
    if (phase_ != MachinePhase::water) c.set(s_.z, z);
    c.set(s_.dataset, entropy_dataset_);
    const bool derivatives = p_.provider.needs_all();
    evaluate(s_, p_.host_record, p_.sink, p_.tally().counters, derivatives);
    out.value = c.get(s_.s);
    out.dT = derivatives ? c.d(s_.s, s_.T) : 0.0;
    out.dP = derivatives && s_.has_P ? c.d(s_.s, s_.P) : 0.0;
    if (phase_ == MachinePhase::water || !derivatives)
      out.dz.setZero(z.size());
    else
      row_by(c, s_.s, s_.z, out.dz);
  }

 private:
  // Both parameter procedures at the state; true when either moved beyond tolerance.
  bool fit(double T, double P, const Vec& z, int64_t icall) {
    const Timed t(p_.tally().counters.module_s);
    phases_.forget_answers();
    dataset_ = call_at(fit_, fit_state_, T, P, z, icall);
    entropy_dataset_ = call_at(entropy_fit_, entropy_state_, T, P, z, icall);
    const bool moved = dataset_ < 0.0 || entropy_dataset_ < 0.0;
    dataset_ = std::fabs(dataset_);
    entropy_dataset_ = std::fabs(entropy_dataset_);
    phases_.dataset = dataset_;
    return moved;
  }

  double call_at(PhaseParBinding& b, std::vector<double>& state, double T, double P, const Vec& z, int64_t icall) {
    b.call.set(b.T, T);
    b.call.set(b.P, P);
    if (phase_ != MachinePhase::water) b.call.set(b.z, z);
    return call_parameters(b, state, icall, p_, label_, b.dataset);
  }

  LocalContext& p_;
  MachinePhase phase_;
  std::string label_;
  std::size_t n_;
  PhaseParBinding fit_, entropy_fit_;
  EntropyBinding s_;
  DatasetPhases phases_;  // the vapour's or the liquid's evaluations of the data set
  FreeWaterEnthalpyBinding hw_;
  FreeWaterDensityBinding rw_;
  std::vector<double> fit_state_, entropy_state_;
  double dataset_ = 0.0, entropy_dataset_ = 0.0;
};

}  // namespace

std::unique_ptr<PhaseStateProperties> local_phase_state(LocalContext& c, MachinePhase phase, const std::string& label) {
  return std::make_unique<LocalPhaseState>(c, phase, label);
}

}  // namespace lpsim
