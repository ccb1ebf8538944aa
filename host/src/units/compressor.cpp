/*
 * Models a vapour compressor or expander without holdup by three equations in its inlet, outlet
 * and isentropic outlet temperatures. evaluate finds the isentropic temperature by matching
 * entropies, scales the isentropic enthalpy change by the work factor to place the real outlet,
 * then writes the outlet stream and the power. One class and one type builder serve both machines,
 * told apart by the expander flag.
 */
#include "units/compressor.h"

#include "case/case_file.h"
#include "numerics/index.h"

namespace lpsim {

Compressor::Compressor(std::string id, MachineSpec spec, bool expander, std::size_t n, PropertyProvider& provider)
    : Machine(std::move(id), spec, MachinePhase::vapour, n, provider), expander_(expander) {}

std::vector<Quantity> Compressor::unknowns() const {
  return {{"T_in_C", Kind::temperature}, {"T_out_C", Kind::temperature}, {"T_isentropic_C", Kind::temperature}};
}

// The isentropic temperature has no estimate of its own and starts from the outlet's, which it
// equals at an efficiency of 1.
void Compressor::initial_guess(VecRef u) {
  u[iTin] = spec_.guess_inlet_T_C;
  u[iTout] = spec_.guess_outlet_T_C;
  u[iTs] = spec_.guess_outlet_T_C;
}

// Row 0: the inlet's temperature; row 1: the entropy balance; row 2: the outlet's enthalpy.
void Compressor::evaluate(VecView u, UnitEquations& eq, VecRef) {
  start_fits(u);
  const Stream& in = inlet(0);
  const Vec& z = inlet_composition();
  const double P_in = in.P.value, P_out = spec_.outlet_pressure_bar;
  inlet_temperature_row(eq, 0, u[iTin]);

  at_inlet_->entropy(u[iTin], P_in, z, s_in_);
  at_outlet_->entropy(u[iTs], P_out, z, s_s_);
  // The scale multiplies the residual and its derivatives alike, so it changes the row's size but
  // not its solution.
  constexpr double ks = 1.0 / kMachineEntropyScale;
  eq.residual(1, (s_s_.value - s_in_.value) * ks);
  eq.add(1, iTs, s_s_.dT * ks);
  eq.add(1, iTin, -s_in_.dT * ks);
  // in.P.d holds the inlet pressure's derivatives by the flowsheet's unknowns, and the factor
  // completes the chain rule. The outlet pressure is a given constant and adds no term.
  eq.add(1, in.P.d, -s_in_.dP * ks);
  // The composition is the same on both sides, so each fraction acts through the difference of the
  // two entropy derivatives.
  for (std::size_t j = 0; j < n_; ++j) eq.add(1, in.z[j].d, (s_s_.dz[idx(j)] - s_in_.dz[idx(j)]) * ks);

  at_outlet_->enthalpy(u[iTs], P_out, z, h_s_);
  at_outlet_->enthalpy(u[iTout], P_out, z, h_out_);
  const double f = work_factor();
  constexpr double kh = 1.0 / kMachineEnthalpyScale;
  // Sets h_out - h_in = f (h_s - h_in). By the schemas, with an efficiency of 0.75 an isentropic
  // rise of 3 becomes 4 in a compressor, and a fall of 3 becomes 2.25 in an expander.
  eq.residual(2, (h_out_.value - in.h.value - f * (h_s_.value - in.h.value)) * kh);
  eq.add(2, iTout, h_out_.dT * kh);
  eq.add(2, iTs, -f * h_s_.dT * kh);
  // The inlet enthalpy enters twice, as -1 and as +f.
  eq.add(2, in.h.d, (f - 1.0) * kh);
  for (std::size_t j = 0; j < n_; ++j) eq.add(2, in.z[j].d, (h_out_.dz[idx(j)] - f * h_s_.dz[idx(j)]) * kh);

  write_outlet(eq, h_out_);
  // The real outlet's entropy serves only the reported entropy rise; no row depends on it.
  Scalar s_out;
  at_outlet_->entropy(u[iTout], P_out, z, s_out);
  // Positive where the vapour gains enthalpy, as in a compressor, and negative in an expander.
  power_kW_ = in.flow.value * (h_out_.value - in.h.value) * 1e6;
  entropy_rise_kW_per_K_ = in.flow.value * (s_out.value - s_in_.value);
}

namespace {

const Schema kCompressorSchema{
    "unit type compressor",
    "A compressor of a vapour, without holdup: the outlet pressure and the isentropic efficiency are given; the "
    "isentropic outlet temperature follows from the entropy balance, the outlet's enthalpy from the efficiency "
    "(h_out - h_in = (h_s - h_in) / efficiency). Local mode fits the vapour's enthalpy and volume (pVapor_par) and its "
    "entropy (pVap_Entr_par) near the inlet and near the outlet. Outlet: the unit's id (port `outlet`).",
    machine_fields("Isentropic efficiency.")};

const Schema kExpanderSchema{
    "unit type expander",
    "An expander of a vapour, without holdup: as a compressor, with h_out - h_in = efficiency (h_s - h_in). Outlet: the "
    "unit's id (port `outlet`).",
    machine_fields("Isentropic efficiency.")};

UnitType machine_type(const char* name, const Schema& schema, bool expander) {
  UnitType t;
  t.name = name;
  // Only the address is kept, so the schema must outlive the type; both callers pass a namespace
  // constant.
  t.schema = &schema;
  t.inlet_keys = {"inlet"};
  t.outlet_ports = {"outlet"};
  t.local_platform_calls = {"the vapour monitor of each pVapor_par and pVap_Entr_par fit"};
  t.rigorous_platform_calls = {"the phase-property calls"};
  t.parse = [expander](const Reader& r, const std::vector<std::string>&) -> UnitBuilder {
    const MachineSpec s = read_machine(r);
    // The builder holds its own copy of the spec and so does not need the reader later; the
    // component count comes from the case when the unit is built.
    return [s, expander](const std::string& id, const Case& c, PropertyProvider& p) -> std::unique_ptr<UnitOperation> {
      return std::make_unique<Compressor>(id, s, expander, c.components.size(), p);
    };
  };
  return t;
}

}  // namespace

UnitType compressor_unit_type() { return machine_type("compressor", kCompressorSchema, false); }
UnitType expander_unit_type() { return machine_type("expander", kExpanderSchema, true); }

}  // namespace lpsim
