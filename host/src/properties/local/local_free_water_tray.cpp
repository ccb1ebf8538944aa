// Local form of a tray that may hold free water: the tray's pFlash2w_par instance keeps its data
// set fitted (the free-water stage's), the hydrocarbon rows are pyKx's Murphree form on that data
// set and water's relation with free water takes pKValues_Wat's free-water K-value of it.
#include "properties/free_water_tray.h"
#include "properties/local/local_murphree.h"
#include "properties/local/local_stages.h"

namespace lpsim {

namespace {

constexpr const char* kLocalWhy = "a column tray with free water in local mode";

class LocalFreeWaterTray final : public FreeWaterTrayOnStage {
 public:
  LocalFreeWaterTray(LocalContext& p, const std::string& label, std::size_t water)
      : FreeWaterTrayOnStage(p.provider, local_free_water_stage(p, label), water, &PropertyCounters::module_s), p_(p),
        mb_(p.module, kLocalWhy) {}

  void murphree(double T, double P, const Vec& x, const Vec& y, const Vec& yin, double E, double s,
                MurphreeRows& out) override {
    Timed t(seconds());
    local_murphree_rows(mb_, p_, stage_->dataset(), T, P, dry_(x), y, yin, E, s, out);
    dry_.drop(out);
  }
  void free_water_murphree(double T, double P, const Vec& y, const Vec& yin, double E, FreeWaterRow& out) override {
    Timed t(seconds());
    stage_->free_water_k(T, P, y, Kw_);
    free_water_relation(Kw_, y, yin[static_cast<Eigen::Index>(dry_.water())], E, dry_.water(), out);
  }

 private:
  LocalContext& p_;
  LocalMurphreeBinding mb_;
  Scalar Kw_;
};

}  // namespace

std::unique_ptr<FreeWaterTrayProperties> local_free_water_tray(LocalContext& c, const std::string& label,
                                                               std::size_t water) {
  return std::make_unique<LocalFreeWaterTray>(c, label, water);
}

}  // namespace lpsim
