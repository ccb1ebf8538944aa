// Local forms of a column's properties: the trays' Murphree relation on each tray's own data set,
// and the single-phase liquid and vapour whose own parameter procedures keep their data sets.
#include <cmath>

#include "properties/local/dataset_phases.h"
#include "properties/local/local_murphree.h"
#include "properties/local/local_stages.h"
#include "properties/timed_tray.h"
#include "modulelink/column_bindings.h"

namespace lpsim {

namespace {

constexpr const char* kLocalWhy = "the column in local mode";
constexpr std::size_t kParameterStateWords = 8;
// A tray's local evaluations take a few hundred nanoseconds, and reading the clock around each
// cost a third as much: one in this many is timed.
constexpr unsigned kSampleEvery = 8;

// Local: the Murphree relation through pyKx's Murphree form on the stage's data set, one call per
// component (its clamped effective factor keeps y >= 0 where the entering vapour would pull it
// negative).
class LocalTray final : public TimedTray {
 public:
  LocalTray(LocalContext& p, const std::string& label)
      : TimedTray(p.provider, label, &PropertyCounters::module_s, kSampleEvery), p_(p),
        mb_(p.module, kLocalWhy) {}

  void murphree(double T, double P, const Vec& x, const Vec& y, const Vec& yin, double E, double s,
                MurphreeRows& out) override {
    const SampledTimed timed(counters().module_s, murphree_calls_, kSampleEvery);
    local_murphree_rows(mb_, p_, base_->dataset(), T, P, x, y, yin, E, s, out);
  }

 private:
  LocalContext& p_;
  LocalMurphreeBinding mb_;
  unsigned murphree_calls_ = 0;
};

// Local single phase: pLiquid_par or pVapor_par keeps the data set, pEnth_Mol_Liq or
// pEnth_Mol_Vap evaluates it. The models' error at a converged state is the change of the
// enthalpy there when the data set is refitted, relative to cp T as for the trays.
class LocalSinglePhase final : public SinglePhaseProperties {
 public:
  LocalSinglePhase(LocalContext& p, bool vapour, std::string label)
      : p_(p), vapour_(vapour), label_(std::move(label)), par_(p.module, vapour, p.ids.size(), kLocalWhy),
        phases_(p, 1), state_(kParameterStateWords, 0.0) {}

  void start(double T, double P, const Vec& z) override {
    std::fill(state_.begin(), state_.end(), 0.0);
    phases_.dataset = std::fabs(parameters(T, P, z, kPrecall));
    p_.datasets_live = true;
    require_dataset(phases_.dataset, par_.procedure + "'s", label_);
  }

  bool refresh(double T, double P, const Vec& z) override {
    Scalar used, fresh;
    enthalpy(T, P, z, used);
    const double number = parameters(T, P, z, kNormalCall);
    phases_.dataset = std::fabs(number);
    enthalpy(T, P, z, fresh);
    Refit r{{}, number < 0.0};
    raise_enthalpy(r.error, vapour_ ? ModelProperty::h_vapour : ModelProperty::h_liquid, used.value, fresh.value,
                   used.dT, T);
    unbounded_if_not_finite(r.error);
    return solve_again(p_, r);
  }

  void enthalpy(double T, double P, const Vec& z, Scalar& out) override {
    Timed t(p_.tally().counters.module_s);
    if (vapour_)
      phases_.vapour_enthalpy(T, P, z, out);
    else
      phases_.liquid_enthalpy(T, z, out);
  }

 private:
  double parameters(double T, double P, const Vec& z, int64_t icall) {
    Timed t(p_.tally().counters.module_s);
    PackedCall& c = par_.call;
    c.set(par_.T, T);
    c.set(par_.P, P);
    c.set(par_.z, z);
    return call_parameters(par_, state_, icall, p_, label_, par_.dataset);
  }

  LocalContext& p_;
  bool vapour_;
  std::string label_;
  SinglePhaseParBinding par_;
  DatasetPhases phases_;  // the phase the data set holds, evaluated through it
  std::vector<double> state_;
};

}  // namespace

std::unique_ptr<TrayProperties> local_tray(LocalContext& c, const std::string& label) {
  return std::make_unique<LocalTray>(c, label);
}

std::unique_ptr<SinglePhaseProperties> local_single_phase(LocalContext& c, bool vapour, const std::string& label) {
  return std::make_unique<LocalSinglePhase>(c, vapour, label);
}

}  // namespace lpsim
