/*
 * Implements the provider that hands out stage objects, and the two-phase vapour-liquid stage that
 * the free-water and two-liquid stages are built on. In that stage, equilibrium packs T, P, x and
 * y into one module call and unpacks the residual rows, while the enthalpy and volume methods
 * share one remembered platform evaluation per phase. Whether derivatives are computed is read
 * from the provider at the moment of the call, so the same method can do more or less work from
 * one call to the next. The stage holds a reference to the provider, which must outlive it.
 */
#include "properties/rigorous/rigorous_properties.h"

#include <string>

#include "properties/rigorous/platform_flash.h"
#include "properties/rigorous/rigorous_stages.h"
#include "modulelink/phase_fraction.h"
#include "thermoplatform/context.h"
#include "numerics/index.h"

namespace lpsim {

namespace {

constexpr const char* kWhy = "rigorous mode";

// Enthalpy and volume of one phase with all derivatives, kept for the last state asked.
struct PhaseProps {
  // False until the first successful evaluation, so the zero T and P below are never taken for a
  // state already computed.
  bool valid = false;
  bool composition_current = false;  // dz asked for during this Newton solve
  bool has_dz = false;               // the dz held are those of this state (or kept for the solve)
  double T = 0.0, P = 0.0;
  Vec z;
  Scalar h, v;
};

// The packed call, the scratch array and the remembered states are overwritten by the methods, so
// one instance must not be used from two threads at once.
class RigorousStage final : public StageProperties {
 public:
  RigorousStage(RigorousProvider& p, std::string label)
      : p_(p), label_(std::move(label)), st_(p.module, p.n, kWhy), dz_(3 * p.n) {}

  // The values come from the platform when they are asked for, so there is no model to set up at a
  // state and refresh answers false whatever the state.
  void start(const StageState&) override {}
  bool refresh(const StageState&) override { return false; }
  void begin_solve() override { liquid_.composition_current = vapour_.composition_current = false; }

  // SPYKXD where the Jacobian is formed, SPYKX (the values alone) for residuals without it.
  void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& out) override {
    // The packed call is reused between evaluations: all four inputs are set before evaluate, and
    // the rows read below hold only until the next run overwrites them.
    PackedCall& c = st_.call;
    c.set(st_.y, y);
    c.set(st_.x, x);
    c.set(st_.T, T);
    c.set(st_.P, P);
    const bool derivatives = p_.needs_all();
    evaluate(st_, p_.host_record, p_.sink, p_.tally().counters, derivatives);
    const auto n = idx(p_.n);
    out.r.resize(n);
    for (std::size_t i = 0; i < p_.n; ++i) out.r[idx(i)] = c.get(st_.r, i);
    // The value-only form yields no derivatives to read, so the blocks are sized and zeroed and
    // the reads through c.d are skipped.
    if (!derivatives) {
      out.dT.setZero(n);
      out.dP.setZero(n);
      out.dy.setZero(n, n);
      out.dx.setZero(n, n);
      return;
    }
    out.dT.resize(n);
    out.dP.resize(n);
    out.dy.resize(n, n);
    out.dx.resize(n, n);
    for (std::size_t i = 0; i < p_.n; ++i) {
      const auto r = idx(i);
      for (std::size_t j = 0; j < p_.n; ++j) {
        // The row is the residual and the column the component varied: dy(0, 2) is component 0's
        // residual by component 2's vapour fraction.
        out.dy(r, idx(j)) = c.d(st_.r, i, st_.y, j);
        out.dx(r, idx(j)) = c.d(st_.r, i, st_.x, j);
      }
      out.dT[r] = c.d(st_.r, i, st_.T);
      out.dP[r] = c.d(st_.r, i, st_.P);
    }
  }

  // Asking for the enthalpy and then the volume at the same T, P and composition costs one
  // platform call, since the second request finds the state remembered.
  void liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) override { out = phase(false, T, P, x).h; }
  void liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) override { out = phase(false, T, P, x).v; }
  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) override { out = phase(true, T, P, y).h; }
  void vapour_molar_volume(double T, double P, const Vec& y, Scalar& out) override { out = phase(true, T, P, y).v; }

 private:
  // The phase's properties at (T, P, z), with their composition derivatives where the
  // evaluation needs them: the Jacobian's, or the enthalpy's for the holdups' time derivatives
  // (the volume's come with them from the same call). Without them, the platform computes no
  // composition directions.
  const PhaseProps& phase(bool vapour, double T, double P, const Vec& z) {
    PhaseProps& p = vapour ? vapour_ : liquid_;
    const bool wanted = p_.needs_enthalpies();
    // The state is compared exactly, without a tolerance. One held without composition derivatives
    // serves a request for values but not one that wants them. The sizes are compared first
    // because Eigen's == expects equal sizes.
    if (p.valid && (p.has_dz || !wanted) && p.T == T && p.P == P && p.z.size() == z.size() && p.z == z) return p;
    const auto n = z.size();
    const bool keep = wanted && p_.reuse_derivatives && p.composition_current && p.h.dz.size() == n;
    const bool ask = wanted && !keep;
    // A refusal throws here, before anything in p is written, so the previously remembered state
    // stays intact.
    const TpPhaseProperties r =
        platform_phase_properties(p_.host_record, vapour ? TP_PHASE_VAPOUR : TP_PHASE_LIQUID, T, P, z,
                                  ask ? dz_.data() : nullptr, vapour ? "vapour" : "liquid", label_);
    p.h.value = r.enthalpy;
    p.h.dT = r.enthalpy_dT;
    p.h.dP = r.enthalpy_dP;
    p.v.value = r.volume;
    p.v.dT = r.volume_dT;
    p.v.dP = r.volume_dP;
    if (ask) {
      p.h.dz = Eigen::Map<const Vec>(dz_.data(), n);
      p.v.dz = Eigen::Map<const Vec>(dz_.data() + 2 * n, n);
      p.composition_current = true;
    } else if (!wanted) {
      p.h.dz.setZero(n);
      p.v.dz.setZero(n);
    }
    p.has_dz = wanted;
    p.T = T;
    p.P = P;
    p.z = z;
    p.valid = true;
    return p;
  }

  RigorousProvider& p_;
  std::string label_;
  RigorousStageBinding st_;
  PhaseProps liquid_, vapour_;
  // Scratch for three blocks of n composition derivatives: enthalpy, entropy, volume. With n = 4
  // the volume's start at index 8. Both phases can share it because phase() copies the blocks out
  // right after the call.
  std::vector<double> dz_;
};

}  // namespace

// When dz is not null it must have room for 3 * z.size() values. Any status but TP_OK becomes an
// exception, so a returned result comes from a call that succeeded.
TpPhaseProperties platform_phase_properties(int64_t host_record, int64_t phase, double T, double P, const Vec& z,
                                            double* dz, const std::string& what, const std::string& label) {
  TpPhaseProperties r{};
  // Starts empty so that the exception text is still well formed if the platform writes no
  // message.
  char message[256] = "";
  if (tp_phase_properties(host_record, phase, T, P, z.data(), z.size(), &r, dz, message, sizeof message) != TP_OK)
    throw PropertyError("the platform's " + what + " properties of " + label + " failed at T = " + std::to_string(T) +
                        " C, P = " + std::to_string(P) + " bar: " + message);
  return r;
}

// The module is kept by reference and the sink as a plain pointer, so both must outlive the
// provider.
RigorousProvider::RigorousProvider(const Module& m, int64_t record, std::size_t count, const TerminalMessageSink* s,
                                   bool reuse)
    : module(m), host_record(record), n(count), sink(s), reuse_derivatives(reuse) {
  m.entry(Entry::SPYKXD, kWhy);
  m.entry(Entry::SPYKX, kWhy);
}

FlashResult RigorousProvider::flash(double T_C, double P_bar, const Vec& z, PhaseSet phases,
                                    const std::string& label) {
  return platform_flash(host_record, T_C, P_bar, z, phases, label);
}

// A new stage at each call, with its own packed call and remembered states. The two-liquid stage
// takes one per liquid, so evaluating one liquid does not displace the other's state.
std::unique_ptr<StageProperties> RigorousProvider::two_phase_stage(const std::string& label) {
  return std::make_unique<RigorousStage>(*this, label);
}
std::unique_ptr<FreeWaterProperties> RigorousProvider::free_water_stage(const std::string& label) {
  return rigorous_free_water_stage(*this, label);
}
std::unique_ptr<TwoLiquidProperties> RigorousProvider::two_liquid_stage(const std::string& label) {
  return rigorous_two_liquid_stage(*this, label);
}
std::unique_ptr<TrayProperties> RigorousProvider::tray(const std::string& label) { return rigorous_tray(*this, label); }
std::unique_ptr<FreeWaterTrayProperties> RigorousProvider::free_water_tray(const std::string& label, std::size_t water) {
  return rigorous_free_water_tray(*this, label, water);
}
std::unique_ptr<SinglePhaseProperties> RigorousProvider::single_phase(bool vapour, const std::string& label) {
  return rigorous_single_phase(*this, vapour, label);
}
std::unique_ptr<PhaseFractionRelation> RigorousProvider::phase_fraction_relation(const std::string&) {
  return std::make_unique<ModulePhaseFraction>(module, host_record, sink, *this);
}

std::string RigorousProvider::note() const {
  return reuse_derivatives ? "rigorous Jacobian: composition derivatives of the phase properties once per Newton solve"
                           : "rigorous Jacobian: exact derivatives of the phase properties at every iteration";
}

std::unique_ptr<PhaseStateProperties> RigorousProvider::phase_state(MachinePhase phase, const std::string& label) {
  return rigorous_phase_state(*this, phase, label);
}
std::unique_ptr<LiquidWaterProperties> RigorousProvider::liquid_water_stage(const std::string& label) {
  return rigorous_liquid_water_stage(*this, label);
}

// The key names are ignored, so this gives the same stage as two_liquid_stage.
std::unique_ptr<TwoLiquidProperties> RigorousProvider::key_component_stage(const std::string& label,
                                                                   const std::vector<std::string>&) {
  // The platform's liquids carry no labels: the unit's unknowns keep them.
  return rigorous_two_liquid_stage(*this, label);
}

std::unique_ptr<SettlerProperties> RigorousProvider::settler(const std::string& label, const std::vector<std::string>&) {
  // The platform's liquids carry no labels: the unit's unknowns keep them.
  return rigorous_settler(*this, label);
}

}  // namespace lpsim
