// Properties straight from the rigorous platform at every Newton iteration: the equilibrium rows
// from the module's rigorous stage procedure (LM55IF_SPYKXD, or LM55IF_SPYKX for the values
// alone where no Jacobian is formed), enthalpies and volumes with their derivatives from the
// platform's host-facing phase-property call (tp_phase_properties).
#pragma once

#include <string>

#include "modulelink/module_bindings.h"
#include "properties/properties.h"
#include "thermoplatform/context.h"

namespace lpsim {

// The platform's properties of one phase (a TP_PHASE_* value) of composition z at T [C] and P
// [bar] (tp_phase_properties), with the composition derivatives into dz when it is not null; a
// refusal is a PropertyError naming the phase (what: "liquid", "free-water") and the stage
// (label).
TpPhaseProperties platform_phase_properties(int64_t host_record, int64_t phase, double T, double P, const Vec& z,
                                            double* dz, const std::string& what, const std::string& label);

// Water's position in the host's component order of the context; a PropertyError naming the
// stage (label) when the context holds no water.
std::size_t platform_water_index(int64_t host_record, const std::string& label);

class RigorousProvider final : public PropertyProvider {
 public:
  // reuse_derivatives: the composition derivatives of the phase properties are asked for once
  // per Newton solve and kept for its iterations (a modified Newton method); otherwise at every
  // iteration.
  RigorousProvider(const Module& module, int64_t host_record, std::size_t n, const TerminalMessageSink* sink,
                   bool reuse_derivatives = false);
  const char* name() const override { return "rigorous"; }
  std::unique_ptr<StageProperties> two_phase_stage(const std::string& label) override;
  std::unique_ptr<FreeWaterProperties> free_water_stage(const std::string& label) override;
  std::unique_ptr<TwoLiquidProperties> two_liquid_stage(const std::string& label) override;
  std::unique_ptr<TwoLiquidProperties> key_component_stage(const std::string& label,
                                                           const std::vector<std::string>& keys) override;
  std::unique_ptr<TrayProperties> tray(const std::string& label) override;
  std::unique_ptr<FreeWaterTrayProperties> free_water_tray(const std::string& label, std::size_t water) override;
  std::unique_ptr<SinglePhaseProperties> single_phase(bool vapour, const std::string& label) override;
  std::unique_ptr<PhaseFractionRelation> phase_fraction_relation(const std::string& label) override;
  std::unique_ptr<PhaseStateProperties> phase_state(MachinePhase phase, const std::string& label) override;
  std::unique_ptr<LiquidWaterProperties> liquid_water_stage(const std::string& label) override;
  std::unique_ptr<SettlerProperties> settler(const std::string& label, const std::vector<std::string>& keys) override;
  // By the platform's flash, in both modes.
  FlashResult flash(double T_C, double P_bar, const Vec& z, PhaseSet phases, const std::string& label) override;
  std::string note() const override;

  const Module& module;
  const int64_t host_record;
  const std::size_t n;
  const TerminalMessageSink* const sink;
  const bool reuse_derivatives;
};

}  // namespace lpsim
