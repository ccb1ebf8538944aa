// A column tray whose hydrocarbon liquid may stand with free water (pure water, drawn off the
// tray): the tray's two-phase properties and Murphree rows as any tray's, with water kept out of
// the hydrocarbon liquid, and the relation of water between the vapour and the free water,
//   y_w = (1 - E) yin_w + E K_w,
// K_w the free-water K-value (y_w = K_w over free water at equilibrium). The relation holds while
// free water stands; without it the vapour is below that value, so the residual's sign tells
// which (the column states the two as complementary).
#pragma once

#include <cstddef>

#include "properties/stage_properties.h"

#include <memory>

#include "properties/column_properties.h"
#include "properties/tally.h"
#include "properties/water_properties.h"

namespace lpsim {

class PropertyProvider;

// The residual of the relation of water with free water and its derivatives; dy by the vapour's
// mole fractions (K_w depends on them through water's fugacity in the vapour).
struct FreeWaterRow {
  double r = 0.0, dT = 0.0, dP = 0.0, dyin = 0.0, dE = 0.0;
  Vec dy;
};

// The relation in the stage procedures' two forms: r = w - E K_w while K_w < 1, else
// r = w / K_w - E, with w = y_w - (1 - E) yin_w; from K_w with its derivatives (dz: by y).
void free_water_relation(const Scalar& Kw, const Vec& y, double yin_w, double E, std::size_t water,
                         FreeWaterRow& out);

// The stage state of start() and refresh() carries the free water's share in liquid2_fraction.
class FreeWaterTrayProperties : public TrayProperties {
 public:
  virtual void free_water_murphree(double T, double P, const Vec& y, const Vec& yin, double E, FreeWaterRow& out) = 0;
  virtual void free_water_enthalpy(double T, double P, Scalar& out) = 0;  // GJ/kmol
};

// Water stays out of the hydrocarbon liquid of a tray with free water: its properties see the
// liquid with water's fraction exactly 0, whatever a Newton step or a difference left there, and
// depend on nothing of it.
class WaterFreeLiquid {
 public:
  explicit WaterFreeLiquid(std::size_t water) : w_(static_cast<Eigen::Index>(water)) {}
  std::size_t water() const { return static_cast<std::size_t>(w_); }
  const Vec& operator()(const Vec& x) {
    x_ = x;
    x_[w_] = 0.0;
    return x_;
  }
  // The state of a fit: the liquid without water; the liquid's share of what leaves the tray
  // (given as that of liquid and vapour) made room for the free water's.
  StageState state(const StageState& s) const {
    StageState t = s;
    t.x[w_] = 0.0;
    t.liquid_fraction *= 1.0 - s.liquid2_fraction;
    return t;
  }
  void drop(Scalar& s) const {
    if (s.dz.size() > w_) s.dz[w_] = 0.0;
  }
  void drop(MurphreeRows& m) const { m.dx.col(w_).setZero(); }

 private:
  Eigen::Index w_;
  Vec x_;
};

// What both forms share: the phases and fits of the provider's own free-water stage, seen with
// the water-free liquid, timed into the tally's counter seconds; the Murphree rows are theirs.
class FreeWaterTrayOnStage : public FreeWaterTrayProperties {
 public:
  FreeWaterTrayOnStage(PropertyProvider& provider, std::unique_ptr<FreeWaterProperties> stage, std::size_t water,
                       double PropertyCounters::*seconds)
      : stage_(std::move(stage)), dry_(water), provider_(provider), seconds_(seconds) {}

  void start(const StageState& s) override {
    Timed t(seconds());
    stage_->start(dry_.state(s));
  }
  bool refresh(const StageState& s) override {
    Timed t(seconds());
    return stage_->refresh(dry_.state(s));
  }
  void begin_solve() override { stage_->begin_solve(); }
  void free_water_enthalpy(double T, double P, Scalar& out) override {
    Timed t(seconds());
    stage_->free_water_enthalpy(T, P, out);
  }
  void liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) override {
    Timed t(seconds());
    stage_->liquid_enthalpy(T, P, dry_(x), out);
    dry_.drop(out);
  }
  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) override {
    Timed t(seconds());
    stage_->vapour_enthalpy(T, P, y, out);
  }
  void liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) override {
    Timed t(seconds());
    stage_->liquid_molar_volume(T, P, dry_(x), out);
    dry_.drop(out);
  }

 protected:
  double& seconds() const;

  std::unique_ptr<FreeWaterProperties> stage_;
  WaterFreeLiquid dry_;

 private:
  PropertyProvider& provider_;
  double PropertyCounters::*seconds_;
};

}  // namespace lpsim
