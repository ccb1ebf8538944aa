/*
 * Supplies a column's tray, single-phase and phase-fraction properties in a local and a rigorous
 * form, chosen by the type of the run's provider. The local forms evaluate fitted data sets: start
 * fits one, refresh refits it at a converged state and tells whether to solve again. The rigorous
 * single phase asks the platform each time and has nothing to refit. The objects borrow the
 * provider's counters, and most of them the provider itself, so it must outlive them.
 */
#include "properties/column_properties.h"

#include <cmath>

#include "properties/local/dataset_phases.h"
#include "properties/local/local_properties.h"
#include "properties/rigorous/rigorous_properties.h"
#include "thermoplatform/context.h"

namespace lpsim {

namespace {

constexpr const char* kLocalWhy = "the column in local mode";
constexpr const char* kRigorousWhy = "the column in rigorous mode";
constexpr std::size_t kParameterStateWords = 8;
constexpr double kCorner = 1e-13;  // SPPHASEF's threshold below which both count as vanished

// The matrices are zeroed because the local tray fills only their diagonals; the vectors are just
// resized, since both trays write every entry.
void size_rows(MurphreeRows& out, Eigen::Index n) {
  out.r.resize(n);
  out.dT.resize(n);
  out.dP.resize(n);
  out.ds.resize(n);
  out.dy.setZero(n, n);
  out.dx.setZero(n, n);
  out.dyin.setZero(n, n);
}

// The tray's two-phase properties come from the provider's own stage instance (local: its
// pFlash2_par data set, refreshed with the model-error rule; rigorous: the platform's phase
// properties); the time spent in them goes to the module's or the host's platform counter.
class TimedTray : public TrayProperties {
 public:
  // The counters and seconds are references into the provider; only the stage is owned here.
  TimedTray(PropertyProvider& p, const std::string& label, double& seconds)
      : counters_(p.counters), base_(p.stage(PhaseSet::vapour_liquid, label)), seconds_(seconds) {}

  void start(const StageState& s) override {
    Timed t(counters_.module_s);
    base_->start(s);
  }
  bool refresh(const StageState& s) override {
    Timed t(counters_.module_s);
    return base_->refresh(s);
  }
  void begin_solve() override { base_->begin_solve(); }
  void liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) override {
    Timed t(seconds_);
    base_->liquid_enthalpy(T, P, x, out);
  }
  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) override {
    Timed t(seconds_);
    base_->vapour_enthalpy(T, P, y, out);
  }
  void liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) override {
    Timed t(seconds_);
    base_->liquid_molar_volume(T, P, x, out);
  }

 protected:
  PropertyCounters& counters_;
  std::unique_ptr<StageProperties> base_;
  double& seconds_;
};

// Local: the Murphree relation through pyKx's Murphree form on the stage's data set, one call per
// component (its clamped effective factor keeps y >= 0 where the entering vapour would pull it
// negative).
class LocalTray final : public TimedTray {
 public:
  LocalTray(LocalProvider& p, const std::string& label)
      : TimedTray(p, label, p.counters.module_s), p_(p), mb_(p.module, kLocalWhy) {}

  // Arguments common to the tray are set once; the loop then replaces y, x, yin and the id, and
  // reads each answer before the next call overwrites it.
  void murphree(double T, double P, const Vec& x, const Vec& y, const Vec& yin, double E, double s,
                MurphreeRows& out) override {
    const auto n = x.size();
    size_rows(out, n);
    PackedCall& c = mb_.call;
    c.set(mb_.T, T);
    c.set(mb_.P, P);
    c.set(mb_.E, E);
    c.set(mb_.s, s);
    // Asked of the stage at every evaluation instead of being kept, so a refit that changes the
    // number is followed.
    c.set(mb_.dataset, base_->dataset());
    for (Eigen::Index k = 0; k < n; ++k) {
      c.set(mb_.y, y[k]);
      c.set(mb_.x, x[k]);
      c.set(mb_.yin, yin[k]);
      c.set_text(mb_.id, p_.ids[static_cast<std::size_t>(k)]);
      evaluate_timed(mb_, p_.host_record, p_.sink, p_.counters);
      out.r[k] = c.get(mb_.r);
      // The call for component k takes only its own y, x and yin, so just the diagonal is filled
      // and the other entries keep their zeros.
      out.dy(k, k) = c.d(mb_.r, mb_.y);
      out.dx(k, k) = c.d(mb_.r, mb_.x);
      out.dyin(k, k) = c.d(mb_.r, mb_.yin);
      out.ds[k] = c.d(mb_.r, mb_.s);
      out.dT[k] = c.d(mb_.r, mb_.T);
      out.dP[k] = c.d(mb_.r, mb_.P);
    }
  }

 private:
  LocalProvider& p_;
  LocalMurphreeBinding mb_;
};

// Rigorous: SPYKX_MURPHREED, the platform's K-values and their derivatives at every call.
class RigorousTray final : public TimedTray {
 public:
  RigorousTray(RigorousProvider& p, const std::string& label)
      : TimedTray(p, label, p.counters.host_platform_s), p_(p), mb_(p.module, p.n, kRigorousWhy) {}

  // One call answers for all components. The matrices are filled completely, because a component's
  // K-value may depend on the whole composition of both phases.
  void murphree(double T, double P, const Vec& x, const Vec& y, const Vec& yin, double E, double s,
                MurphreeRows& out) override {
    const auto n = x.size();
    size_rows(out, n);
    PackedCall& c = mb_.call;
    c.set(mb_.y, y);
    c.set(mb_.x, x);
    // The procedure takes an efficiency per component; the tray has one, repeated n times.
    c.set(mb_.E, Vec::Constant(n, E));
    c.set(mb_.s, s);
    c.set(mb_.yin, yin);
    c.set(mb_.T, T);
    c.set(mb_.P, P);
    evaluate_timed(mb_, p_.host_record, p_.sink, p_.counters);
    for (Eigen::Index i = 0; i < n; ++i) {
      const auto r = static_cast<std::size_t>(i);
      out.r[i] = c.get(mb_.r, r);
      for (Eigen::Index j = 0; j < n; ++j) {
        const auto q = static_cast<std::size_t>(j);
        out.dy(i, j) = c.d(mb_.r, r, mb_.y, q);
        out.dx(i, j) = c.d(mb_.r, r, mb_.x, q);
        out.dyin(i, j) = c.d(mb_.r, r, mb_.yin, q);
      }
      out.ds[i] = c.d(mb_.r, r, mb_.s);
      out.dT[i] = c.d(mb_.r, r, mb_.T);
      out.dP[i] = c.d(mb_.r, r, mb_.P);
    }
  }

 private:
  RigorousProvider& p_;
  RigorousMurphreeBinding mb_;
};

// Local single phase: pLiquid_par or pVapor_par keeps the data set, pEnth_Mol_Liq or
// pEnth_Mol_Vap evaluates it. The models' error at a converged state is the change of the
// enthalpy there when the data set is refitted, relative to cp T as for the trays.
class LocalSinglePhase final : public SinglePhaseProperties {
 public:
  LocalSinglePhase(LocalProvider& p, bool vapour, std::string label)
      : p_(p), vapour_(vapour), label_(std::move(label)), par_(p.module, vapour, p.ids.size(), kLocalWhy),
        phases_(p, 1), state_(kParameterStateWords, 0.0) {}

  // The state words are cleared first, so a restart carries no history into the precall. The
  // number must be checked after the fit, as later evaluations read the models through it.
  void start(double T, double P, const Vec& z) override {
    std::fill(state_.begin(), state_.end(), 0.0);
    // The sign is a signal, not part of the number: a returned -7 means data set 7.
    phases_.dataset = std::fabs(parameters(T, P, z, kPrecall));
    p_.datasets_live = true;
    require_dataset(phases_.dataset, par_.procedure + "'s", label_);
  }

  // Evaluates the enthalpy at one and the same T, P and z before and after the refit, so the
  // difference comes from the models alone. The new data set stays in use whatever the answer.
  bool refresh(double T, double P, const Vec& z) override {
    Scalar used, fresh;
    // Must come before parameters(), which may change the data set that this value is read from.
    enthalpy(T, P, z, used);
    const double number = parameters(T, P, z, kNormalCall);
    phases_.dataset = std::fabs(number);
    enthalpy(T, P, z, fresh);
    // Starts with no error and with the flag that a negative number sets; a return of -7 therefore
    // asks for another solve however small the enthalpy change is.
    Refit r{{}, number < 0.0};
    // The slope dT of the old models serves as cp, so the error reads as a relative temperature
    // error.
    raise_enthalpy(r.error, vapour_ ? ModelProperty::h_vapour : ModelProperty::h_liquid, used.value, fresh.value,
                   used.dT, T);
    // Has to precede solve_again, which records the error and compares it with the limit.
    unbounded_if_not_finite(r.error);
    return solve_again(p_, r);
  }

  // The liquid form takes no pressure, so its dP comes out as 0.
  void enthalpy(double T, double P, const Vec& z, Scalar& out) override {
    Timed t(p_.counters.module_s);
    if (vapour_)
      phases_.vapour_enthalpy(T, P, z, out);
    else
      phases_.liquid_enthalpy(T, z, out);
  }

 private:
  // Fills the inputs and calls the procedure with this object's state words, which last from call
  // to call; icall tells a precall from a normal one. The result keeps its sign for the caller to
  // read.
  double parameters(double T, double P, const Vec& z, int64_t icall) {
    Timed t(p_.counters.module_s);
    PackedCall& c = par_.call;
    c.set(par_.T, T);
    c.set(par_.P, P);
    c.set(par_.z, z);
    return call_parameters(par_, state_, icall, p_, label_, par_.dataset);
  }

  LocalProvider& p_;
  bool vapour_;
  std::string label_;
  SinglePhaseParBinding par_;
  DatasetPhases phases_;  // the phase the data set holds, evaluated through it
  std::vector<double> state_;
};

// Rigorous single phase: the platform's phase properties at every call.
class RigorousSinglePhase final : public SinglePhaseProperties {
 public:
  // The buffer has room for 3 n derivatives, of which enthalpy() reads the first n.
  RigorousSinglePhase(RigorousProvider& p, bool vapour, std::string label)
      : p_(p), vapour_(vapour), label_(std::move(label)), dz_(3 * p.n) {}

  void start(double, double, const Vec&) override {}
  // There are no fitted models to fall out of date, so a converged solve is never repeated for
  // this phase.
  bool refresh(double, double, const Vec&) override { return false; }

  void enthalpy(double T, double P, const Vec& z, Scalar& out) override {
    Timed t(p_.counters.host_platform_s);
    const TpPhaseProperties r = platform_phase_properties(p_.host_record, vapour_ ? TP_PHASE_VAPOUR : TP_PHASE_LIQUID,
                                                          T, P, z, dz_.data(), vapour_ ? "vapour" : "liquid", label_);
    out.value = r.enthalpy;
    out.dT = r.enthalpy_dT;
    out.dP = r.enthalpy_dP;
    // The assignment copies the entries, so the next call may overwrite the buffer.
    out.dz = Eigen::Map<const Vec>(dz_.data(), z.size());
  }

 private:
  RigorousProvider& p_;
  bool vapour_;
  std::string label_;
  std::vector<double> dz_;
};

[[noreturn]] void no_column_properties(const PropertyProvider& p, const std::string& what) {
  throw PropertyError(std::string(p.name()) + " properties offer nothing for a column (asked for " + what + ")");
}

}  // namespace

// The sink and counters are borrowed. The state words start at zero and are this instance's own,
// which is why each tray needs its own instance.
PhaseFractionResidual::PhaseFractionResidual(const Module& m, int64_t host_record, const TerminalMessageSink* sink,
                                             PropertyCounters& counters)
    : binding_(m, "the column's phase-fraction residual"), host_record_(host_record), sink_(sink),
      counters_(counters), state_(kPhaseFractionStateWords, 0.0) {}

void PhaseFractionResidual::evaluate(double a, double b, double& r, double& dr_da, double& dr_db) {
  PackedCall& c = binding_.call;
  c.set(binding_.a, a);
  c.set(binding_.b, b);
  // Passes the same state words every time, so the slopes can depend on earlier calls and the
  // order of evaluations matters.
  evaluate_timed(binding_, host_record_, sink_, counters_, state_.data());
  // Only counted; the result is unchanged. Both must lie below the threshold: a = b = 1e-14
  // counts, a = 1e-14 with b = 0.5 does not.
  if (a < kCorner && b < kCorner) ++corner_calls_;
  r = c.get(binding_.r);
  dr_da = c.d(binding_.r, binding_.a);
  dr_db = c.d(binding_.r, binding_.b);
}

// The provider's dynamic type selects the form. One that is neither local nor rigorous ends in a
// PropertyError, and as that helper never returns, no return statement follows it.
std::unique_ptr<TrayProperties> tray_properties(PropertyProvider& p, const std::string& label) {
  if (auto* l = dynamic_cast<LocalProvider*>(&p)) return std::make_unique<LocalTray>(*l, label);
  if (auto* r = dynamic_cast<RigorousProvider*>(&p)) return std::make_unique<RigorousTray>(*r, label);
  no_column_properties(p, label);
}

std::unique_ptr<SinglePhaseProperties> single_phase_properties(PropertyProvider& p, bool vapour,
                                                               const std::string& label) {
  if (auto* l = dynamic_cast<LocalProvider*>(&p)) return std::make_unique<LocalSinglePhase>(*l, vapour, label);
  if (auto* r = dynamic_cast<RigorousProvider*>(&p)) return std::make_unique<RigorousSinglePhase>(*r, vapour, label);
  no_column_properties(p, label);
}

std::unique_ptr<PhaseFractionResidual> phase_fraction_residual(PropertyProvider& p) {
  // Both forms use the same residual class; the providers differ only in the module, record, sink
  // and counters they lend.
  if (auto* l = dynamic_cast<LocalProvider*>(&p))
    return std::make_unique<PhaseFractionResidual>(l->module, l->host_record, l->sink, l->counters);
  if (auto* r = dynamic_cast<RigorousProvider*>(&p))
    return std::make_unique<PhaseFractionResidual>(r->module, r->host_record, r->sink, r->counters);
  no_column_properties(p, "the phase-fraction residual");
}

}  // namespace lpsim
