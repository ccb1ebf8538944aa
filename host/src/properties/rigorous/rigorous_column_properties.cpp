// Rigorous forms of a column's properties: the trays' Murphree relation and the single-phase
// liquid and vapour from the platform at every call.
#include "properties/rigorous/rigorous_properties.h"
#include "properties/rigorous/rigorous_stages.h"
#include "properties/timed_tray.h"
#include "modulelink/column_bindings.h"
#include "thermoplatform/context.h"

namespace lpsim {

namespace {

constexpr const char* kRigorousWhy = "the column in rigorous mode";

// Rigorous: SPYKX_MURPHREED, the platform's K-values and their derivatives at every call
// (SPYKX_MURPHREE, the values alone, where no Jacobian is formed).
class RigorousTray final : public TimedTray {
 public:
  RigorousTray(RigorousProvider& p, const std::string& label)
      : TimedTray(p, label, &PropertyCounters::host_platform_s, 1), p_(p), mb_(p.module, p.n, kRigorousWhy) {}

  void murphree(double T, double P, const Vec& x, const Vec& y, const Vec& yin, double E, double s,
                MurphreeRows& out) override {
    const auto n = x.size();
    size_rows(out, n);
    PackedCall& c = mb_.call;
    c.set(mb_.y, y);
    c.set(mb_.x, x);
    c.set(mb_.E, Vec::Constant(n, E));
    c.set(mb_.s, s);
    c.set(mb_.yin, yin);
    c.set(mb_.T, T);
    c.set(mb_.P, P);
    const bool derivatives = p_.needs_all();
    evaluate_timed(mb_, p_.host_record, p_.sink, p_.tally().counters, nullptr, derivatives);
    for (Eigen::Index i = 0; i < n; ++i) {
      const auto r = static_cast<std::size_t>(i);
      out.r[i] = c.get(mb_.r, r);
      if (!derivatives) {
        out.ds[i] = out.dT[i] = out.dP[i] = 0.0;
        continue;
      }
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

// Rigorous single phase: the platform's phase properties at every call.
class RigorousSinglePhase final : public SinglePhaseProperties {
 public:
  RigorousSinglePhase(RigorousProvider& p, bool vapour, std::string label)
      : p_(p), vapour_(vapour), label_(std::move(label)), dz_(3 * p.n) {}

  void start(double, double, const Vec&) override {}
  bool refresh(double, double, const Vec&) override { return false; }

  // With its composition derivatives unless the evaluation reads no enthalpy derivative.
  void enthalpy(double T, double P, const Vec& z, Scalar& out) override {
    Timed t(p_.tally().counters.host_platform_s);
    const bool dz = p_.needs_enthalpies();
    const TpPhaseProperties r =
        platform_phase_properties(p_.host_record, vapour_ ? TP_PHASE_VAPOUR : TP_PHASE_LIQUID, T, P, z,
                                  dz ? dz_.data() : nullptr, vapour_ ? "vapour" : "liquid", label_);
    out.value = r.enthalpy;
    out.dT = r.enthalpy_dT;
    out.dP = r.enthalpy_dP;
    if (dz)
      out.dz = Eigen::Map<const Vec>(dz_.data(), z.size());
    else
      out.dz.setZero(z.size());
  }

 private:
  RigorousProvider& p_;
  bool vapour_;
  std::string label_;
  std::vector<double> dz_;
};

}  // namespace

std::unique_ptr<TrayProperties> rigorous_tray(RigorousProvider& p, const std::string& label) {
  return std::make_unique<RigorousTray>(p, label);
}

std::unique_ptr<SinglePhaseProperties> rigorous_single_phase(RigorousProvider& p, bool vapour, const std::string& label) {
  return std::make_unique<RigorousSinglePhase>(p, vapour, label);
}

}  // namespace lpsim
