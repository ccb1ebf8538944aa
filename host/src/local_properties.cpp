#include "local_properties.h"

#include <algorithm>
#include <cmath>

#include "platform_flash.h"
#include "water_properties.h"

namespace lpsim {

namespace {

constexpr int64_t kPrecall = 1, kRelease = 2, kNormalCall = 0;
constexpr std::size_t kFlash2StateWords = 8;
constexpr int64_t kStatusOk = 1, kStatusFailed = 4;
constexpr const char* kWhy = "local mode";
constexpr double kKelvinOffset = 273.15;

// One stage with a vapour and a liquid: its pFlash2_par instance (state vector and data set)
// and the bindings of the evaluation procedures that read the data set.
class LocalStage final : public StageProperties {
 public:
  LocalStage(LocalProvider& p, std::string label)
      : p_(p), label_(std::move(label)), n_(p.ids.size()), flash2_(p.module, n_, p.k_relaxation, kWhy),
        kv_(p.module, n_, kWhy), hl_(p.module, n_, kWhy), hv_(p.module, n_, kWhy), rl_(p.module, kWhy),
        rv_(p.module, kWhy), mw_(p.module, n_, kWhy), st_(p.module, kWhy), state_(kFlash2StateWords, 0.0) {}

  void start(const StageState& s) override {
    std::fill(state_.begin(), state_.end(), 0.0);
    dataset_ = parameters(s, kPrecall);
    p_.datasets_live = true;
    if (!(std::fabs(dataset_) >= 0.5))
      throw PropertyError("pFlash2_par's precall for " + label_ + " returned no data-set number");
    // The first normal call does the first-call work at the same state.
    dataset_ = std::fabs(parameters(s, kNormalCall));
  }

  // Refits at the converged state s. The models the solve used are evaluated there first;
  // pFlash2_par then writes the fresh fit's values at s into its inputs, and the difference is
  // the models' error over the solve. The solve is repeated when the parameters moved beyond
  // tolerance (negative data-set number) or the values moved beyond the case's limit: the two
  // differ because the K-value parameters A and B/T nearly cancel, so a small move of each can
  // be a large move of K.
  bool refresh(const StageState& s) override {
    const ModelValues used = models_at(s);
    const double number = parameters(s, kNormalCall);
    dataset_ = std::fabs(number);
    const ModelError e = model_error(used, fresh_values(), s.T_C);
    p_.model_error.raise(e);
    if (number < 0.0) {
      ++p_.counters.refreshes;
      return true;
    }
    if (e.largest() > p_.model_error_limit) {
      ++p_.counters.model_error_resolves;
      return true;
    }
    return false;
  }

  void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& out) override {
    const auto n = static_cast<Eigen::Index>(n_);
    out.r.resize(n);
    out.dT.resize(n);
    out.dP.resize(n);
    out.dx.setZero(n, n);
    out.dy.setZero(n, n);
    PackedCall& c = st_.call;
    c.set(st_.T, T);
    c.set(st_.P, P);
    c.set(st_.dataset, dataset_);
    for (Eigen::Index k = 0; k < n; ++k) {
      c.set(st_.y, y[k]);
      c.set(st_.x, x[k]);
      c.set_text(st_.id, p_.ids[static_cast<std::size_t>(k)]);
      evaluate(st_, p_.host_record, p_.sink, p_.counters);
      out.r[k] = c.get(st_.r);
      out.dy(k, k) = c.d(st_.r, st_.y);
      out.dx(k, k) = c.d(st_.r, st_.x);
      out.dT[k] = c.d(st_.r, st_.T);
      out.dP[k] = c.d(st_.r, st_.P);
    }
  }

  void vapour_summation(double T, double P, const Vec& x, const Vec& y, SummationRow& out) override {
    // Bubble-point form sum(K x) = 1, with the local K-values and their T and P derivatives; at
    // the solution y = K x, so it states the same as sum(y) = 1.
    (void)y;
    PackedCall& c = kv_.call;
    c.set(kv_.T, T);
    c.set(kv_.P, P);
    c.set(kv_.dataset, dataset_);
    evaluate(kv_, p_.host_record, p_.sink, p_.counters);
    out.value = -1.0;
    out.dT = out.dP = 0.0;
    out.dx.resize(x.size());
    out.dy.setZero(x.size());
    for (std::size_t i = 0; i < n_; ++i) {
      const auto k = static_cast<Eigen::Index>(i);
      const double K = c.get(kv_.K, i);
      out.value += K * x[k];
      out.dT += c.d(kv_.K, i, kv_.T) * x[k];
      out.dP += c.d(kv_.K, i, kv_.P) * x[k];
      out.dx[k] = K;
    }
  }

  void liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) override {
    (void)P;  // the local liquid enthalpy does not depend on pressure
    PackedCall& c = hl_.call;
    c.set(hl_.T, T);
    c.set(hl_.x, x);
    c.set(hl_.dataset, dataset_);
    evaluate(hl_, p_.host_record, p_.sink, p_.counters);
    out.value = c.get(hl_.h);
    out.dT = c.d(hl_.h, hl_.T);
    out.dP = 0.0;
    out.dz = row_by(c, hl_.h, hl_.x);
  }

  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) override {
    PackedCall& c = hv_.call;
    c.set(hv_.T, T);
    c.set(hv_.P, P);
    c.set(hv_.y, y);
    c.set(hv_.dataset, dataset_);
    evaluate(hv_, p_.host_record, p_.sink, p_.counters);
    out.value = c.get(hv_.h);
    out.dT = c.d(hv_.h, hv_.T);
    out.dP = c.d(hv_.h, hv_.P);
    out.dz = row_by(c, hv_.h, hv_.y);
  }

  void liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) override {
    (void)P;
    // Molar volume = molar weight / mass density. The molar weight is asked for the normalised
    // composition: pMolweight counts a missing fraction as a pseudo-component of 75 kg/kmol,
    // which would put a kink at sum(x) = 1 where Newton converges.
    const double S = x.sum();
    const Vec xn = x / S;
    mw_.call.set(mw_.z, xn);
    mw_.call.set(mw_.dataset, dataset_);
    evaluate(mw_, p_.host_record, p_.sink, p_.counters);
    rl_.call.set(rl_.T, T);
    rl_.call.set(rl_.dataset, dataset_);
    evaluate(rl_, p_.host_record, p_.sink, p_.counters);
    const double M = mw_.call.get(mw_.M), rho = rl_.call.get(rl_.rho);
    out.value = M / rho;
    out.dT = -M * rl_.call.d(rl_.rho, rl_.T) / (rho * rho);
    out.dP = 0.0;
    const Vec g = row_by(mw_.call, mw_.M, mw_.z);
    // d M(x / S) / dx_j = (g_j - sum_i g_i xn_i) / S
    out.dz = (g.array() - g.dot(xn)) / (S * rho);
  }

  void vapour_molar_volume(double T, double P, const Vec& y, Scalar& out) override {
    PackedCall& c = rv_.call;
    c.set(rv_.T, T);
    c.set(rv_.P, P);
    c.set(rv_.dataset, dataset_);
    evaluate(rv_, p_.host_record, p_.sink, p_.counters);
    const double rho = c.get(rv_.rho);
    out.value = 1.0 / rho;
    out.dT = -c.d(rv_.rho, rv_.T) / (rho * rho);
    out.dP = -c.d(rv_.rho, rv_.P) / (rho * rho);
    out.dz.setZero(y.size());
  }

 private:
  // pFlash2_par at the state s with the call phase icall; returns the data-set number.
  double parameters(const StageState& s, int64_t icall) {
    PackedCall& c = flash2_.call;
    c.set(flash2_.T, s.T_C);
    c.set(flash2_.P, s.P_bar);
    c.set(flash2_.x, s.x);
    c.set(flash2_.y, s.y);
    c.set(flash2_.L, s.liquid_fraction);
    int64_t status = kStatusOk;
    c.call(flash2_.entry, status, p_.host_record, state_.data(), icall);
    ++p_.counters.parameter_calls;
    if (status == kStatusFailed) throw_module_failure(flash2_.procedure + " for " + label_, p_.sink);
    return c.get(flash2_.dataset);
  }

  // K-values, phase enthalpies and densities at one state.
  struct ModelValues {
    Vec K;
    double h_liquid = 0.0, h_vapour = 0.0, rho_liquid = 0.0, rho_vapour = 0.0;
    double cp_liquid = 0.0, cp_vapour = 0.0;  // dh/dT of the phases (of the models in use only)
  };

  // The values of the models in the stage's data set at s.
  ModelValues models_at(const StageState& s) {
    ModelValues v;
    v.K.resize(static_cast<Eigen::Index>(n_));
    kv_.call.set(kv_.T, s.T_C);
    kv_.call.set(kv_.P, s.P_bar);
    kv_.call.set(kv_.dataset, dataset_);
    evaluate(kv_, p_.host_record, p_.sink, p_.counters);
    for (std::size_t i = 0; i < n_; ++i) v.K[static_cast<Eigen::Index>(i)] = kv_.call.get(kv_.K, i);
    Scalar h;
    liquid_enthalpy(s.T_C, s.P_bar, s.x, h);
    v.h_liquid = h.value;
    v.cp_liquid = h.dT;
    vapour_enthalpy(s.T_C, s.P_bar, s.y, h);
    v.h_vapour = h.value;
    v.cp_vapour = h.dT;
    rl_.call.set(rl_.T, s.T_C);
    rl_.call.set(rl_.dataset, dataset_);
    evaluate(rl_, p_.host_record, p_.sink, p_.counters);
    v.rho_liquid = rl_.call.get(rl_.rho);
    rv_.call.set(rv_.T, s.T_C);
    rv_.call.set(rv_.P, s.P_bar);
    rv_.call.set(rv_.dataset, dataset_);
    evaluate(rv_, p_.host_record, p_.sink, p_.counters);
    v.rho_vapour = rv_.call.get(rv_.rho);
    return v;
  }

  // The fresh fit's values at the state of the last pFlash2_par call, as it wrote them into its
  // inputs (the K-values of the unrelaxed fit).
  ModelValues fresh_values() const {
    const PackedCall& c = flash2_.call;
    ModelValues v;
    v.K.resize(static_cast<Eigen::Index>(n_));
    for (std::size_t i = 0; i < n_; ++i) v.K[static_cast<Eigen::Index>(i)] = c.get(flash2_.K, i);
    v.h_liquid = c.get(flash2_.hL);
    v.h_vapour = c.get(flash2_.hV);
    v.rho_liquid = c.get(flash2_.rhoL);
    v.rho_vapour = c.get(flash2_.rhoV);
    return v;
  }

  // Enthalpies are compared relative to cp T (T in kelvin): the difference is then the relative
  // temperature error it is worth, whatever the enthalpies' reference state.
  static ModelError model_error(const ModelValues& used, const ModelValues& fresh, double T_C) {
    const auto relative = [](double a, double b) { return std::fabs(a - b) / std::fabs(b); };
    using P = ModelProperty;
    ModelError e;
    for (Eigen::Index i = 0; i < fresh.K.size(); ++i)
      if (const double r = relative(used.K[i], fresh.K[i]); !(r <= e[P::K])) e[P::K] = r;  // keeps a NaN
    const double T_K = T_C + kKelvinOffset;
    e[P::h_liquid] = std::fabs(used.h_liquid - fresh.h_liquid) / (std::fabs(used.cp_liquid) * T_K);
    e[P::h_vapour] = std::fabs(used.h_vapour - fresh.h_vapour) / (std::fabs(used.cp_vapour) * T_K);
    e[P::rho_liquid] = relative(used.rho_liquid, fresh.rho_liquid);
    e[P::rho_vapour] = relative(used.rho_vapour, fresh.rho_vapour);
    // A value that is not a number (a zero or non-finite reference) is an unbounded error.
    for (double& x : e.value)
      if (!std::isfinite(x)) x = INFINITY;
    return e;
  }

  LocalProvider& p_;
  std::string label_;
  std::size_t n_;
  Flash2Binding flash2_;
  KValuesBinding kv_;
  LiquidEnthalpyBinding hl_;
  VapourEnthalpyBinding hv_;
  LiquidDensityBinding rl_;
  VapourDensityBinding rv_;
  MolWeightBinding mw_;
  LocalStageBinding st_;
  std::vector<double> state_;  // the procedure state vector the host keeps for the instance
  double dataset_ = 0.0;       // as the evaluation procedures are given it
};

}  // namespace

LocalProvider::LocalProvider(const Module& m, int64_t record, const std::vector<std::string>& component_ids,
                             bool relax, double error_limit, const TerminalMessageSink* s)
    : module(m), host_record(record), ids(component_ids), k_relaxation(relax), model_error_limit(error_limit), sink(s) {
  fitted_models = true;
  // Every entry point local mode calls, looked up now so a missing one fails before the run.
  for (const Entry e : {Entry::GPL2PF, Entry::GPP0KX, Entry::GPPLEX, Entry::GPPVEX, Entry::GPPLDX, Entry::GPPVMX,
                        Entry::GPP0WX, Entry::SPYKXL})
    m.entry(e, kWhy);
}

LocalProvider::~LocalProvider() {
  if (!datasets_live) return;
  // The first call with ICALL = 2 releases the data sets of every procedure; best effort at
  // the end of a run.
  try {
    Flash2Binding release(module, ids.size(), k_relaxation, kWhy);
    std::vector<double> state(kFlash2StateWords, 0.0);
    int64_t status = kStatusOk;
    release.call.call(release.entry, status, host_record, state.data(), kRelease);
  } catch (...) {
  }
}

FlashResult LocalProvider::flash(double T_C, double P_bar, const Vec& z, const std::string& label) {
  return platform_flash(host_record, T_C, P_bar, z, label);
}

std::unique_ptr<StageProperties> LocalProvider::stage(PhaseSet phases, const std::string& label) {
  if (phases == PhaseSet::vapour_liquid_free_water) return local_free_water_stage(*this, label);
  if (phases == PhaseSet::vapour_two_liquids) return local_two_liquid_stage(*this, label);
  if (phases != PhaseSet::vapour_liquid) throw_unsupported(*this, phases, label);
  return std::make_unique<LocalStage>(*this, label);
}

}  // namespace lpsim
