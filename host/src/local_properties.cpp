#include "local_properties.h"

#include <algorithm>
#include <cmath>

#include "dataset_phases.h"
#include "platform_flash.h"
#include "water_properties.h"

namespace lpsim {

namespace {

constexpr std::size_t kFlash2StateWords = 8;
constexpr int64_t kStatusOk = 1;

using P = ModelProperty;

// One stage with a vapour and a liquid: its pFlash2_par instance (state vector and data set)
// and the evaluation procedures that read the data set.
class LocalStage final : public StageProperties {
 public:
  LocalStage(LocalProvider& p, std::string label)
      : p_(p), label_(std::move(label)), n_(p.ids.size()), flash2_(p.module, n_, p.k_relaxation, kLocalMode),
        phases_(p, 1), state_(kFlash2StateWords, 0.0) {}

  void start(const StageState& s) override {
    std::fill(state_.begin(), state_.end(), 0.0);
    const double number = parameters(s, kPrecall);
    p_.datasets_live = true;
    require_dataset(number, "pFlash2_par's", label_);
    // The first normal call does the first-call work at the same state.
    parameters(s, kNormalCall);
  }

  // Refits at the converged state s. The models the solve used are evaluated there first (the
  // solve's last evaluation was at s, so its answers still stand and are read back);
  // pFlash2_par then writes the fresh fit's values at s into its inputs, and the difference is
  // the models' error over the solve.
  bool refresh(const StageState& s) override {
    models_at(s, used_);
    const double number = parameters(s, kNormalCall);
    fresh_values(fresh_);
    return solve_again(p_, model_error(used_, fresh_, s.T_C), number < 0.0);
  }

  double dataset() const override { return phases_.dataset; }

  // The stage relation of every component through the module's data-set stage procedure (pyKx),
  // one call per component; each row depends on its own component's x and y only.
  void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& out) override {
    phases_.equilibrium(T, P, x, y, out);
    out.diagonal = true;
  }

  void vapour_summation(double T, double P, const Vec& x, const Vec& y, SummationRow& out) override {
    // Bubble-point form sum(K x) = 1, with the local K-values and their T and P derivatives; at
    // the solution y = K x, so it states the same as sum(y) = 1.
    (void)y;
    const Vec& K = phases_.K(T, P, &dK_dT_, &dK_dP_);
    out.value = -1.0;
    out.dT = out.dP = 0.0;
    out.dx.resize(x.size());
    out.dy.setZero(x.size());
    for (Eigen::Index k = 0; k < x.size(); ++k) {
      out.value += K[k] * x[k];
      out.dT += dK_dT_[k] * x[k];
      out.dP += dK_dP_[k] * x[k];
      out.dx[k] = K[k];
    }
  }

  void liquid_enthalpy(double T, double, const Vec& x, Scalar& out) override { phases_.liquid_enthalpy(T, x, out); }
  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) override { phases_.vapour_enthalpy(T, P, y, out); }
  void liquid_molar_volume(double T, double, const Vec& x, Scalar& out) override {
    phases_.liquid_molar_volume(T, x, out);
  }
  void vapour_molar_volume(double T, double P, const Vec& y, Scalar& out) override {
    phases_.vapour_molar_volume(T, P, y, out);
  }

 private:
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

  // K-values, phase enthalpies and densities at one state.
  struct ModelValues {
    Vec K;
    double h_liquid = 0.0, h_vapour = 0.0, rho_liquid = 0.0, rho_vapour = 0.0;
    double cp_liquid = 0.0, cp_vapour = 0.0;  // dh/dT of the phases (of the models in use only)
  };

  // The values of the models in the stage's data set at s, into v, reading back the answers of
  // the solve's last evaluation where it was made there.
  void models_at(const StageState& s, ModelValues& v) {
    const ReadingBackAnswers reading(phases_);
    v.K = phases_.K(s.T_C, s.P_bar);
    phases_.liquid_enthalpy(s.T_C, s.x, h_);
    v.h_liquid = h_.value;
    v.cp_liquid = h_.dT;
    phases_.vapour_enthalpy(s.T_C, s.P_bar, s.y, h_);
    v.h_vapour = h_.value;
    v.cp_vapour = h_.dT;
    v.rho_liquid = phases_.liquid_density(s.T_C);
    v.rho_vapour = phases_.vapour_density(s.T_C, s.P_bar);
  }

  // The fresh fit's values at the state of the last pFlash2_par call, as it wrote them into its
  // inputs (the K-values of the unrelaxed fit), into v.
  void fresh_values(ModelValues& v) const {
    const PackedCall& c = flash2_.call;
    v.K.resize(static_cast<Eigen::Index>(n_));
    for (std::size_t i = 0; i < n_; ++i) v.K[static_cast<Eigen::Index>(i)] = c.get(flash2_.K, i);
    v.h_liquid = c.get(flash2_.hL);
    v.h_vapour = c.get(flash2_.hV);
    v.rho_liquid = c.get(flash2_.rhoL);
    v.rho_vapour = c.get(flash2_.rhoV);
  }

  static ModelError model_error(const ModelValues& used, const ModelValues& fresh, double T_C) {
    ModelError e;
    for (Eigen::Index i = 0; i < fresh.K.size(); ++i) raise_relative(e, P::K, used.K[i], fresh.K[i]);
    raise_enthalpy(e, P::h_liquid, used.h_liquid, fresh.h_liquid, used.cp_liquid, T_C);
    raise_enthalpy(e, P::h_vapour, used.h_vapour, fresh.h_vapour, used.cp_vapour, T_C);
    raise_relative(e, P::rho_liquid, used.rho_liquid, fresh.rho_liquid);
    raise_relative(e, P::rho_vapour, used.rho_vapour, fresh.rho_vapour);
    unbounded_if_not_finite(e);
    return e;
  }

  LocalProvider& p_;
  std::string label_;
  std::size_t n_;
  Flash2Binding flash2_;
  DatasetPhases phases_;
  std::vector<double> state_;  // the procedure state vector the host keeps for the instance
  // Work storage reused from call to call.
  ModelValues used_, fresh_;
  Scalar h_;
  Vec dK_dT_, dK_dP_;
};

}  // namespace

LocalProvider::LocalProvider(const Module& m, int64_t record, const std::vector<std::string>& component_ids,
                             bool relax, double error_limit, const TerminalMessageSink* s)
    : module(m), host_record(record), ids(component_ids), k_relaxation(relax), model_error_limit(error_limit), sink(s) {
  fitted_models = true;
  // Every entry point local mode calls, looked up now so a missing one fails before the run.
  for (const Entry e : {Entry::GPL2PF, Entry::GPP0KX, Entry::GPPLEX, Entry::GPPVEX, Entry::GPPLDX, Entry::GPPVMX,
                        Entry::GPP0WX, Entry::SPYKXL})
    m.entry(e, kLocalMode);
}

LocalProvider::~LocalProvider() {
  if (!datasets_live) return;
  // The first call with ICALL = 2 releases the data sets of every procedure; best effort at
  // the end of a run.
  try {
    Flash2Binding release(module, ids.size(), k_relaxation, kLocalMode);
    std::vector<double> state(kFlash2StateWords, 0.0);
    int64_t status = kStatusOk;
    release.call.call(release.entry, status, host_record, state.data(), kRelease);
  } catch (...) {
  }
}

FlashResult LocalProvider::flash(double T_C, double P_bar, const Vec& z, PhaseSet phases,
                                 const std::string& label) {
  return platform_flash(host_record, T_C, P_bar, z, phases, label);
}

std::unique_ptr<StageProperties> LocalProvider::stage(PhaseSet phases, const std::string& label) {
  if (phases == PhaseSet::vapour_liquid_free_water) return local_free_water_stage(*this, label);
  if (phases == PhaseSet::vapour_two_liquids) return local_two_liquid_stage(*this, label);
  if (phases != PhaseSet::vapour_liquid) throw_unsupported(*this, phases, label);
  return std::make_unique<LocalStage>(*this, label);
}

}  // namespace lpsim
