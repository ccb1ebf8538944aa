// Rigorous properties of stages with free water or two liquids, from the platform at every
// Newton iteration: the vapour and each liquid through the vapour-liquid stage of the rigorous
// provider (the module's SPYKXD rows, tp_phase_properties), free water through the platform's
// free-water K-value (TK_KValuesWater) and its free-water phase properties.
#include <cstring>
#include <string>
#include <vector>

#include "modulelink/water_bindings.h"
#include "properties/rigorous/rigorous_properties.h"
#include "thermoplatform/context.h"
#include "thermoplatform/status.h"
#include "thermoplatform/thermokernel.h"
#include "properties/rigorous/rigorous_stages.h"
#include "numerics/index.h"

namespace lpsim {

namespace {

// Relative step of the difference that gives the free-water K-value's pressure derivative (the
// platform gives its temperature derivative).
constexpr double kDifferenceStep = 1e-6;

class RigorousFreeWaterStage final : public FreeWaterProperties {
 public:
  RigorousFreeWaterStage(RigorousProvider& p, std::string label)
      : p_(p), label_(std::move(label)), vl_(p.two_phase_stage(label_)), fws_(p.module, p.n, "rigorous mode") {
    free_water(25.0, 1.0);  // refused at once by a context without water
    fw_.valid = false;
    water_ = platform_water_index(p_.host_record, label_);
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

  // The platform's K-value with its temperature derivative. It depends on y through water's
  // fugacity coefficient in the vapour alone (the free water's fugacity does not), as water's
  // vapour-liquid K-value does: d ln K / d y_j is that K-value's, from the platform's K-value
  // derivatives. By P a forward difference.
  // Its derivatives only where the Jacobian is formed (it enters no holdup).
  void free_water_k(double T, double P, const Vec& y, Scalar& out) override {
    if (!p_.needs_all()) {
      out.value = k_water_alone(T, P, y);
      out.dT = out.dP = 0.0;
      out.dz.setZero(y.size());
      return;
    }
    out.value = k_water(T, P, y, &out.dT);
    const double hP = kDifferenceStep * P;
    out.dP = (k_water(T, P + hP, y, nullptr) - out.value) / hP;
    const int64_t n = y.size(), ld = n, columns = 2 * n + 2, request = 4;
    K_.resize(static_cast<std::size_t>(n));
    D_.resize(static_cast<std::size_t>(ld * columns));
    int64_t status = TP_STATUS_OK;
    TK_KValuesWithDerivs(&T, &P, y.data(), &n, y.data(), &n, K_.data(), &n, &status, &p_.host_record, D_.data(), &ld,
                         &columns, &request);
    ++p_.tally().counters.evaluations;
    if (status == TP_STATUS_FAILED) throw PropertyError("the platform's K-values of " + label_ + " failed at T = " + std::to_string(T) + " C");
    const auto w = static_cast<int64_t>(water_);
    out.dz.resize(n);
    for (int64_t j = 0; j < n; ++j)
      out.dz[j] = out.value * D_[static_cast<std::size_t>((n + 2 + j) * ld + w)] / K_[static_cast<std::size_t>(w)];
  }

  void free_water_enthalpy(double T, double P, Scalar& out) override { out = free_water(T, P).h; }
  void free_water_molar_volume(double T, double P, Scalar& out) override { out = free_water(T, P).v; }

 private:
  double k_water(double T, double P, const Vec& y, double* dT) {
    const int64_t n = y.size();
    double K = 0.0, extra = 0.0;
    int64_t status = TP_STATUS_OK;
    TK_KValuesWater(&T, &P, y.data(), &n, y.data(), &n, &K, &extra, &status, &p_.host_record);
    ++p_.tally().counters.evaluations;
    if (status == TP_STATUS_FAILED)
      throw PropertyError("the platform's free-water K-value of " + label_ + " failed at T = " + std::to_string(T) +
                          " C, P = " + std::to_string(P) + " bar");
    if (dT) *dT = extra;
    return K;
  }

  // The free-water K-value alone from the module's value-only free-water stage relation
  // (SPYKXW), its water row at a liquid of pure water: r_w = y_w - K (K < 1) or y_w / K - 1.
  double k_water_alone(double T, double P, const Vec& y) {
    PackedCall& c = fws_.call;
    c.set(fws_.y, y);
    c.set(fws_.x, water_, 1.0);
    c.set(fws_.T, T);
    c.set(fws_.P, P);
    evaluate(fws_, p_.host_record, p_.sink, p_.tally().counters, false);
    const double yw = y[idx(water_)], r = c.get(fws_.r, water_);
    const double K = yw - r;
    return K < 1.0 ? K : yw / (r + 1.0);
  }

  struct Water {
    double T = 0.0, P = 0.0;
    bool valid = false;
    Scalar h, v;
  };

  const Water& free_water(double T, double P) {
    if (fw_.valid && fw_.T == T && fw_.P == P) return fw_;
    const Vec z = Vec::Ones(idx(p_.n));
    const TpPhaseProperties r =
        platform_phase_properties(p_.host_record, TP_PHASE_FREE_WATER, T, P, z, nullptr, "free-water", label_);
    ++p_.tally().counters.evaluations;
    fw_.h = {r.enthalpy, r.enthalpy_dT, r.enthalpy_dP, {}};
    fw_.v = {r.volume, r.volume_dT, r.volume_dP, {}};
    fw_.T = T;
    fw_.P = P;
    fw_.valid = true;
    return fw_;
  }

  RigorousProvider& p_;
  std::string label_;
  std::unique_ptr<StageProperties> vl_;
  FreeWaterStageBinding fws_;  // its liquid is pure water: x_w = 1, the rest 0
  Water fw_;
  std::size_t water_ = 0;
  std::vector<double> K_, D_;
};

// Each liquid with the vapour through a vapour-liquid stage of its own: liquid 1's rows are
// y = K(x1, y) x1, liquid 2's y = K(x2, y) x2, the platform's fugacities of each liquid at every
// iteration; together they state the liquids' split as the platform's liquid-split solver does
// (equal fugacities in both liquids and the vapour).
class RigorousTwoLiquidStage final : public TwoLiquidProperties {
 public:
  RigorousTwoLiquidStage(RigorousProvider& p, const std::string& label)
      : one_(p.two_phase_stage(label + " liquid 1")),
        two_(p.two_phase_stage(label + " liquid 2")) {}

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

std::unique_ptr<FreeWaterProperties> rigorous_free_water_stage(RigorousProvider& p, const std::string& label) {
  return std::make_unique<RigorousFreeWaterStage>(p, label);
}

std::unique_ptr<TwoLiquidProperties> rigorous_two_liquid_stage(RigorousProvider& p, const std::string& label) {
  return std::make_unique<RigorousTwoLiquidStage>(p, label);
}

std::size_t platform_water_index(int64_t host_record, const std::string& label) {
  char id[40];
  std::memset(id, ' ', sizeof id);
  std::memcpy(id, "WATER", 5);
  int64_t position = 0, status = TP_STATUS_OK;
  TK_ComponentIdToIndex(id, &host_record, &position, &status, sizeof id);
  if (status != TP_STATUS_OK || position < 1) throw PropertyError("no water among the components of " + label);
  return static_cast<std::size_t>(position - 1);
}

}  // namespace lpsim
