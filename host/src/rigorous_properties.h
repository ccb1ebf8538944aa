// Properties straight from the rigorous platform at every Newton iteration: the equilibrium rows
// from the module's rigorous stage procedure (LM55IF_SPYKXD), enthalpies and volumes from the
// platform's phase monitors. The platform's host-facing API offers no property call of its own,
// so the monitors are called as the platform declares them; they give temperature derivatives,
// and the host forms the pressure and composition derivatives by forward differences.
#pragma once

#include <vector>

#include "local_properties.h"

namespace lpsim {

class RigorousProperties final : public PropertyMethod {
 public:
  // reuse_derivatives: the differences by pressure and composition are formed once per Newton
  // solve and kept for its iterations (a modified Newton method); otherwise at every iteration.
  RigorousProperties(const Module& module, int64_t host_record, std::size_t n, const TerminalMessageSink* sink,
                     bool reuse_derivatives = false);
  const char* name() const override { return "rigorous"; }

  void start(const StageState&) override {}
  void begin_solve() override { liquid_.differences_current = vapour_.differences_current = false; }
  bool refresh(const StageState&) override { return false; }

  void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& out) override;
  void liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) override;
  void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) override;
  void liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) override;
  void vapour_molar_volume(double T, double P, const Vec& y, Scalar& out) override;
  double feed_enthalpy(double T, double P, const Vec& z) override;

 private:
  struct Monitor {
    double h = 0.0, dh_dT = 0.0, v = 0.0, dv_dT = 0.0;  // GJ/kmol, m3/kmol, per K
    bool has_dh_dT = true;
  };
  // Offsets of the context's blocks from TK_SetupCall.
  struct Setup {
    int64_t settings = 0, components = 0, map = 0, flags = 0, weights = 0, options = 0;
  };
  Setup setup();
  // Values and temperature derivatives at host T and P for a host-order composition.
  Monitor monitor(const Setup& o, bool vapour, double T_C, double P_bar, const Vec& z);
  // One monitor call (the composition is normalised here); no heat capacity for IDEAL liquids.
  Monitor monitor_call(const Setup& o, bool vapour, double T_C, double P_bar, const Vec& z);
  // Enthalpy and volume of a phase with all derivatives, kept for the last state asked.
  struct PhaseProps {
    bool valid = false;
    bool differences_current = false;  // dP and dz formed during this Newton solve
    double T = 0.0, P = 0.0;
    Vec z;
    Scalar h, v;
  };
  const PhaseProps& phase(bool vapour, double T, double P, const Vec& z);

  const TerminalMessageSink* sink_;
  int64_t record_;
  std::size_t n_;
  LM55IF_Procedure* stage_;
  PackedCall st_;
  struct {
    std::size_t y, x, T, P, out;
  } st_at_;
  PhaseProps liquid_, vapour_;
  std::vector<double> zk_, phi_, dphi_;
  bool reuse_derivatives_;
};

}  // namespace lpsim
