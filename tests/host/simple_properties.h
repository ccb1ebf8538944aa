// Test property providers for the host's units: Clausius-Clapeyron K-values, linear enthalpies,
// ideal-gas vapour; and a "local" variant that freezes its K-values at the last refresh point,
// so the refresh and re-solve machinery runs without the module.
#pragma once

#include <cmath>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "case/case_file.h"
#include "properties/properties.h"

namespace lpsim::test {

constexpr double kR_bar_m3 = 0.0831446;  // bar m3 / (kmol K)

class SimpleStage : public StageProperties {
 public:
  // ln Psat_i [bar] = A_i - B_i / T_K
  explicit SimpleStage(const PropertyProvider& p) : A(3), B(3), lambda(3), provider_(p) {
    const double Tref = 313.15, psat[] = {50.0, 10.0, 2.0}, b[] = {1500.0, 2500.0, 3500.0};
    for (int i = 0; i < 3; ++i) {
      B[i] = b[i];
      A[i] = std::log(psat[i]) + B[i] / Tref;
      lambda[i] = 8.314e-6 * B[i];  // GJ/kmol
    }
  }
  void start(const StageState&) override {}
  bool refresh(const StageState&) override { return false; }

  virtual double K(int i, double T, double P) const { return std::exp(A[i] - B[i] / (T + 273.15)) / P; }
  virtual double dKdT(int i, double T, double P) const {
    return K(i, T, P) * B[i] / ((T + 273.15) * (T + 273.15));
  }

  void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& o) override {
    const auto n = x.size();
    o.r.resize(n);
    o.dT.resize(n);
    o.dP.resize(n);
    o.dx.setZero(n, n);
    o.dy.setZero(n, n);
    for (int i = 0; i < n; ++i) {
      const double k = K(i, T, P);
      o.r[i] = y[i] - k * x[i];
      o.dy(i, i) = 1.0;
      o.dx(i, i) = -k;
      o.dT[i] = -dKdT(i, T, P) * x[i];
      o.dP[i] = k / P * x[i];
    }
    ++counters().evaluations;
  }
  void liquid_enthalpy(double T, double, const Vec& x, Scalar& o) override {
    // Component heat capacities 1.2, 1.5, 1.8e-4 GJ/(kmol K) from 25 C.
    const double S = x.sum();
    double h = 0.0, cp = 0.0;
    for (int i = 0; i < x.size(); ++i) {
      h += x[i] * cpL(i) * (T - 25.0);
      cp += x[i] * cpL(i);
    }
    o.value = h / S;
    o.dT = cp / S;
    o.dP = 0.0;
    o.dz.resize(x.size());
    for (int i = 0; i < x.size(); ++i) o.dz[i] = (cpL(i) * (T - 25.0) - o.value) / S;
  }
  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& o) override {
    (void)P;
    const double cp = 1.0e-4, S = y.sum();
    double h = 0.0;
    for (int i = 0; i < y.size(); ++i) h += y[i] * (lambda[i] + cp * (T - 25.0));
    o.value = h / S;
    o.dT = cp;
    o.dP = 0.0;
    o.dz.resize(y.size());
    for (int i = 0; i < y.size(); ++i) o.dz[i] = (lambda[i] + cp * (T - 25.0) - o.value) / S;
  }
  void liquid_molar_volume(double T, double, const Vec& x, Scalar& o) override {
    // Component volumes 0.08, 0.1, 0.12 m3/kmol, growing slightly with T.
    const double S = x.sum();
    double v = 0.0;
    for (int i = 0; i < x.size(); ++i) v += x[i] * vi(i, T);
    o.value = v / S;
    o.dT = 0.0;
    for (int i = 0; i < x.size(); ++i) o.dT += x[i] * 1e-4 / S;
    o.dP = 0.0;
    o.dz.resize(x.size());
    for (int i = 0; i < x.size(); ++i) o.dz[i] = (vi(i, T) - o.value) / S;
  }
  void vapour_molar_volume(double T, double P, const Vec& y, Scalar& o) override {
    o.value = kR_bar_m3 * (T + 273.15) / P;
    o.dT = kR_bar_m3 / P;
    o.dP = -o.value / P;
    o.dz = Vec::Zero(y.size());
  }

  Vec A, B, lambda;

 protected:
  PropertyCounters& counters() const { return provider_.tally().counters; }
  const PropertyProvider& provider_;

 private:
  static double cpL(int i) { return 1.2e-4 + 0.3e-4 * i; }
  static double vi(int i, double T) { return 0.08 + 0.02 * i + 1e-4 * (T - 40.0); }
};

// K-values of a local model fitted at the last refresh state: ln K linear in T with the slope
// there, K proportional to 1/P. A refresh is "beyond tolerance" when the temperature moved more
// than tol_K since.
class FrozenKStage final : public SimpleStage {
 public:
  FrozenKStage(const PropertyProvider& p, double tol_K) : SimpleStage(p), tol_K_(tol_K) {}
  void start(const StageState& s) override { freeze(s); }
  bool refresh(const StageState& s) override {
    ++counters().parameter_calls;
    const bool moved = std::fabs(s.T_C - T0_) > tol_K_;
    freeze(s);
    if (moved) ++counters().refreshes;
    return moved;
  }
  bool prefit(const StageState& s) override {
    ++counters().parameter_calls;
    ++counters().predicted_fits;
    const bool moved = std::fabs(s.T_C - T0_) > tol_K_;
    freeze(s);
    return moved;
  }
  double K(int i, double T, double P) const override {
    return SimpleStage::K(i, T0_, P0_) * std::exp(slope(i) * (T - T0_)) * P0_ / P;
  }
  double dKdT(int i, double T, double P) const override { return K(i, T, P) * slope(i); }

 private:
  double slope(int i) const { return B[i] / ((T0_ + 273.15) * (T0_ + 273.15)); }
  void freeze(const StageState& s) {
    T0_ = s.T_C;
    P0_ = s.P_bar;
  }
  double tol_K_, T0_ = 0.0, P0_ = 1.0;
};

// Free water beside the simple stage: water's K between free water and vapour from a
// Clausius-Clapeyron vapour pressure over P, a linear enthalpy and a constant molar volume.
class SimpleFreeWaterStage final : public FreeWaterProperties {
 public:
  explicit SimpleFreeWaterStage(const PropertyProvider& p) : base_(p) {}
  void start(const StageState&) override {}
  bool refresh(const StageState&) override { return false; }
  void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& o) override {
    base_.equilibrium(T, P, x, y, o);
  }
  void liquid_enthalpy(double T, double P, const Vec& x, Scalar& o) override { base_.liquid_enthalpy(T, P, x, o); }
  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& o) override { base_.vapour_enthalpy(T, P, y, o); }
  void liquid_molar_volume(double T, double P, const Vec& x, Scalar& o) override {
    base_.liquid_molar_volume(T, P, x, o);
  }
  void vapour_molar_volume(double T, double P, const Vec& y, Scalar& o) override {
    base_.vapour_molar_volume(T, P, y, o);
  }
  void free_water_k(double T, double P, const Vec& y, Scalar& o) override {
    const double TK = T + 273.15, B = 5000.0, psat = 0.074 * std::exp(B / 313.15 - B / TK);
    o.value = psat / P;
    o.dT = o.value * B / (TK * TK);
    o.dP = -o.value / P;
    o.dz = Vec::Zero(y.size());
  }
  void free_water_enthalpy(double T, double, Scalar& o) override {
    o.value = 0.75e-4 * (T - 25.0);
    o.dT = 0.75e-4;
    o.dP = 0.0;
    o.dz.resize(0);
  }
  void free_water_molar_volume(double T, double, Scalar& o) override {
    o.value = 0.018 + 1e-5 * (T - 25.0);
    o.dT = 1e-5;
    o.dP = 0.0;
    o.dz.resize(0);
  }

 private:
  SimpleStage base_;
};

// A second liquid beside the simple stage: the simple liquid's enthalpy and volume, and
// x2_i = KLL_i x1_i with constant distribution coefficients.
class SimpleTwoLiquidStage final : public TwoLiquidProperties {
 public:
  explicit SimpleTwoLiquidStage(const PropertyProvider& p) : base_(p) {}
  void start(const StageState&) override {}
  bool refresh(const StageState&) override { return false; }
  void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& o) override {
    base_.equilibrium(T, P, x, y, o);
  }
  void liquid_enthalpy(double T, double P, const Vec& x, Scalar& o) override { base_.liquid_enthalpy(T, P, x, o); }
  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& o) override { base_.vapour_enthalpy(T, P, y, o); }
  void liquid_molar_volume(double T, double P, const Vec& x, Scalar& o) override {
    base_.liquid_molar_volume(T, P, x, o);
  }
  void vapour_molar_volume(double T, double P, const Vec& y, Scalar& o) override {
    base_.vapour_molar_volume(T, P, y, o);
  }
  void liquid2_enthalpy(double T, double P, const Vec& x2, Scalar& o) override { base_.liquid_enthalpy(T, P, x2, o); }
  void liquid2_molar_volume(double T, double P, const Vec& x2, Scalar& o) override {
    base_.liquid_molar_volume(T, P, x2, o);
  }
  void liquid_liquid(double, double, const Vec& x1, const Vec& x2, const Vec& y, LiquidLiquidRows& o) override {
    const auto n = x1.size();
    o.r.resize(n);
    o.dT = Vec::Zero(n);
    o.dP = Vec::Zero(n);
    o.dx1.setZero(n, n);
    o.dx2.setZero(n, n);
    o.dy.setZero(n, y.size());
    for (Eigen::Index i = 0; i < n; ++i) {
      const double K = 0.2 * std::pow(5.0, static_cast<double>(i));
      o.r[i] = x2[i] - K * x1[i];
      o.dx2(i, i) = 1.0;
      o.dx1(i, i) = -K;
    }
  }

 private:
  SimpleStage base_;
};

// A column tray of the simple stage: y = (1 - E) yin + E (1 + s) K x.
class SimpleTray final : public TrayProperties {
 public:
  explicit SimpleTray(const PropertyProvider& p) : base_(p) {}
  void start(const StageState&) override {}
  bool refresh(const StageState&) override { return false; }
  void begin_solve() override {}
  void murphree(double T, double P, const Vec& x, const Vec& y, const Vec& yin, double E, double s,
                MurphreeRows& o) override {
    const auto n = x.size();
    o.r.resize(n);
    o.dT.resize(n);
    o.dP.resize(n);
    o.ds.resize(n);
    o.dy.setZero(n, n);
    o.dx.setZero(n, n);
    o.dyin.setZero(n, n);
    for (Eigen::Index i = 0; i < n; ++i) {
      const int c = static_cast<int>(i);
      const double K = base_.K(c, T, P), g = E * (1.0 + s);
      o.r[i] = y[i] - (1.0 - E) * yin[i] - g * K * x[i];
      o.dy(i, i) = 1.0;
      o.dyin(i, i) = -(1.0 - E);
      o.dx(i, i) = -g * K;
      o.ds[i] = -E * K * x[i];
      o.dT[i] = -g * base_.dKdT(c, T, P) * x[i];
      o.dP[i] = g * K / P * x[i];
    }
  }
  void liquid_enthalpy(double T, double P, const Vec& x, Scalar& o) override { base_.liquid_enthalpy(T, P, x, o); }
  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& o) override { base_.vapour_enthalpy(T, P, y, o); }
  void liquid_molar_volume(double T, double P, const Vec& x, Scalar& o) override {
    base_.liquid_molar_volume(T, P, x, o);
  }

 private:
  SimpleStage base_;
};

// The simple stage's liquid or vapour alone.
class SimpleSinglePhase final : public SinglePhaseProperties {
 public:
  SimpleSinglePhase(const PropertyProvider& p, bool vapour) : base_(p), vapour_(vapour) {}
  void start(double, double, const Vec&) override {}
  bool refresh(double, double, const Vec&) override { return false; }
  void enthalpy(double T, double P, const Vec& z, Scalar& o) override {
    if (vapour_)
      base_.vapour_enthalpy(T, P, z, o);
    else
      base_.liquid_enthalpy(T, P, z, o);
  }

 private:
  SimpleStage base_;
  bool vapour_;
};

// r = 1 - a b, without history.
class SimplePhaseFraction final : public PhaseFractionRelation {
 public:
  void evaluate(double a, double b, double& r, double& dr_da, double& dr_db) override {
    r = 1.0 - a * b;
    dr_da = -b;
    dr_db = -a;
  }
};

// Hands out the simple stages of every kind, or FrozenKStage ones for the two-phase stages that
// the frozen list names (a refresh tolerance in K each).
class SimpleProvider final : public PropertyProvider {
 public:
  SimpleProvider() = default;
  SimpleProvider(std::string frozen_stage, double tol_K) : frozen_(std::move(frozen_stage)), tol_K_(tol_K) {}
  const char* name() const override { return frozen_.empty() ? "simple" : "frozen"; }
  std::unique_ptr<StageProperties> two_phase_stage(const std::string& label) override {
    if (label == frozen_) return std::make_unique<FrozenKStage>(*this, tol_K_);
    return std::make_unique<SimpleStage>(*this);
  }
  std::unique_ptr<FreeWaterProperties> free_water_stage(const std::string&) override {
    return std::make_unique<SimpleFreeWaterStage>(*this);
  }
  std::unique_ptr<TwoLiquidProperties> two_liquid_stage(const std::string&) override {
    return std::make_unique<SimpleTwoLiquidStage>(*this);
  }
  // Simple liquids keep the labels they are given, so key components change nothing.
  std::unique_ptr<TwoLiquidProperties> key_component_stage(const std::string& label,
                                                           const std::vector<std::string>&) override {
    return two_liquid_stage(label);
  }
  std::unique_ptr<TrayProperties> tray(const std::string&) override { return std::make_unique<SimpleTray>(*this); }
  std::unique_ptr<SinglePhaseProperties> single_phase(bool vapour, const std::string&) override {
    return std::make_unique<SimpleSinglePhase>(*this, vapour);
  }
  std::unique_ptr<PhaseFractionRelation> phase_fraction_relation(const std::string&) override {
    return std::make_unique<SimplePhaseFraction>();
  }
  // Feeds are liquid here, at the simple liquid enthalpy.
  FlashResult flash(double T_C, double P_bar, const Vec& z, PhaseSet, const std::string&) override {
    SimpleStage s(*this);
    Scalar h;
    s.liquid_enthalpy(T_C, P_bar, z, h);
    FlashResult f;
    f.enthalpy = h.value;
    f.x = z;
    f.y = Vec::Zero(z.size());
    f.x2 = Vec::Zero(z.size());
    return f;
  }

 private:
  std::string frozen_;
  double tol_K_ = 0.0;
};

// A three-component case for these methods; overrides are merged into the JSON first (units[0]
// is the feed, units[1] the drum).
inline nlohmann::json simple_case_json() {
  return nlohmann::json::parse(R"({
    "name": "test drum",
    "components": ["A", "B", "C"],
    "units": [
      {"type": "feed", "id": "feed", "flow_kmol_per_h": 100.0, "T_C": 40.0, "P_bar": 20.0,
       "composition": {"A": 0.3, "B": 0.3, "C": 0.4},
       "composition_step": {"time_s": 50.0, "composition": {"A": 0.25, "B": 0.35, "C": 0.4}}},
      {"type": "flash_drum", "id": "drum", "inlet": "feed",
       "volume_m3": 5.0, "liquid_outflow_per_s": 0.001, "vapour_valve_kmol_per_s_bar": 0.002, "outlet_pressure_bar": 5.0,
       "heat_duty": {"initial_kW": 150.0, "ramp": {"start_s": 100.0, "end_s": 200.0, "final_kW": 250.0}},
       "initial_guess": {"T_C": 40.0, "P_bar": 10.0, "vapour_fraction": 0.05,
                         "liquid": {"A": 0.1, "B": 0.3, "C": 0.6}, "vapour": {"A": 0.6, "B": 0.3, "C": 0.1}}}
    ],
    "solver": {"integrator": "implicit-euler", "step_s": 5.0, "end_s": 300.0},
    "agreement": {"T_C": 0.5, "P_bar": 0.05, "vapour_fraction": 0.01, "mole_fraction": 0.01}
  })");
}

// The case with a patch merged into the top level, then into the feed and into the drum.
inline nlohmann::json patched(const nlohmann::json& top, const nlohmann::json& feed = nlohmann::json::object(),
                              const nlohmann::json& drum = nlohmann::json::object()) {
  nlohmann::json j = simple_case_json();
  j.merge_patch(top);
  j["units"][0].merge_patch(feed);
  j["units"][1].merge_patch(drum);
  return j;
}

inline Case simple_case(const nlohmann::json& top = nlohmann::json::object(),
                        const nlohmann::json& feed = nlohmann::json::object(),
                        const nlohmann::json& drum = nlohmann::json::object()) {
  return parse_case(patched(top, feed, drum), "test", nullptr);
}

// The case's flowsheet with the provider's properties.
inline std::unique_ptr<Flowsheet> flowsheet_of(const Case& c, PropertyProvider& p) {
  auto f = std::make_unique<Flowsheet>();
  build_flowsheet(c, p, *f);
  return f;
}

}  // namespace lpsim::test
