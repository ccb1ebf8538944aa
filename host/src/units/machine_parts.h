// What the machines that change a stream's pressure share (compressor, expander, pumps): one
// phase passes through without holdup; its inlet temperature is an unknown that the inlet's
// enthalpy fixes, its outlet temperature one that the machine's energy balance fixes. The
// phase's properties are fitted near the inlet and near the outlet state (local models), each
// where it is evaluated. Outlet: the unit's id (port "outlet").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "case/unit_registry.h"
#include "properties/machine_properties.h"

namespace lpsim {

struct MachineSpec {
  double outlet_pressure_bar = 0.0;
  double efficiency = 1.0;  // isentropic (compressor, expander) or hydraulic (pump)
  double guess_inlet_T_C = 25.0, guess_outlet_T_C = 25.0;
};

class Machine : public UnitOperation {
 public:
  Machine(std::string id, MachineSpec spec, MachinePhase phase, std::size_t n, PropertyProvider& provider);

  std::vector<std::string> outlet_ports() const override { return {"outlet"}; }
  std::size_t inlet_count() const override { return 1; }
  bool raises_pressure() const override { return true; }
  bool after_converged(VecView u) override;
  // The power taken (negative: given), the entropy the machine makes, the outlet pressure.
  std::vector<Quantity> reported() const override;
  void report(VecView u, double t_s, std::vector<double>& out) const override;

  // Positions of the unknowns shared by every machine.
  static constexpr std::size_t iTin = 0, iTout = 1;

 protected:
  // The inlet's composition for the properties, and whether the fits were made (the first
  // evaluation makes them at its state: the inlet is known only then).
  const Vec& inlet_composition();
  void start_fits(VecView u);
  // Row r: the inlet phase's enthalpy at T_in is the inlet's, scaled.
  void inlet_temperature_row(UnitEquations& eq, std::size_t r, double T_in);
  // d(row) += factor * d(property at the inlet pressure and composition), besides its T part.
  void add_inlet_dependence(UnitEquations& eq, std::size_t r, const Scalar& s, double factor, bool by_inlet_P);
  // The outlet: the inlet's flow and composition at the outlet pressure, with the outlet
  // phase's enthalpy at T_out.
  void write_outlet(UnitEquations& eq, const Scalar& h_out);
  double pressure_rise() const { return spec_.outlet_pressure_bar - inlet(0).P.value; }

  MachineSpec spec_;
  MachinePhase phase_;
  std::size_t n_;
  std::unique_ptr<PhaseStateProperties> at_inlet_, at_outlet_;
  Scalar h_in_;  // of the last evaluation
  double entropy_rise_kW_per_K_ = 0.0, power_kW_ = 0.0;

 private:
  Vec z_;
  bool started_ = false;
};

// Enthalpy and entropy rows are divided by these.
inline constexpr double kMachineEnthalpyScale = 1e-4;  // GJ/kmol
inline constexpr double kMachineEntropyScale = 0.1;    // kJ/(kmol K)

// Schema entries every machine has.
std::vector<Field> machine_fields(const char* efficiency_meaning);
MachineSpec read_machine(const Reader& r);

}  // namespace lpsim
