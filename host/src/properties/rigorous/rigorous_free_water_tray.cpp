// Rigorous form of a tray that may hold free water, from the platform at every call: the
// hydrocarbon rows are those of SPYKX_MURPHREED (as on any tray), water's relation with free
// water is SPYKX_MURPHREEW's water row, its derivatives those of the platform's free-water
// K-value (the free-water stage's), and the phases' properties the free-water stage's.
#include "modulelink/free_water_stage_bindings.h"
#include "properties/free_water_tray.h"
#include "properties/rigorous/rigorous_stages.h"
#include "numerics/index.h"

namespace lpsim {

namespace {

constexpr const char* kRigorousWhy = "a column tray with free water in rigorous mode";

class RigorousFreeWaterTray final : public FreeWaterTrayOnStage {
 public:
  RigorousFreeWaterTray(RigorousProvider& p, const std::string& label, std::size_t water)
      : FreeWaterTrayOnStage(p, p.free_water_stage(label), water, &PropertyCounters::host_platform_s), p_(p),
        relation_(rigorous_tray(p, label)), fw_(p.module, p.n, kRigorousWhy) {
    // The free water (pure water) is the liquid of SPYKX_MURPHREEW's water row.
    Vec x = Vec::Zero(idx(p.n));
    x[idx(water)] = 1.0;
    fw_.call.set(fw_.x, x);
  }

  void begin_solve() override {
    FreeWaterTrayOnStage::begin_solve();
    relation_->begin_solve();
  }

  void murphree(double T, double P, const Vec& x, const Vec& y, const Vec& yin, double E, double s,
                MurphreeRows& out) override {
    relation_->murphree(T, P, dry_(x), y, yin, E, s, out);
    dry_.drop(out);
  }

  // The residual is SPYKX_MURPHREEW's water row (its other rows are not used); the derivatives,
  // where a Jacobian is formed, are those of the same relation by the platform's free-water
  // K-value.
  void free_water_murphree(double T, double P, const Vec& y, const Vec& yin, double E, FreeWaterRow& out) override {
    const std::size_t w = dry_.water();
    if (p_.needs_all()) {
      Timed t(seconds());
      stage_->free_water_k(T, P, y, Kw_);
      free_water_relation(Kw_, y, yin[idx(w)], E, w, out);
    } else {
      out = FreeWaterRow{};
      out.dy.setZero(y.size());
    }
    PackedCall& c = fw_.call;
    c.set(fw_.y, y);
    c.set(fw_.E, Vec::Constant(y.size(), E));
    c.set(fw_.yin, yin);
    c.set(fw_.T, T);
    c.set(fw_.P, P);
    evaluate_values(fw_, p_.host_record, p_.sink, p_.tally().counters);
    out.r = c.get(fw_.r, w);
  }

 private:
  RigorousProvider& p_;
  std::unique_ptr<TrayProperties> relation_;
  FreeWaterMurphreeBinding fw_;
  Scalar Kw_;
};

}  // namespace

std::unique_ptr<FreeWaterTrayProperties> rigorous_free_water_tray(RigorousProvider& p, const std::string& label,
                                                                  std::size_t water) {
  return std::make_unique<RigorousFreeWaterTray>(p, label, water);
}

}  // namespace lpsim
