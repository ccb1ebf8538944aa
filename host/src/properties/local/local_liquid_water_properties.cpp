// Local models of a hydrocarbon liquid over free water: pLWE_par fits water's distribution
// between them, the liquid's enthalpy and volume and the free water's into one data set;
// pKlwValues and the liquid's and free water's evaluation procedures read it.
#include <algorithm>
#include <cmath>

#include "modulelink/machine_bindings.h"
#include "modulelink/water_bindings.h"
#include "properties/local/dataset_phases.h"
#include "properties/local/local_stages.h"
#include "numerics/index.h"

namespace lpsim {

namespace {

constexpr std::size_t kStateWords = 8;

// The values of the models in use at one state, to compare with a refit's there.
struct LiquidWaterValues {
  double K = 0.0, h_liquid = 0.0, h_water = 0.0, v_liquid = 0.0, v_water = 0.0, cp_liquid = 0.0, cp_water = 0.0;
};

class LocalLiquidWater final : public LiquidWaterProperties {
 public:
  LocalLiquidWater(LocalContext& p, std::string label)
      : p_(p), label_(std::move(label)), par_(p.module, p.ids.size(), kLocalMode), kw_(p.module, kLocalMode),
        hw_(p.module, kLocalMode), rw_(p.module, kLocalMode), phases_(p, 1), state_(kStateWords, 0.0),
        water_(static_cast<std::size_t>(std::find(p.ids.begin(), p.ids.end(), "WATER") - p.ids.begin())) {
    if (water_ == p.ids.size()) throw PropertyError("no water among the components of " + label_);
  }

  void start(double T, double P, const Vec& x, double L, double W) override {
    std::fill(state_.begin(), state_.end(), 0.0);
    const double number = parameters(T, P, x, L, W, kPrecall);
    p_.datasets_live = true;
    require_dataset(number, "pLWE_par's", label_);
    parameters(T, P, x, L, W, kNormalCall);  // the first call's work at the same state
  }

  bool refresh(double T, double P, const Vec& x, double L, double W) override {
    const LiquidWaterValues used = values(T, P, x);
    const bool moved = parameters(T, P, x, L, W, kNormalCall) < 0.0;
    const LiquidWaterValues fresh = values(T, P, x);
    Refit r{{}, moved};
    using MP = ModelProperty;
    raise_relative(r.error, MP::K_free_water, used.K, fresh.K);
    raise_enthalpy(r.error, MP::h_liquid, used.h_liquid, fresh.h_liquid, used.cp_liquid, T);
    raise_enthalpy(r.error, MP::h_free_water, used.h_water, fresh.h_water, used.cp_water, T);
    raise_relative(r.error, MP::rho_liquid, used.v_liquid, fresh.v_liquid);
    raise_relative(r.error, MP::rho_free_water, used.v_water, fresh.v_water);
    unbounded_if_not_finite(r.error);
    return solve_again(p_, r);
  }

  void water_distribution(double T, double, const Vec& x, Scalar& out) override {
    const Timed t(p_.tally().counters.module_s);
    evaluate_of_T(p_, kw_, kw_.T, kw_.dataset, kw_.K, T, dataset_, out, p_.provider.needs_all());
    out.dz.setZero(x.size());
  }
  void liquid_enthalpy(double T, double, const Vec& x, Scalar& out) override {
    const Timed t(p_.tally().counters.module_s);
    phases_.liquid_enthalpy(T, x, out);
  }
  void liquid_molar_volume(double T, double, const Vec& x, Scalar& out) override {
    const Timed t(p_.tally().counters.module_s);
    phases_.liquid_molar_volume(T, x, out);
  }
  void free_water_enthalpy(double T, double, Scalar& out) override {
    const Timed t(p_.tally().counters.module_s);
    evaluate_of_T(p_, hw_, hw_.T, hw_.dataset, hw_.h, T, dataset_, out, p_.provider.needs_enthalpies());
  }
  void free_water_molar_volume(double T, double, Scalar& out) override {
    const Timed t(p_.tally().counters.module_s);
    Scalar rho;
    evaluate_of_T(p_, rw_, rw_.T, rw_.dataset, rw_.rho, T, dataset_, rho, p_.provider.needs_all());
    free_water_volume_of(rho, out);
  }

 private:
  double parameters(double T, double P, const Vec& x, double L, double W, int64_t icall) {
    const Timed t(p_.tally().counters.module_s);
    phases_.forget_answers();
    PackedCall& c = par_.call;
    c.set(par_.T, T);
    c.set(par_.P, P);
    // Fitted at the liquid with a trace of water (see kWaterTrace): at as much water as free
    // water beside it allows the liquid would split, and x_water K = 1 would then hold at
    // whatever water it held, so refits would never move it.
    fit_x_ = x;
    fit_x_[idx(water_)] = kWaterTrace * x.sum();
    c.set(par_.x, fit_x_);
    c.set(par_.L, L);
    c.set(par_.W, W);
    const double number = call_parameters(par_, state_, icall, p_, label_, par_.dataset);
    dataset_ = phases_.dataset = std::fabs(number);
    return number;
  }

  LiquidWaterValues values(double T, double P, const Vec& x) {
    Scalar s;
    LiquidWaterValues v;
    water_distribution(T, P, x, s);
    v.K = s.value;
    liquid_enthalpy(T, P, x, s);
    v.h_liquid = s.value;
    v.cp_liquid = s.dT;
    free_water_enthalpy(T, P, s);
    v.h_water = s.value;
    v.cp_water = s.dT;
    liquid_molar_volume(T, P, x, s);
    v.v_liquid = s.value;
    free_water_molar_volume(T, P, s);
    v.v_water = s.value;
    return v;
  }

  LocalContext& p_;
  std::string label_;
  LiquidWaterParBinding par_;
  LiquidWaterKBinding kw_;
  FreeWaterEnthalpyBinding hw_;
  FreeWaterDensityBinding rw_;
  DatasetPhases phases_;  // the liquid's evaluations of the data set
  std::vector<double> state_;
  std::size_t water_;
  Vec fit_x_;
  double dataset_ = 0.0;
};

}  // namespace

std::unique_ptr<LiquidWaterProperties> local_liquid_water_stage(LocalContext& c, const std::string& label) {
  return std::make_unique<LocalLiquidWater>(c, label);
}

}  // namespace lpsim
