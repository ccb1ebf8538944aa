// The module's phase-fraction relation (SPPHASEF) of one tray, in both modes: the product
// relation a b = 1 with its history-based Jacobian, one state vector per tray.
#pragma once

#include <cstdint>
#include <vector>

#include "modulelink/column_bindings.h"
#include "properties/properties.h"

namespace lpsim {

class ModulePhaseFraction final : public PhaseFractionRelation {
 public:
  // Counts its calls in the provider's tally.
  ModulePhaseFraction(const Module& m, int64_t host_record, const TerminalMessageSink* sink,
                      const PropertyProvider& provider);
  // r = 1 - a b and its derivatives; the history moves with every call that forms them. Where
  // the evaluation forms no Jacobian (residuals alone) the call is made in call mode 0: the
  // history then stays, so that an integrator's many residual calls at nearby states do not
  // make its slopes at the corner; dr_da and dr_db are then 0.
  void evaluate(double a, double b, double& r, double& dr_da, double& dr_db) override;
  std::vector<double> history() const override { return state_; }
  // Calls at the corner where both a and b are below SPPHASEF's threshold of 1e-13, where its
  // slopes come from the history.
  long corner_calls() const override { return corner_calls_; }

 private:
  PhaseFractionBinding binding_;
  int64_t host_record_;
  const TerminalMessageSink* sink_;
  const PropertyProvider& provider_;
  std::vector<double> state_;
  long corner_calls_ = 0;
};

}  // namespace lpsim
