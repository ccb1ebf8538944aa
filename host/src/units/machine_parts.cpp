/*
 * Supplies the steps a pressure-changing machine builds its evaluation from: an inlet composition
 * floored at zero, one property fit at each end, the row that ties T_in to the inlet's enthalpy,
 * and the outlet stream. An evaluation calls start_fits and inlet_composition first, because the
 * inlet row reads the composition they leave in z_. It then leaves the power and the entropy rise
 * for report, and after_converged refreshes both fits at the solution.
 */
#include "units/machine_parts.h"

#include "case/case_file.h"
#include "numerics/index.h"
#include "units/holdup_unit_parts.h"

namespace lpsim {

Machine::Machine(std::string id, MachineSpec spec, MachinePhase phase, std::size_t n, PropertyProvider& provider)
    : UnitOperation(std::move(id)), spec_(spec), phase_(phase), n_(n),
      at_inlet_(provider.phase_state(phase, this->id() + ".inlet")),
      at_outlet_(provider.phase_state(phase, this->id() + ".outlet")) {}

// Mole fractions below 0 become 0 for the properties, without scaling the rest back to a sum of 1.
// The reference is to z_, so the next call overwrites what it shows.
const Vec& Machine::inlet_composition() {
  const Stream& in = inlet(0);
  z_.resize(idx(n_));
  for (std::size_t j = 0; j < n_; ++j) z_[idx(j)] = std::max(in.z[j].value, 0.0);
  return z_;
}

void Machine::start_fits(VecView u) {
  if (started_) return;
  const Vec& z = inlet_composition();
  at_inlet_->start(u[iTin], inlet(0).P.value, z);
  at_outlet_->start(u[iTout], spec_.outlet_pressure_bar, z);
  started_ = true;
}

bool Machine::after_converged(VecView u) {
  const Vec& z = inlet_composition();
  // Both refreshes run before their results are joined: a direct || would skip the outlet's fit
  // whenever the inlet's returned true.
  const bool in = at_inlet_->refresh(u[iTin], inlet(0).P.value, z);
  const bool out = at_outlet_->refresh(u[iTout], spec_.outlet_pressure_bar, z);
  return in || out;
}

std::vector<Quantity> Machine::reported() const {
  return {{"power_kW", Kind::duty}, {"entropy_rise_kW_per_K", Kind::other}, {"P_out_bar", Kind::pressure}};
}

void Machine::report(VecView, double, std::vector<double>& out) const {
  out.push_back(power_kW_);
  out.push_back(entropy_rise_kW_per_K_);
  out.push_back(spec_.outlet_pressure_bar);
}

// Reads z_ as it stands, so inlet_composition must have run for the present inlet; start_fits
// alone fills it only the first time.
void Machine::inlet_temperature_row(UnitEquations& eq, std::size_t r, double T_in) {
  const Stream& in = inlet(0);
  at_inlet_->enthalpy(T_in, in.P.value, z_, h_in_);
  eq.residual(r, (h_in_.value - in.h.value) / kMachineEnthalpyScale);
  eq.add(r, iTin, h_in_.dT / kMachineEnthalpyScale);
  add_inlet_dependence(eq, r, h_in_, 1.0 / kMachineEnthalpyScale, true);
  eq.add(r, in.h.d, -1.0 / kMachineEnthalpyScale);
}

void Machine::add_inlet_dependence(UnitEquations& eq, std::size_t r, const Scalar& s, double factor, bool by_inlet_P) {
  const Stream& in = inlet(0);
  if (by_inlet_P) eq.add(r, in.P.d, factor * s.dP);
  for (std::size_t j = 0; j < n_; ++j) eq.add(r, in.z[j].d, factor * s.dz[idx(j)]);
}

void Machine::write_outlet(UnitEquations& eq, const Scalar& h_out) {
  const Stream& in = inlet(0);
  Stream& out = outlet(0);
  out.flow = in.flow;
  out.z = in.z;
  out.P.set(spec_.outlet_pressure_bar);
  out.h.set(h_out.value, {{eq.column(iTout), h_out.dT}});
  // The outlet pressure is a constant, so the outlet's enthalpy varies only with T_out and the
  // inlet's mole fractions, whose own derivatives are chained in here.
  for (std::size_t j = 0; j < n_; ++j) out.h.add_derivatives(in.z[j], h_out.dz[idx(j)]);
}

std::vector<Field> machine_fields(const char* efficiency_meaning) {
  return {inlet_field(),
          number("outlet_pressure_bar", "bar", 0.0, 1000.0, "The outlet's pressure.", true),
          number("efficiency", "", 0.0, 1.0, efficiency_meaning, true),
          number_or("inlet_T_C", "C", 25.0, -200.0, 1000.0, "A guess of the inlet's temperature."),
          number_or("outlet_T_C", "C", 25.0, -200.0, 1000.0, "A guess of the outlet's temperature.")};
}

MachineSpec read_machine(const Reader& r) {
  MachineSpec s;
  s.outlet_pressure_bar = r.number("outlet_pressure_bar");
  s.efficiency = r.number("efficiency");
  s.guess_inlet_T_C = r.number("inlet_T_C");
  s.guess_outlet_T_C = r.number("outlet_T_C");
  return s;
}

}  // namespace lpsim
