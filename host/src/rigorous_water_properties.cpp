// Rigorous properties of stages with free water or two liquids, from the platform at every
// Newton iteration: the vapour and each liquid through the vapour-liquid stage of the rigorous
// provider (the module's SPYKXD rows, tp_phase_properties), free water through the platform's
// free-water K-value (TK_KValuesWater) and its free-water phase properties.
#include <string>

#include "rigorous_properties.h"
#include "thermoplatform/context.h"
#include "thermoplatform/thermokernel.h"
#include "water_properties.h"

namespace lpsim {

namespace {

// Relative step of the differences that give the free-water K-value's pressure and
// composition derivatives (the platform gives its temperature derivative).
constexpr double kDifferenceStep = 1e-6;

class RigorousFreeWaterStage final : public FreeWaterProperties {
 public:
  RigorousFreeWaterStage(RigorousProvider& p, std::string label)
      : p_(p), label_(std::move(label)), vl_(p.stage(PhaseSet::vapour_liquid, label_)) {
    free_water(25.0, 1.0);  // refused at once by a context without water
    water_.valid = false;
  }

  void start(const StageState& s) override { vl_->start(s); }
  bool refresh(const StageState& s) override { return vl_->refresh(s); }
  void begin_solve() override { vl_->begin_solve(); }
  void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& out) override {
    vl_->equilibrium(T, P, x, y, out);
  }
  void liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) override { vl_->liquid_enthalpy(T, P, x, out); }
  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) override { vl_->vapour_enthalpy(T, P, y, out); }
  void liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) override {
    vl_->liquid_molar_volume(T, P, x, out);
  }
  void vapour_molar_volume(double T, double P, const Vec& y, Scalar& out) override {
    vl_->vapour_molar_volume(T, P, y, out);
  }

  // The platform's K-value with its temperature derivative; by P and by each y_j a forward
  // difference (it depends on y through water's fugacity coefficient in the vapour).
  void free_water_k(double T, double P, const Vec& y, Scalar& out) override {
    out.value = k_water(T, P, y, &out.dT);
    const double hP = kDifferenceStep * P;
    out.dP = (k_water(T, P + hP, y, nullptr) - out.value) / hP;
    out.dz.resize(y.size());
    Vec yj = y;
    for (Eigen::Index j = 0; j < y.size(); ++j) {
      const double h = kDifferenceStep * std::max(y.sum(), 1e-3);
      yj[j] = y[j] + h;
      out.dz[j] = (k_water(T, P, yj, nullptr) - out.value) / h;
      yj[j] = y[j];
    }
  }

  void free_water_enthalpy(double T, double P, Scalar& out) override { out = free_water(T, P).h; }
  void free_water_molar_volume(double T, double P, Scalar& out) override { out = free_water(T, P).v; }

 private:
  double k_water(double T, double P, const Vec& y, double* dT) {
    const int64_t n = y.size();
    double K = 0.0, extra = 0.0;
    int64_t status = 1;
    TK_KValuesWater(&T, &P, y.data(), &n, y.data(), &n, &K, &extra, &status, &p_.host_record);
    ++p_.counters.evaluations;
    if (status == 4)
      throw PropertyError("the platform's free-water K-value of " + label_ + " failed at T = " + std::to_string(T) +
                          " C, P = " + std::to_string(P) + " bar");
    if (dT) *dT = extra;
    return K;
  }

  struct Water {
    double T = 0.0, P = 0.0;
    bool valid = false;
    Scalar h, v;
  };

  const Water& free_water(double T, double P) {
    if (water_.valid && water_.T == T && water_.P == P) return water_;
    const Vec z = Vec::Ones(static_cast<Eigen::Index>(p_.n));
    TpPhaseProperties r{};
    char message[256] = "";
    if (tp_phase_properties(p_.host_record, TP_PHASE_FREE_WATER, T, P, z.data(), z.size(), &r, nullptr, message,
                            sizeof message) != TP_OK)
      throw PropertyError("the platform's free-water properties of " + label_ + " failed at T = " + std::to_string(T) +
                          " C, P = " + std::to_string(P) + " bar: " + message);
    ++p_.counters.evaluations;
    water_.h = {r.enthalpy, r.enthalpy_dT, r.enthalpy_dP, {}};
    water_.v = {r.volume, r.volume_dT, r.volume_dP, {}};
    water_.T = T;
    water_.P = P;
    water_.valid = true;
    return water_;
  }

  RigorousProvider& p_;
  std::string label_;
  std::unique_ptr<StageProperties> vl_;
  Water water_;
};

// Each liquid with the vapour through a vapour-liquid stage of its own: liquid 1's rows are
// y = K(x1, y) x1, liquid 2's y = K(x2, y) x2, the platform's fugacities of each liquid at every
// iteration; together they state the liquids' split as the platform's liquid-split solver does
// (equal fugacities in both liquids and the vapour).
class RigorousTwoLiquidStage final : public TwoLiquidProperties {
 public:
  RigorousTwoLiquidStage(RigorousProvider& p, const std::string& label)
      : one_(p.stage(PhaseSet::vapour_liquid, label + " liquid 1")),
        two_(p.stage(PhaseSet::vapour_liquid, label + " liquid 2")) {}

  void start(const StageState& s) override { one_->start(s); }
  bool refresh(const StageState& s) override { return one_->refresh(s); }
  void begin_solve() override {
    one_->begin_solve();
    two_->begin_solve();
  }
  void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& out) override {
    one_->equilibrium(T, P, x, y, out);
  }
  void liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) override { one_->liquid_enthalpy(T, P, x, out); }
  void liquid2_enthalpy(double T, double P, const Vec& x, Scalar& out) override { two_->liquid_enthalpy(T, P, x, out); }
  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) override { one_->vapour_enthalpy(T, P, y, out); }
  void liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) override {
    one_->liquid_molar_volume(T, P, x, out);
  }
  void liquid2_molar_volume(double T, double P, const Vec& x, Scalar& out) override {
    two_->liquid_molar_volume(T, P, x, out);
  }
  void vapour_molar_volume(double T, double P, const Vec& y, Scalar& out) override {
    one_->vapour_molar_volume(T, P, y, out);
  }

  void liquid_liquid(double T, double P, const Vec& x1, const Vec& x2, const Vec& y, LiquidLiquidRows& out) override {
    two_->equilibrium(T, P, x2, y, rows_);
    out.r = rows_.r;
    out.dT = rows_.dT;
    out.dP = rows_.dP;
    out.dx2 = rows_.dx;
    out.dy = rows_.dy;
    out.dx1.setZero(x1.size(), x1.size());
  }

 private:
  std::unique_ptr<StageProperties> one_, two_;
  EquilibriumRows rows_;
};

}  // namespace

std::unique_ptr<StageProperties> rigorous_free_water_stage(RigorousProvider& p, const std::string& label) {
  return std::make_unique<RigorousFreeWaterStage>(p, label);
}

std::unique_ptr<StageProperties> rigorous_two_liquid_stage(RigorousProvider& p, const std::string& label) {
  return std::make_unique<RigorousTwoLiquidStage>(p, label);
}

}  // namespace lpsim
