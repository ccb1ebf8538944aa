// Properties from the module's local models: every value and derivative comes from an LM55IF_
// entry point reading the data set that the stage's own pFlash2_par instance keeps fitted to it.
#pragma once

#include <string>
#include <vector>

#include "modulelink/module_bindings.h"
#include "properties/properties.h"

namespace lpsim {

class LocalProvider final : public PropertyProvider {
 public:
  LocalProvider(const Module& module, int64_t host_record, const std::vector<std::string>& component_ids,
                bool k_relaxation, double model_error_limit, const TerminalMessageSink* sink);
  // Releases the data sets of every instance (pFlash2_par with ICALL = 2).
  ~LocalProvider() override;
  const char* name() const override { return "local"; }
  std::unique_ptr<StageProperties> stage(PhaseSet phases, const std::string& label) override;
  // By the platform's flash, in both modes.
  FlashResult flash(double T_C, double P_bar, const Vec& z, PhaseSet phases, const std::string& label) override;

  // Shared by the instances.
  const Module& module;
  const int64_t host_record;
  const std::vector<std::string> ids;
  const bool k_relaxation;
  // A converged solve is repeated when a fresh fit's values at its state differ from those of
  // the models it used by more than this (relative; see ModelError).
  const double model_error_limit;
  const TerminalMessageSink* const sink;
  bool datasets_live = false;  // some instance has precalled
};

}  // namespace lpsim
