// Local models of stages with free water or two liquids: pFlash2w_par, or pFlash3_par beside
// pLLE_par, keep each stage's data sets fitted to it; every value and derivative the equations
// use comes from the evaluation procedures that read those data sets.
#include <algorithm>
#include <cmath>

#include "properties/local/dataset_phases.h"
#include "modulelink/water_bindings.h"
#include "properties/local/local_stages.h"
#include "numerics/index.h"

namespace lpsim {

namespace {

// Words of the procedure state vectors the host keeps: more than any procedure here uses.
constexpr std::size_t kStateWords = 24;
// The molar weight the module gives free water [kg/kmol].
constexpr double kWaterMolarWeight = 18.01527976989746;

using P = ModelProperty;

std::size_t water_position(const std::vector<std::string>& ids, const std::string& label) {
  const auto it = std::find(ids.begin(), ids.end(), "WATER");
  if (it == ids.end()) throw PropertyError("a stage with free water (" + label + ") needs WATER among the components");
  return static_cast<std::size_t>(it - ids.begin());
}

// Vapour, water-free liquid and free water from the data set that the stage's pFlash2w_par
// instance keeps fitted.
class LocalFreeWaterStage final : public DatasetStage<FreeWaterProperties> {
 public:
  LocalFreeWaterStage(LocalContext& p, std::string label)
      : DatasetStage(p), p_(p), label_(std::move(label)), n_(p.ids.size()), water_(water_position(p.ids, label_)),
        fit_(p.module, n_, kLocalMode), kw_(p.module, kLocalMode), hw_(p.module, kLocalMode), rw_(p.module, kLocalMode),
        state_(kStateWords, 0.0) {}

  void start(const StageState& s) override {
    std::fill(state_.begin(), state_.end(), 0.0);
    set_dataset(parameters(s, kPrecall));
    p_.datasets_live = true;
    require_dataset(dataset_, "pFlash2w_par's", label_);
    set_dataset(parameters(s, kNormalCall));
  }

  // As the vapour-liquid stage's refresh: the models the solve used against the fresh fit at s,
  // the free water's K-value, enthalpy and density among them (also while there is no free
  // water: its K-value decides whether free water forms).
  bool refresh(const StageState& s) override {
    return solve_again(p_, refit(s));
  }
  bool prefit(const StageState& s) override {
    ++p_.tally().counters.predicted_fits;
    return would_solve_again(p_, refit(s));
  }

  // Bubble-point form with free water: sum of K x over the liquid's components (water is not in
  // it) plus water's vapour fraction is 1; at the solution y = K x, so it states sum(y) = 1.
  void vapour_summation(double T, double P, const Vec& x, const Vec& y, SummationRow& out) override {
    const auto w = idx(water_);
    bubble_point(T, P, x, y[w] - 1.0, w, out);
    out.dy[w] = 1.0;
  }

  void free_water_k(double T, double P, const Vec& y, Scalar& out) override {
    PackedCall& c = kw_.call;
    c.set(kw_.T, T);
    c.set(kw_.P, P);
    c.set(kw_.dataset, dataset_);
    const bool derivatives = p_.provider.needs_all();
    evaluate(kw_, p_.host_record, p_.sink, p_.tally().counters, derivatives);
    out.value = c.get(kw_.K);
    out.dT = derivatives ? c.d(kw_.K, kw_.T) : 0.0;
    out.dP = derivatives ? c.d(kw_.K, kw_.P) : 0.0;
    out.dz.setZero(y.size());
  }

  void free_water_enthalpy(double T, double, Scalar& out) override {
    PackedCall& c = hw_.call;
    c.set(hw_.T, T);
    c.set(hw_.dataset, dataset_);
    const bool derivatives = p_.provider.needs_enthalpies();
    evaluate(hw_, p_.host_record, p_.sink, p_.tally().counters, derivatives);
    out.value = c.get(hw_.h);
    out.dT = derivatives ? c.d(hw_.h, hw_.T) : 0.0;
    out.dP = 0.0;
  }

  void free_water_molar_volume(double T, double, Scalar& out) override {
    double drho = 0.0;
    const double rho = water_density(T, &drho);
    out.value = kWaterMolarWeight / rho;
    out.dT = -kWaterMolarWeight * drho / (rho * rho);
    out.dP = 0.0;
  }

 private:
  struct Values {
    VapourLiquidValues phases;  // the water-free liquid's and the vapour's
    double Kw = 0, hW = 0, rhoW = 0;
    double cpW = 0;  // of the models in use only
  };

  void set_dataset(double number) { phases_.dataset = dataset_ = std::fabs(number); }

  // pFlash2w_par's normal call at s, and how far the models in use were off there.
  Refit refit(const StageState& s) {
    const Values used = models_at(s);
    const double number = parameters(s, kNormalCall);
    set_dataset(number);
    return {model_error(used, fresh(), s.T_C), number < 0.0};
  }

  double water_density(double T, double* dT) {
    rw_.call.set(rw_.T, T);
    rw_.call.set(rw_.dataset, dataset_);
    const bool derivatives = dT && p_.provider.needs_all();
    evaluate(rw_, p_.host_record, p_.sink, p_.tally().counters, derivatives);
    if (dT) *dT = derivatives ? rw_.call.d(rw_.rho, rw_.T) : 0.0;
    return rw_.call.get(rw_.rho);
  }

  double parameters(const StageState& s, int64_t icall) {
    PackedCall& c = fit_.call;
    c.set(fit_.T, s.T_C);
    c.set(fit_.P, s.P_bar);
    c.set(fit_.x, s.x);
    c.set(fit_.y, s.y);
    c.set(fit_.L1, s.liquid_fraction);
    c.set(fit_.Lw, s.liquid2_fraction);
    return call_parameters(fit_, state_, icall, p_, label_, fit_.dataset);
  }

  Values models_at(const StageState& s) {
    Values v;
    phases_.values_at(s.T_C, s.P_bar, s.x, s.y, v.phases);
    Scalar h;
    free_water_enthalpy(s.T_C, s.P_bar, h);
    v.hW = h.value;
    v.cpW = h.dT;
    free_water_k(s.T_C, s.P_bar, s.y, h);
    v.Kw = h.value;
    v.rhoW = water_density(s.T_C, nullptr);
    return v;
  }

  // The fresh fit's values at the state of the last call, as pFlash2w_par wrote them back.
  Values fresh() const {
    const PackedCall& c = fit_.call;
    Values v;
    v.phases = written_back(c, fit_.K, fit_.hL, fit_.hV, fit_.rhoL, fit_.denV);
    v.hW = c.get(fit_.hW);
    v.Kw = c.get(fit_.Kw);
    v.rhoW = c.get(fit_.rhoW);
    return v;
  }

  ModelError model_error(const Values& used, const Values& fresh, double T_C) const {
    ModelError e;
    // Water does not dissolve in the liquid: its vapour-liquid K-value is in no equation.
    raise_vapour_liquid(e, used.phases, fresh.phases, T_C, idx(water_));
    raise_enthalpy(e, P::h_free_water, used.hW, fresh.hW, used.cpW, T_C);
    raise_relative(e, P::rho_free_water, used.rhoW, fresh.rhoW);
    raise_relative(e, P::K_free_water, used.Kw, fresh.Kw);
    unbounded_if_not_finite(e);
    return e;
  }

  LocalContext& p_;
  std::string label_;
  std::size_t n_, water_;
  Flash2wBinding fit_;
  FreeWaterKBinding kw_;
  FreeWaterEnthalpyBinding hw_;
  FreeWaterDensityBinding rw_;
  std::vector<double> state_;
  double dataset_ = 0.0;
};

// Vapour and two liquids: pFlash3_par fits the vapour-liquid K-values of both liquids, their
// enthalpies and densities and the vapour's; pLLE_par the liquid-liquid distribution
// coefficients. Both label the liquids by density and keep the labels on the same phases; if
// one of them exchanges its labels, this stage follows, so the host's liquid 1 stays the phase
// it was.
class LocalTwoLiquidStage final : public TwoLiquidProperties {
 public:
  LocalTwoLiquidStage(LocalContext& p, std::string label)
      : p_(p), label_(std::move(label)), n_(p.ids.size()), fit3_(p.module, n_, kLocalMode), fitLL_(p.module, n_, kLocalMode),
        module1_(p, 1), module2_(p, 2), kll_(p.module, n_, kLocalMode), state3_(kStateWords, 0.0),
        stateLL_(kStateWords, 0.0) {}
  // Labelled by key components (flash3_par and llekc_par): the fits' liquid 2 is the one richer
  // in them, whatever the densities.
  LocalTwoLiquidStage(LocalContext& p, std::string label, const std::vector<std::string>& keys)
      : p_(p), label_(std::move(label)), n_(p.ids.size()), fit3_(p.module, n_, keys, kLocalMode),
        fitLL_(p.module, n_, keys, kLocalMode), module1_(p, 1), module2_(p, 2), kll_(p.module, n_, kLocalMode),
        state3_(kStateWords, 0.0), stateLL_(kStateWords, 0.0), keyed_(true) {}

  void start(const StageState& s) override {
    std::fill(state3_.begin(), state3_.end(), 0.0);
    std::fill(stateLL_.begin(), stateLL_.end(), 0.0);
    const double n3 = flash3(s, kPrecall), nLL = liquid_liquid_fit(s, kPrecall);
    p_.datasets_live = true;
    require_dataset(n3, "pFlash3_par's", label_);
    require_dataset(nLL, "pLLE_par's", label_);
    flash3(s, kNormalCall);
    liquid_liquid_fit(s, kNormalCall);
  }

  bool refresh(const StageState& s) override {
    return solve_again(p_, refit(s));
  }
  bool prefit(const StageState& s) override {
    p_.tally().counters.predicted_fits += 2;
    return would_solve_again(p_, refit(s));
  }

  void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& out) override {
    liquid(1).equilibrium(T, P, x, y, out);
  }
  void liquid_enthalpy(double T, double, const Vec& x, Scalar& out) override { liquid(1).liquid_enthalpy(T, x, out); }
  void liquid2_enthalpy(double T, double, const Vec& x, Scalar& out) override { liquid(2).liquid_enthalpy(T, x, out); }
  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) override { module1_.vapour_enthalpy(T, P, y, out); }
  void liquid_molar_volume(double T, double, const Vec& x, Scalar& out) override {
    liquid(1).liquid_molar_volume(T, x, out);
  }
  void liquid2_molar_volume(double T, double, const Vec& x, Scalar& out) override {
    liquid(2).liquid_molar_volume(T, x, out);
  }
  void vapour_molar_volume(double T, double P, const Vec& y, Scalar& out) override {
    module1_.vapour_molar_volume(T, P, y, out);
  }

  // x_b = KLL x_a, a and b the host's liquids that are pLLE_par's liquids 1 and 2; for KLL >= 1
  // divided by KLL, so that each row is of the size of a mole fraction.
  void liquid_liquid(double T, double, const Vec& x1, const Vec& x2, const Vec&, LiquidLiquidRows& out) override {
    const auto n = idx(n_);
    out.r.resize(n);
    out.dT.resize(n);
    out.dP.setZero(n);
    out.dx1.setZero(n, n);
    out.dx2.setZero(n, n);
    out.dy.setZero(n, n);
    PackedCall& c = kll_.call;
    c.set(kll_.T, T);
    c.set(kll_.dataset, datasetLL_);
    const bool derivatives = p_.provider.needs_all();
    evaluate(kll_, p_.host_record, p_.sink, p_.tally().counters, derivatives);
    const Vec& xa = swapLL_ ? x2 : x1;
    const Vec& xb = swapLL_ ? x1 : x2;
    Mat& da = swapLL_ ? out.dx2 : out.dx1;
    Mat& db = swapLL_ ? out.dx1 : out.dx2;
    for (Eigen::Index i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const double K = c.get(kll_.K, k), dK = derivatives ? c.d(kll_.K, k, kll_.T) : 0.0;
      if (K < 1.0) {
        out.r[i] = xb[i] - K * xa[i];
        db(i, i) = 1.0;
        da(i, i) = -K;
        out.dT[i] = -xa[i] * dK;
      } else {
        out.r[i] = xb[i] / K - xa[i];
        db(i, i) = 1.0 / K;
        da(i, i) = -1.0;
        out.dT[i] = -xb[i] * dK / (K * K);
      }
    }
  }

  long label_flips() const override { return flips_; }

 private:
  struct Values {
    VapourLiquidValues one;  // the host's liquid 1 and the vapour
    Vec KLL;                 // of the host's liquid 2 over its liquid 1
    double h2 = 0, rho2 = 0;
    double cp2 = 0;  // of the models in use only
  };

  // The data-set phases of the host's liquid u.
  DatasetPhases& liquid(int u) { return (u == 1) != swap3_ ? module1_ : module2_; }

  // Both fits' normal calls at s, and how far the models in use were off there.
  Refit refit(const StageState& s) {
    const Values used = models_at(s);
    const double n3 = flash3(s, kNormalCall), nLL = liquid_liquid_fit(s, kNormalCall);
    return {model_error(used, fresh(), s.T_C), n3 < 0.0 || nLL < 0.0};
  }

  // Sets the host's two liquids into a parameter procedure's inputs in its labels, calls it, and
  // follows an exchange of its labels; returns the data-set number.
  template <class B>
  double fit(B& b, std::vector<double>& state, bool& swapped, const StageState& s, int64_t icall) {
    PackedCall& c = b.call;
    const Vec& a = swapped ? s.x2 : s.x;
    const Vec& o = swapped ? s.x : s.x2;
    c.set(b.T, s.T_C);
    c.set(b.P, s.P_bar);
    c.set(b.x1, a);
    c.set(b.x2, o);
    c.set(b.L1, swapped ? s.liquid2_fraction : s.liquid_fraction);
    c.set(b.L2, swapped ? s.liquid_fraction : s.liquid2_fraction);
    const double before = c.get(b.dataset);
    double number = call_parameters(b, state, icall, p_, label_, b.dataset);
    // The key-component procedures change the sign of the number they were given at each refit
    // beyond tolerance; as pFlash3_par's, negative says so.
    if (keyed_ && icall == kNormalCall) number = number * before < 0.0 ? -std::fabs(number) : std::fabs(number);
    // The procedure exchanged its labels when its liquid 1 came back as the other liquid.
    double to_same = 0.0, to_other = 0.0;
    for (std::size_t i = 0; i < n_; ++i) {
      const auto k = idx(i);
      to_same += std::fabs(c.get(b.x1, i) - a[k]);
      to_other += std::fabs(c.get(b.x1, i) - o[k]);
    }
    if (icall == kNormalCall && to_other < to_same) {
      swapped = !swapped;
      ++flips_;
    }
    return number;
  }

  double flash3(const StageState& s, int64_t icall) {
    Flash3Binding& b = fit3_;
    b.call.set(b.y, s.y);
    const double number = fit(b, state3_, swap3_, s, icall);
    module1_.dataset = module2_.dataset = std::fabs(number);
    return number;
  }

  double liquid_liquid_fit(const StageState& s, int64_t icall) {
    const double number = fit(fitLL_, stateLL_, swapLL_, s, icall);
    datasetLL_ = std::fabs(number);
    return number;
  }

  Values models_at(const StageState& s) {
    Values v;
    liquid(1).values_at(s.T_C, s.P_bar, s.x, s.y, v.one);
    Scalar h;
    liquid(2).liquid_enthalpy(s.T_C, s.x2, h);
    v.h2 = h.value;
    v.cp2 = h.dT;
    v.rho2 = liquid(2).liquid_density(s.T_C);
    kll_.call.set(kll_.T, s.T_C);
    kll_.call.set(kll_.dataset, datasetLL_);
    evaluate(kll_, p_.host_record, p_.sink, p_.tally().counters, false);
    v.KLL = host_kll([&](std::size_t i) { return kll_.call.get(kll_.K, i); });
    return v;
  }

  // Distribution coefficients of the host's liquid 2 over its liquid 1 from pLLE_par's.
  template <class F>
  Vec host_kll(F module_kll) const {
    Vec K(idx(n_));
    for (std::size_t i = 0; i < n_; ++i) {
      const double k = module_kll(i);
      K[idx(i)] = swapLL_ ? 1.0 / k : k;
    }
    return K;
  }

  Values fresh() const {
    const PackedCall& c = fit3_.call;
    const Flash3Binding& b = fit3_;
    Values v;
    v.one = written_back(c, swap3_ ? b.K2 : b.K1, swap3_ ? b.h2 : b.h1, b.hV, swap3_ ? b.rho2 : b.rho1, b.denV);
    v.h2 = c.get(swap3_ ? b.h1 : b.h2);
    v.rho2 = c.get(swap3_ ? b.rho1 : b.rho2);
    v.KLL = host_kll([&](std::size_t i) { return fitLL_.call.get(fitLL_.KLL, i); });
    return v;
  }

  static ModelError model_error(const Values& used, const Values& fresh, double T_C) {
    ModelError e;
    // The equations use liquid 1's K-values and the distribution coefficients; liquid 2's
    // K-values are in none.
    raise_vapour_liquid(e, used.one, fresh.one, T_C);
    for (Eigen::Index i = 0; i < fresh.KLL.size(); ++i) raise_relative(e, P::K_liquid_liquid, used.KLL[i], fresh.KLL[i]);
    raise_enthalpy(e, P::h_liquid2, used.h2, fresh.h2, used.cp2, T_C);
    raise_relative(e, P::rho_liquid2, used.rho2, fresh.rho2);
    unbounded_if_not_finite(e);
    return e;
  }

  LocalContext& p_;
  std::string label_;
  std::size_t n_;
  Flash3Binding fit3_;
  LiquidLiquidBinding fitLL_;
  DatasetPhases module1_, module2_;  // pFlash3_par's liquids 1 and 2 (and the vapour)
  LiquidLiquidKBinding kll_;
  std::vector<double> state3_, stateLL_;
  double datasetLL_ = 0.0;
  bool swap3_ = false, swapLL_ = false;  // the procedure's liquid 1 is the host's liquid 2
  long flips_ = 0;
  bool keyed_ = false;
};

}  // namespace

std::unique_ptr<FreeWaterProperties> local_free_water_stage(LocalContext& p, const std::string& label) {
  return std::make_unique<LocalFreeWaterStage>(p, label);
}

std::unique_ptr<TwoLiquidProperties> local_two_liquid_stage(LocalContext& p, const std::string& label) {
  return std::make_unique<LocalTwoLiquidStage>(p, label);
}

std::unique_ptr<TwoLiquidProperties> local_key_component_stage(LocalContext& p, const std::string& label,
                                                               const std::vector<std::string>& keys) {
  return std::make_unique<LocalTwoLiquidStage>(p, label, keys);
}

}  // namespace lpsim
