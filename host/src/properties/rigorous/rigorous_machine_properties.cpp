// Rigorous properties of one phase of a machine, of a hydrocarbon liquid over free water and of
// two liquids without a vapour, from the platform at every call: the phase's enthalpy, entropy and volume from its phase
// properties (free water by its free-water method), water's distribution between the liquid and
// free water from its K-value in the liquid over the free water's (TK_KValuesWithDerivs,
// TK_KValuesWater).
#include <string>
#include <vector>

#include "properties/rigorous/rigorous_properties.h"
#include "properties/rigorous/rigorous_stages.h"
#include "thermoplatform/context.h"
#include "thermoplatform/status.h"
#include "thermoplatform/thermokernel.h"
#include "numerics/index.h"

namespace lpsim {

namespace {

// Relative step of the difference that gives the distribution coefficient's pressure derivative.
constexpr double kDifferenceStep = 1e-6;

// The platform's properties of one phase, all three with their derivatives, kept for the last
// state asked.
class PlatformPhase {
 public:
  PlatformPhase(RigorousProvider& p, MachinePhase phase, std::string label)
      : p_(p), phase_(phase), label_(std::move(label)), dz_(3 * p.n) {}

  struct Values {
    Scalar h, s, v;
  };

  const Values& at(double T, double P, const Vec& z) {
    const bool water = phase_ == MachinePhase::water;
    // The composition derivatives where the evaluation under way reads them.
    const bool by_z = !water && p_.needs_all();
    if (valid_ && T_ == T && P_ == P && z_ == z && (with_dz_ || !by_z)) return values_;
    const auto n = idx(p_.n);
    const int64_t code = water ? TP_PHASE_FREE_WATER : phase_ == MachinePhase::vapour ? TP_PHASE_VAPOUR : TP_PHASE_LIQUID;
    if (water && ones_.size() != n) ones_ = Vec::Ones(n);
    // Free water is pure water whatever the composition; the platform still checks one.
    const TpPhaseProperties r = platform_phase_properties(p_.host_record, code, T, P, water ? ones_ : z,
                                                          by_z ? dz_.data() : nullptr, machine_phase_name(phase_), label_);
    ++p_.tally().counters.evaluations;
    values_.h = {r.enthalpy, r.enthalpy_dT, r.enthalpy_dP, {}};
    values_.s = {r.entropy, r.entropy_dT, r.entropy_dP, {}};
    values_.v = {r.volume, r.volume_dT, r.volume_dP, {}};
    with_dz_ = by_z;
    if (!by_z) {
      for (Scalar* a : {&values_.h, &values_.s, &values_.v}) a->dz.setZero(n);
    } else {
      values_.h.dz = Eigen::Map<const Vec>(dz_.data(), n);
      values_.s.dz = Eigen::Map<const Vec>(dz_.data() + n, n);
      values_.v.dz = Eigen::Map<const Vec>(dz_.data() + 2 * n, n);
    }
    T_ = T;
    P_ = P;
    z_ = z;
    valid_ = true;
    return values_;
  }

 private:
  RigorousProvider& p_;
  MachinePhase phase_;
  std::string label_;
  std::vector<double> dz_;
  Vec ones_, z_;
  bool valid_ = false, with_dz_ = false;
  double T_ = 0.0, P_ = 0.0;
  Values values_;
};

class RigorousPhaseState final : public PhaseStateProperties {
 public:
  RigorousPhaseState(RigorousProvider& p, MachinePhase phase, std::string label) : phase_(p, phase, std::move(label)) {}
  void start(double, double, const Vec&) override {}
  bool refresh(double, double, const Vec&) override { return false; }
  void enthalpy(double T, double P, const Vec& z, Scalar& out) override { out = phase_.at(T, P, z).h; }
  void entropy(double T, double P, const Vec& z, Scalar& out) override { out = phase_.at(T, P, z).s; }
  void molar_volume(double T, double P, const Vec& z, Scalar& out) override { out = phase_.at(T, P, z).v; }

 private:
  PlatformPhase phase_;
};

// Water's distribution coefficient K = K_water(liquid) / K_free_water, both over the same vapour,
// whose fugacity coefficient cancels: K is phi_water(liquid) P / f(free water), and x_water K = 1
// where the liquid holds as much water as free water beside it allows. The liquid's coefficient
// is the platform's three-phase one (the module's stage procedure with the phase option
// "Vapor-Liquid-Liquid", as the local fit takes it), at the liquid with a trace of water: a
// liquid holding that much water or more would split there, and the split liquid's coefficient
// says nothing of what it dissolves.
class RigorousLiquidWater final : public LiquidWaterProperties {
 public:
  RigorousLiquidWater(RigorousProvider& p, std::string label)
      : p_(p), label_(std::move(label)), liquid_(p, MachinePhase::liquid, label_),
        water_(p, MachinePhase::water, label_), st_(p.module, p.n, "rigorous mode") {
    st_.call.set_text(st_.option, "Vapor-Liquid-Liquid");
    w_ = platform_water_index(p_.host_record, label_);
  }

  void start(double, double, const Vec&, double, double) override {}
  bool refresh(double, double, const Vec&, double, double) override { return false; }

  void water_distribution(double T, double P, const Vec& x, Scalar& out) override {
    if (!p_.needs_all()) {
      out.value = ratio(T, P, x, nullptr, nullptr);
      out.dT = out.dP = 0.0;
      out.dz.setZero(x.size());
      return;
    }
    double dT = 0.0;
    out.value = ratio(T, P, x, &dT, &out.dz);
    out.dT = dT;
    const double hP = kDifferenceStep * P;
    out.dP = (ratio(T, P + hP, x, nullptr, nullptr) - out.value) / hP;
  }
  void liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) override { out = liquid_.at(T, P, x).h; }
  void liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) override { out = liquid_.at(T, P, x).v; }
  void free_water_enthalpy(double T, double P, Scalar& out) override { out = water_.at(T, P, ones()).h; }
  void free_water_molar_volume(double T, double P, Scalar& out) override { out = water_.at(T, P, ones()).v; }

 private:
  const Vec& ones() {
    if (ones_.size() != idx(p_.n)) ones_ = Vec::Ones(idx(p_.n));
    return ones_;
  }

  // K_water(x', y) / K_free_water(y), x' the liquid x with its water set to the trace and y = x';
  // its derivatives by T and by x when asked (by y they cancel; by x_water there are none).
  // K_water from the stage residual r = y - K x at y = x': K_i = 1 - r_i / x'_i.
  double ratio(double T, double P, const Vec& x, double* dT, Vec* dz) {
    const auto n = idx(p_.n), w = idx(w_);
    trace_ = x;
    trace_[w] = kWaterTrace * x.sum();
    PackedCall& c = st_.call;
    c.set(st_.y, trace_);
    c.set(st_.x, trace_);
    c.set(st_.T, T);
    c.set(st_.P, P);
    // Without derivatives where none is read (SPYKX, the value-only form).
    evaluate(st_, p_.host_record, p_.sink, p_.tally().counters, dT != nullptr || dz != nullptr);
    const double xw = trace_[w], Kw = 1.0 - c.get(st_.r, w_) / xw;
    double Kfw = 0.0, dKfw = 0.0;
    int64_t status = TP_STATUS_OK;
    const int64_t count = n;
    TK_KValuesWater(&T, &P, trace_.data(), &count, trace_.data(), &count, &Kfw, &dKfw, &status, &p_.host_record);
    ++p_.tally().counters.evaluations;
    if (status == TP_STATUS_FAILED) fail("free-water K-value", T, P);
    const double R = Kw / Kfw;
    if (dT) *dT = R * (-c.d(st_.r, w_, st_.T) / xw / Kw - dKfw / Kfw);
    if (dz) {
      dz->resize(n);
      for (std::size_t j = 0; j < p_.n; ++j) (*dz)[idx(j)] = j == w_ ? 0.0 : -R * c.d(st_.r, w_, st_.x, j) / xw / Kw;
    }
    return R;
  }

  [[noreturn]] void fail(const char* what, double T, double P) const {
    throw PropertyError("the platform's " + std::string(what) + " of " + label_ + " failed at T = " + std::to_string(T) +
                        " C, P = " + std::to_string(P) + " bar");
  }

  RigorousProvider& p_;
  std::string label_;
  PlatformPhase liquid_, water_;
  RigorousStageBinding st_;
  std::size_t w_ = 0;
  Vec ones_, trace_;
};

// Two liquids without a vapour: K_i = x2_i / x1_i = K_i(x1) / K_i(x2), both liquids' K-values over
// the same fixed vapour, whose fugacity coefficients cancel (TK_KValuesWithDerivs); the liquids'
// properties from the platform's phase properties.
class RigorousSettler final : public SettlerProperties {
 public:
  RigorousSettler(RigorousProvider& p, std::string label)
      : p_(p), label_(std::move(label)), one_(p, MachinePhase::liquid, label_ + " liquid 1"),
        two_(p, MachinePhase::liquid, label_ + " liquid 2"),
        vapour_(Vec::Constant(idx(p.n), 1.0 / static_cast<double>(p.n))) {}

  void start(double, double, const Vec&, const Vec&, double, double) override {}
  bool refresh(double, double, const Vec&, const Vec&, double, double) override { return false; }

  void distribution(double T, double P, const Vec& x1, const Vec& x2, Distribution& out) override {
    k_values(T, P, x1, K1_, D1_);
    k_values(T, P, x2, K2_, D2_);
    const auto n = idx(p_.n);
    const int64_t ld = n;
    out.K.resize(n);
    out.dT.resize(n);
    out.dP.resize(n);
    out.dx1.resize(n, n);
    out.dx2.resize(n, n);
    auto D = [ld](const std::vector<double>& d, Eigen::Index i, int64_t column) {
      return d[static_cast<std::size_t>(column * ld + i)];
    };
    const bool derivatives = p_.needs_all();
    if (!derivatives) {
      out.dT.setZero();
      out.dP.setZero();
      out.dx1.setZero();
      out.dx2.setZero();
    }
    for (Eigen::Index i = 0; i < n; ++i) {
      const double k1 = K1_[static_cast<std::size_t>(i)], k2 = K2_[static_cast<std::size_t>(i)], K = k1 / k2;
      out.K[i] = K;
      if (!derivatives) continue;
      out.dT[i] = K * (D(D1_, i, 0) / k1 - D(D2_, i, 0) / k2);
      out.dP[i] = K * (D(D1_, i, 1) / k1 - D(D2_, i, 1) / k2);
      for (Eigen::Index j = 0; j < n; ++j) {
        out.dx1(i, j) = K * D(D1_, i, 2 + j) / k1;
        out.dx2(i, j) = -K * D(D2_, i, 2 + j) / k2;
      }
    }
  }
  void liquid_enthalpy(int u, double T, double P, const Vec& x, Scalar& out) override {
    out = (u == 1 ? one_ : two_).at(T, P, x).h;
  }
  void liquid_molar_volume(int u, double T, double P, const Vec& x, Scalar& out) override {
    out = (u == 1 ? one_ : two_).at(T, P, x).v;
  }

 private:
  void k_values(double T, double P, const Vec& x, std::vector<double>& K, std::vector<double>& D) {
    // Values alone (request 0) where the evaluation under way reads no derivative.
    const int64_t n = x.size(), ld = n, columns = 2 * n + 2, request = p_.needs_all() ? 4 : 0;
    K.resize(static_cast<std::size_t>(n));
    D.resize(static_cast<std::size_t>(ld * columns));
    int64_t status = TP_STATUS_OK;
    TK_KValuesWithDerivs(&T, &P, x.data(), &n, vapour_.data(), &n, K.data(), &n, &status, &p_.host_record, D.data(),
                         &ld, &columns, &request);
    ++p_.tally().counters.evaluations;
    if (status == TP_STATUS_FAILED)
      throw PropertyError("the platform's K-values of " + label_ + " failed at T = " + std::to_string(T) + " C, P = " +
                          std::to_string(P) + " bar");
  }

  RigorousProvider& p_;
  std::string label_;
  PlatformPhase one_, two_;
  Vec vapour_;
  std::vector<double> K1_, K2_, D1_, D2_;
};

}  // namespace

std::unique_ptr<SettlerProperties> rigorous_settler(RigorousProvider& p, const std::string& label) {
  return std::make_unique<RigorousSettler>(p, label);
}

std::unique_ptr<PhaseStateProperties> rigorous_phase_state(RigorousProvider& p, MachinePhase phase,
                                                           const std::string& label) {
  return std::make_unique<RigorousPhaseState>(p, phase, label);
}

std::unique_ptr<LiquidWaterProperties> rigorous_liquid_water_stage(RigorousProvider& p, const std::string& label) {
  return std::make_unique<RigorousLiquidWater>(p, label);
}

}  // namespace lpsim
