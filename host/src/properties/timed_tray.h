// A column tray's two-phase properties from the provider's own two-phase stage, timed: the time
// spent in them goes to the module's or the host's platform seconds of the run's tally. The
// Murphree relation is the provider's own.
#pragma once

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "properties/properties.h"

namespace lpsim {

class TimedTray : public TrayProperties {
 public:
  static constexpr double kAmplifiedStrictness = 10.0;
  // seconds: the tally's counter this tray's property time adds to; one call in every of each
  // property is timed (see SampledTimed).
  TimedTray(PropertyProvider& p, const std::string& label, double PropertyCounters::*seconds, unsigned every)
      : provider_(p), base_(p.two_phase_stage(label)), seconds_(seconds), every_(every) {
    // The column neglects the vapour a tray holds: no equation reads its density. A tray's
    // vapour flow is the small difference of the vapour entering it and what the liquid from
    // above condenses, and its weir flow goes with the 1.5th power of a crest small against the
    // liquid's height: both amplify errors of the K-values and of the liquid's volume, which are
    // therefore held to a tenth of the limit.
    base_->check(ModelProperty::rho_vapour, 0.0);
    base_->check(ModelProperty::K, kAmplifiedStrictness);
    base_->check(ModelProperty::rho_liquid, kAmplifiedStrictness);
  }

  void start(const StageState& s) override {
    Timed t(counters().module_s);
    base_->start(s);
    checked_ = s;
    prefitted_ = false;
  }
  // A tray whose state has not moved from where its models were last checked (and that was not
  // refitted since) is not refitted: the fresh fit would be the one in use. Nor is one whose
  // predicted state is where it was checked.
  bool refresh(const StageState& s) override {
    if (!prefitted_ && unmoved(s, checked_)) return false;
    Timed t(counters().module_s);
    checked_ = s;
    prefitted_ = false;
    return base_->refresh(s);
  }
  bool prefit(const StageState& s) override {
    if (unmoved(s, checked_)) return false;
    Timed t(counters().module_s);
    prefitted_ = true;
    return base_->prefit(s);
  }
  void begin_solve() override { base_->begin_solve(); }
  void liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) override {
    SampledTimed t(counters().*seconds_, calls_[0], every_);
    base_->liquid_enthalpy(T, P, x, out);
  }
  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) override {
    SampledTimed t(counters().*seconds_, calls_[1], every_);
    base_->vapour_enthalpy(T, P, y, out);
  }
  void liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) override {
    SampledTimed t(counters().*seconds_, calls_[2], every_);
    base_->liquid_molar_volume(T, P, x, out);
  }

 protected:
  PropertyCounters& counters() const { return provider_.tally().counters; }
  // Sized for n components.
  static void size_rows(MurphreeRows& out, Eigen::Index n) {
    out.r.resize(n);
    out.dT.resize(n);
    out.dP.resize(n);
    out.ds.resize(n);
    out.dy.setZero(n, n);
    out.dx.setZero(n, n);
    out.dyin.setZero(n, n);
  }

  PropertyProvider& provider_;
  std::unique_ptr<StageProperties> base_;
  double PropertyCounters::*seconds_;
  unsigned every_;
  std::array<unsigned, 3> calls_{};  // entries of each of the three properties timed above
  StageState checked_;      // where the models were last checked
  bool prefitted_ = false;  // refitted at a predicted state since

  // Closer than this the models' error (their K-values miss a composition dependence of order 1,
  // the rest is smooth in T and P) is orders below any limit. Small enough that an integrator
  // taking tiny steps (IDA's) still refits at almost every one: refits skipped over many steps
  // would come as jumps of the equations, which its error test sees.
  static bool unmoved(const StageState& a, const StageState& b) {
    constexpr double kT = 1e-6, kP = 1e-9, kFraction = 1e-9;
    return std::fabs(a.T_C - b.T_C) <= kT && std::fabs(a.P_bar - b.P_bar) <= kP &&
           std::fabs(a.liquid_fraction - b.liquid_fraction) <= kFraction && a.x.size() == b.x.size() &&
           (a.x - b.x).cwiseAbs().maxCoeff() <= kFraction && (a.y - b.y).cwiseAbs().maxCoeff() <= kFraction;
  }
};

}  // namespace lpsim
