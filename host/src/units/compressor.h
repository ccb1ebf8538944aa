// A compressor or an expander of a vapour, without holdup: the outlet pressure and the isentropic
// efficiency are given; the isentropic outlet temperature T_s follows from the entropy balance
// s(T_s, P_out) = s(T_in, P_in), the outlet's enthalpy from the efficiency (compressor:
// h_out - h_in = (h_s - h_in) / efficiency; expander: h_out - h_in = efficiency (h_s - h_in)),
// and the outlet temperature from that enthalpy. Unknowns: T_in, T_out, T_s. Outlet: "outlet".
#pragma once

#include "units/machine_parts.h"

namespace lpsim {

class Compressor final : public Machine {
 public:
  Compressor(std::string id, MachineSpec spec, bool expander, std::size_t n, PropertyProvider& provider);
  const char* type() const override { return expander_ ? "expander" : "compressor"; }

  std::vector<Quantity> unknowns() const override;
  void initial_guess(VecRef u) override;
  void evaluate(VecView u, UnitEquations& eq, VecRef holdups) override;

  static constexpr std::size_t iTs = 2;

 private:
  // The enthalpy change over the isentropic one: 1 / efficiency or efficiency.
  double work_factor() const { return expander_ ? spec_.efficiency : 1.0 / spec_.efficiency; }
  bool expander_;
  Scalar s_in_, s_s_, h_s_, h_out_;
};

// The case file's "compressor" and "expander" types.
UnitType compressor_unit_type();
UnitType expander_unit_type();

}  // namespace lpsim
