// Properties from the module's local models: every value and derivative comes from an LM55IF_
// entry point reading the data set that the stage's own parameter-procedure instance keeps
// fitted to it.
#pragma once

#include <string>
#include <vector>

#include "properties/local/local_context.h"

namespace lpsim {

class LocalProvider final : public PropertyProvider {
 public:
  LocalProvider(const Module& module, int64_t host_record, const std::vector<std::string>& component_ids,
                bool k_relaxation, double model_error_limit, const TerminalMessageSink* sink);
  // Releases the data sets of every instance (pFlash2_par with ICALL = 2).
  ~LocalProvider() override;
  const char* name() const override { return "local"; }
  bool fitted_models() const override { return true; }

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

  const LocalContext& context() const { return context_; }

 private:
  LocalContext context_;
};

}  // namespace lpsim
