#include "properties/local/local_properties.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "properties/local/dataset_phases.h"
#include "properties/local/predicted_fit.h"
#include "properties/rigorous/platform_flash.h"
#include "properties/local/local_stages.h"
#include "modulelink/phase_fraction.h"

namespace lpsim {

namespace {

constexpr std::size_t kFlash2StateWords = 8;

// One stage with a vapour and a liquid: its pFlash2_par instance (state vector and data set)
// and the evaluation procedures that read the data set.
class LocalStage final : public DatasetStage<StageProperties> {
 public:
  LocalStage(LocalContext& p, std::string label)
      : DatasetStage(p), p_(p), label_(std::move(label)), n_(p.ids.size()),
        flash2_(p.module, n_, p.k_relaxation, kLocalMode), state_(kFlash2StateWords, 0.0) {}

  void start(const StageState& s) override {
    std::fill(state_.begin(), state_.end(), 0.0);
    const double number = parameters(s, kPrecall);
    p_.datasets_live = true;
    require_dataset(number, "pFlash2_par's", label_);
    // The first normal call does the first-call work at the same state.
    parameters(s, kNormalCall);
    fitted_at_ = s;
  }

  // Refits at the converged state s. The models the solve used are evaluated there first (the
  // solve's last evaluation was at s, so its answers still stand and are read back);
  // pFlash2_par then writes the fresh fit's values at s into its inputs, and the difference is
  // the models' error over the solve. A solve that converged where its refit at the prediction
  // leaves nothing to find is not refitted again (properties/local/predicted_fit.h).
  bool refresh(const StageState& s) override {
    if (const auto e = prediction_.error_at(s); e && PredictedFit::far_inside(checked(*e), p_.model_error_limit)) {
      p_.tally().model_error.raise(*e);
      return false;
    }
    return solve_again(p_, refit(s));
  }

  // Not with the K-value relaxation, whose history takes every call's temperature for an
  // iterate: a predicted temperature beyond the solution would read as an oscillation.
  bool prefit(const StageState& s) override {
    if (p_.k_relaxation) return false;
    ++p_.tally().counters.predicted_fits;
    const StageState fitted = fitted_at_;
    const Refit r = refit(s);
    prediction_.predicted(s, fitted, r.error);
    return would_solve_again(p_, r);
  }

  void check(ModelProperty p, double strictness) override { strictness_[static_cast<std::size_t>(p)] = strictness; }

  void vapour_summation(double T, double P, const Vec& x, const Vec&, SummationRow& out) override {
    bubble_point(T, P, x, -1.0, -1, out);
  }

 private:
  // e as the check holds it against the limit: each property's error times its strictness.
  ModelError checked(const ModelError& e) const {
    ModelError w = e;
    for (std::size_t q = 0; q < kModelProperties; ++q) w.value[q] *= strictness_[q];
    return w;
  }

  // pFlash2_par's normal call at s, and how far the models in use were off there.
  Refit refit(const StageState& s) {
    fitted_at_ = s;
    models_at(s, used_);
    const double number = parameters(s, kNormalCall);
    Refit r{{}, number < 0.0};
    raise_vapour_liquid(r.error, used_, fresh_values(), s.T_C);
    r.weight = strictness_;
    for (std::size_t q = 0; q < kModelProperties; ++q)
      if (strictness_[q] == 0.0) r.error.value[q] = 0.0;
    unbounded_if_not_finite(r.error);
    return r;
  }

  // pFlash2_par at the state s with the call phase icall; returns the data-set number. The data
  // set changes, so no evaluation answered before stands for it.
  double parameters(const StageState& s, int64_t icall) {
    phases_.forget_answers();
    PackedCall& c = flash2_.call;
    c.set(flash2_.T, s.T_C);
    c.set(flash2_.P, s.P_bar);
    c.set(flash2_.x, s.x);
    c.set(flash2_.y, s.y);
    c.set(flash2_.L, s.liquid_fraction);
    const double number = call_parameters(flash2_, state_, icall, p_, label_, flash2_.dataset);
    phases_.dataset = std::fabs(number);
    return number;
  }

  // The values of the models in the stage's data set at s, reading back the answers of the
  // solve's last evaluation where it was made there.
  void models_at(const StageState& s, VapourLiquidValues& v) {
    const ReadingBackAnswers reading(phases_);
    phases_.values_at(s.T_C, s.P_bar, s.x, s.y, v);
  }

  // The fresh fit's values at the state of the last pFlash2_par call, as it wrote them into its
  // inputs (the K-values of the unrelaxed fit).
  VapourLiquidValues fresh_values() const {
    const Flash2Binding& b = flash2_;
    return written_back(b.call, b.K, b.hL, b.hV, b.rhoL, b.rhoV);
  }

  LocalContext& p_;
  std::string label_;
  std::size_t n_;
  Flash2Binding flash2_;
  std::vector<double> state_;  // the procedure state vector the host keeps for the instance
  VapourLiquidValues used_;  // work storage reused from refit to refit
  std::array<double, kModelProperties> strictness_ = Refit::unit_weights();
  StageState fitted_at_;     // where the data set was fitted last
  PredictedFit prediction_;
};

}  // namespace

std::unique_ptr<StageProperties> local_two_phase_stage(LocalContext& c, const std::string& label) {
  return std::make_unique<LocalStage>(c, label);
}

LocalProvider::LocalProvider(const Module& m, int64_t record, const std::vector<std::string>& component_ids,
                             bool relax, double error_limit, const TerminalMessageSink* s)
    : context_{m, record, component_ids, relax, error_limit, s, *this} {
  // Every entry point local mode calls, looked up now so a missing one fails before the run.
  for (const Entry e : {Entry::GPL2PF, Entry::GPP0KX, Entry::GPPLEX, Entry::GPPVEX, Entry::GPPLDX, Entry::GPPVMX,
                        Entry::GPP0WX, Entry::SPYKXL})
    m.entry(e, kLocalMode);
}

LocalProvider::~LocalProvider() {
  if (!context_.datasets_live) return;
  // The first call with ICALL = 2 releases the data sets of every procedure; best effort at
  // the end of a run.
  try {
    Flash2Binding release(context_.module, context_.ids.size(), context_.k_relaxation, kLocalMode);
    std::vector<double> state(kFlash2StateWords, 0.0);
    int64_t status = LP_STATUS_OK;
    release.call.call(release.entry, status, context_.host_record, state.data(), kRelease);
  } catch (...) {
  }
}

FlashResult LocalProvider::flash(double T_C, double P_bar, const Vec& z, PhaseSet phases,
                                 const std::string& label) {
  return platform_flash(context_.host_record, T_C, P_bar, z, phases, label);
}

std::unique_ptr<StageProperties> LocalProvider::two_phase_stage(const std::string& label) {
  return local_two_phase_stage(context_, label);
}
std::unique_ptr<FreeWaterProperties> LocalProvider::free_water_stage(const std::string& label) {
  return local_free_water_stage(context_, label);
}
std::unique_ptr<TwoLiquidProperties> LocalProvider::two_liquid_stage(const std::string& label) {
  return local_two_liquid_stage(context_, label);
}
std::unique_ptr<TrayProperties> LocalProvider::tray(const std::string& label) { return local_tray(context_, label); }
std::unique_ptr<FreeWaterTrayProperties> LocalProvider::free_water_tray(const std::string& label, std::size_t water) {
  return local_free_water_tray(context_, label, water);
}
std::unique_ptr<SinglePhaseProperties> LocalProvider::single_phase(bool vapour, const std::string& label) {
  return local_single_phase(context_, vapour, label);
}
std::unique_ptr<PhaseFractionRelation> LocalProvider::phase_fraction_relation(const std::string&) {
  return std::make_unique<ModulePhaseFraction>(context_.module, context_.host_record, context_.sink, *this);
}

std::unique_ptr<PhaseStateProperties> LocalProvider::phase_state(MachinePhase phase, const std::string& label) {
  return local_phase_state(context_, phase, label);
}
std::unique_ptr<LiquidWaterProperties> LocalProvider::liquid_water_stage(const std::string& label) {
  return local_liquid_water_stage(context_, label);
}

std::unique_ptr<TwoLiquidProperties> LocalProvider::key_component_stage(const std::string& label,
                                                                   const std::vector<std::string>& keys) {
  return local_key_component_stage(context_, label, keys);
}

std::unique_ptr<SettlerProperties> LocalProvider::settler(const std::string& label, const std::vector<std::string>& keys) {
  return local_settler(context_, label, keys);
}

}  // namespace lpsim
