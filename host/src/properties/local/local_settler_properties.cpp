// Local models of two liquids without a vapour, labelled by key components: llekc_par fits the
// distribution coefficients, both liquids' enthalpies and volumes into one data set; pKllValues
// and the liquids' evaluation procedures (liquid index 1 and 2) read it.
#include <algorithm>
#include <cmath>

#include "modulelink/water_bindings.h"
#include "numerics/index.h"
#include "properties/local/dataset_phases.h"
#include "properties/local/local_stages.h"

namespace lpsim {

namespace {

constexpr std::size_t kStateWords = 20;

class LocalSettler final : public SettlerProperties {
 public:
  LocalSettler(LocalContext& p, std::string label, const std::vector<std::string>& keys)
      : p_(p), label_(std::move(label)), n_(p.ids.size()), fit_(p.module, n_, keys, kLocalMode),
        kll_(p.module, n_, kLocalMode), one_(p, 1), two_(p, 2), state_(kStateWords, 0.0) {}

  void start(double T, double P, const Vec& x1, const Vec& x2, double L1, double L2) override {
    std::fill(state_.begin(), state_.end(), 0.0);
    swapped_ = false;
    require_dataset(parameters(T, P, x1, x2, L1, L2, kPrecall), "llekc_par's", label_);
    p_.datasets_live = true;
    parameters(T, P, x1, x2, L1, L2, kNormalCall);
  }

  bool refresh(double T, double P, const Vec& x1, const Vec& x2, double L1, double L2) override {
    Distribution d;
    Scalar h1, h2, h;
    distribution(T, P, x1, x2, d);
    const Vec used = d.K;
    liquid_enthalpy(1, T, P, x1, h1);
    liquid_enthalpy(2, T, P, x2, h2);
    const bool moved = parameters(T, P, x1, x2, L1, L2, kNormalCall) < 0.0;
    Refit r{{}, moved};
    distribution(T, P, x1, x2, d);
    for (Eigen::Index i = 0; i < d.K.size(); ++i) raise_relative(r.error, ModelProperty::K_liquid_liquid, used[i], d.K[i]);
    liquid_enthalpy(1, T, P, x1, h);
    raise_enthalpy(r.error, ModelProperty::h_liquid, h1.value, h.value, h1.dT, T);
    liquid_enthalpy(2, T, P, x2, h);
    raise_enthalpy(r.error, ModelProperty::h_liquid2, h2.value, h.value, h2.dT, T);
    unbounded_if_not_finite(r.error);
    return solve_again(p_, r);
  }

  // The host's K = x2 / x1: pKllValues' of the fit's liquid 2 over its liquid 1, inverted while
  // the fit's labels are the other way round.
  void distribution(double T, double, const Vec& x1, const Vec&, Distribution& out) override {
    const Timed t(p_.tally().counters.module_s);
    const auto n = idx(n_);
    PackedCall& c = kll_.call;
    c.set(kll_.T, T);
    c.set(kll_.dataset, dataset_);
    const bool derivatives = p_.provider.needs_all();
    evaluate(kll_, p_.host_record, p_.sink, p_.tally().counters, derivatives);
    out.K.resize(n);
    out.dT.resize(n);
    out.dP.setZero(n);
    out.dx1.setZero(n, x1.size());
    out.dx2.setZero(n, x1.size());
    for (std::size_t i = 0; i < n_; ++i) {
      const double K = c.get(kll_.K, i), dK = derivatives ? c.d(kll_.K, i, kll_.T) : 0.0;
      out.K[idx(i)] = swapped_ ? 1.0 / K : K;
      out.dT[idx(i)] = swapped_ ? -dK / (K * K) : dK;
    }
  }

  void liquid_enthalpy(int u, double T, double, const Vec& x, Scalar& out) override {
    const Timed t(p_.tally().counters.module_s);
    liquid(u).liquid_enthalpy(T, x, out);
  }
  void liquid_molar_volume(int u, double T, double, const Vec& x, Scalar& out) override {
    const Timed t(p_.tally().counters.module_s);
    liquid(u).liquid_molar_volume(T, x, out);
  }

 private:
  DatasetPhases& liquid(int u) { return (u == 1) != swapped_ ? one_ : two_; }

  // llekc_par with the host's liquids in the fit's labels; follows an exchange of its labels and
  // returns the data-set number, negative when the parameters moved beyond tolerance (the
  // procedure changes the sign of the number it was given).
  double parameters(double T, double P, const Vec& x1, const Vec& x2, double L1, double L2, int64_t icall) {
    const Timed t(p_.tally().counters.module_s);
    one_.forget_answers();
    two_.forget_answers();
    PackedCall& c = fit_.call;
    const Vec& a = swapped_ ? x2 : x1;
    const Vec& b = swapped_ ? x1 : x2;
    c.set(fit_.T, T);
    c.set(fit_.P, P);
    c.set(fit_.x1, a);
    c.set(fit_.x2, b);
    c.set(fit_.L1, swapped_ ? L2 : L1);
    c.set(fit_.L2, swapped_ ? L1 : L2);
    const double before = c.get(fit_.dataset);
    const double number = call_parameters(fit_, state_, icall, p_, label_, fit_.dataset);
    double to_same = 0.0, to_other = 0.0;
    for (std::size_t i = 0; i < n_; ++i) {
      to_same += std::fabs(c.get(fit_.x1, i) - a[idx(i)]);
      to_other += std::fabs(c.get(fit_.x1, i) - b[idx(i)]);
    }
    if (icall == kNormalCall && to_other < to_same) swapped_ = !swapped_;
    dataset_ = one_.dataset = two_.dataset = std::fabs(number);
    return icall == kNormalCall && number * before < 0.0 ? -dataset_ : dataset_;
  }

  LocalContext& p_;
  std::string label_;
  std::size_t n_;
  LiquidLiquidBinding fit_;
  LiquidLiquidKBinding kll_;
  DatasetPhases one_, two_;  // the fit's liquids 1 and 2
  std::vector<double> state_;
  double dataset_ = 0.0;
  bool swapped_ = false;  // the fit's liquid 1 is the host's liquid 2
};

}  // namespace

std::unique_ptr<SettlerProperties> local_settler(LocalContext& c, const std::string& label,
                                                 const std::vector<std::string>& keys) {
  return std::make_unique<LocalSettler>(c, label, keys);
}

}  // namespace lpsim
