// A pump of a hydrocarbon liquid or of water, without holdup: the outlet pressure and the
// efficiency are given; the liquid's work is v dP over the efficiency (v the inlet's molar
// volume), all of it going into the outlet's enthalpy, whose temperature follows. The entropy
// the inefficiency makes is reported. Unknowns: T_in, T_out. Outlet: "outlet".
#pragma once

#include "units/machine_parts.h"

namespace lpsim {

class Pump final : public Machine {
 public:
  Pump(std::string id, MachineSpec spec, MachinePhase phase, std::size_t n, PropertyProvider& provider);
  const char* type() const override { return "pump"; }

  std::vector<Quantity> unknowns() const override;
  void initial_guess(VecRef u) override;
  void evaluate(VecView u, UnitEquations& eq, VecRef holdups) override;

 private:
  Scalar v_in_, h_out_, s_in_, s_out_;
};

// The case file's "pump" type.
UnitType pump_unit_type();

}  // namespace lpsim
