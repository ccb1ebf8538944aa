/*
 * Solves two rows for the temperatures at the pump's ends: the inlet's enthalpy fixes T_in, and
 * that enthalpy plus the work fixes T_out. The shared machine steps supply the fits, the first row
 * and the outlet stream; the second row is written here. Each evaluation also leaves the power and
 * entropy rise that the machine's report returns later.
 */
#include "units/pump.h"

#include <algorithm>

#include "case/case_file.h"
#include "numerics/index.h"
#include "units/holdup_unit_parts.h"

namespace lpsim {

Pump::Pump(std::string id, MachineSpec spec, MachinePhase phase, std::size_t n, PropertyProvider& provider)
    : Machine(std::move(id), spec, phase, n, provider) {}

std::vector<Quantity> Pump::unknowns() const { return {{"T_in_C", Kind::temperature}, {"T_out_C", Kind::temperature}}; }

void Pump::initial_guess(VecRef u) {
  u[iTin] = spec_.guess_inlet_T_C;
  u[iTout] = spec_.guess_outlet_T_C;
}

// Row 0: the inlet's temperature; row 1: the outlet's enthalpy, h_out = h_in + v dP / efficiency.
void Pump::evaluate(VecView u, UnitEquations& eq, VecRef) {
  // The fits must exist before the property calls below, and z must be refilled each time because
  // start_fits returns at once after its first run.
  start_fits(u);
  const Stream& in = inlet(0);
  const Vec& z = inlet_composition();
  const double P_in = in.P.value, P_out = spec_.outlet_pressure_bar;
  inlet_temperature_row(eq, 0, u[iTin]);

  at_inlet_->molar_volume(u[iTin], P_in, z, v_in_);
  at_outlet_->enthalpy(u[iTout], P_out, z, h_out_);
  const double k = kGJ_per_bar_m3 / spec_.efficiency, dP = P_out - P_in;
  constexpr double kh = 1.0 / kMachineEnthalpyScale;
  // The row starts from the inlet stream's enthalpy, not from h_in_, so T_in enters it only
  // through the molar volume.
  eq.residual(1, (h_out_.value - in.h.value - k * v_in_.value * dP) * kh);
  eq.add(1, iTout, h_out_.dT * kh);
  eq.add(1, iTin, -k * v_in_.dT * dP * kh);
  eq.add(1, in.h.d, -kh);
  // d(v dP) / d P_in = v_P dP - v
  eq.add(1, in.P.d, -k * (v_in_.dP * dP - v_in_.value) * kh);
  // The inlet's composition acts twice: on the outlet's enthalpy, as the same mixture leaves, and
  // on the work through the inlet's volume.
  for (std::size_t j = 0; j < n_; ++j) eq.add(1, in.z[j].d, (h_out_.dz[idx(j)] - k * v_in_.dz[idx(j)] * dP) * kh);

  write_outlet(eq, h_out_);
  // The entropies serve the report alone; no row uses them, so their derivatives are not passed
  // on.
  at_inlet_->entropy(u[iTin], P_in, z, s_in_);
  at_outlet_->entropy(u[iTout], P_out, z, s_out_);
  // The factor 1e6 turns GJ/s into kW. For 0.01 kmol/s, 0.1 m3/kmol, a rise of 10 bar and an
  // efficiency of 0.5, k is 2e-4 and the power 0.01 * 2e-4 * 0.1 * 10 * 1e6 = 2 kW.
  power_kW_ = in.flow.value * k * v_in_.value * dP * 1e6;
  entropy_rise_kW_per_K_ = in.flow.value * (s_out_.value - s_in_.value);
}

namespace {

std::vector<Field> pump_fields() {
  std::vector<Field> f = machine_fields("Hydraulic efficiency: the share of the work that raises the pressure.");
  f.push_back(choice_or("phase", "liquid", {"liquid", "water"},
                        "`liquid`: a hydrocarbon liquid (local: pLiquid_par, pLiq_Entr_par); `water`: pure water "
                        "(local: pWat_par, pWat_Entr_par)."));
  return f;
}

const Schema kPumpSchema{
    "unit type pump",
    "A pump of a hydrocarbon liquid or of water, without holdup: the outlet pressure and the efficiency are given; "
    "the work v dP / efficiency goes into the outlet's enthalpy, whose temperature follows; the entropy the "
    "inefficiency makes is reported. Local mode fits the phase's enthalpy and volume and its entropy near the inlet "
    "and near the outlet. Outlet: the unit's id (port `outlet`).",
    pump_fields()};

}  // namespace

UnitType pump_unit_type() {
  UnitType t;
  t.name = "pump";
  t.schema = &kPumpSchema;
  t.inlet_keys = {"inlet"};
  t.outlet_ports = {"outlet"};
  t.local_platform_calls = {"the liquid or water monitor of each fit of the pump's phase"};
  t.rigorous_platform_calls = {"the phase-property calls"};
  t.parse = [](const Reader& r, const std::vector<std::string>& ids) -> UnitBuilder {
    const MachineSpec s = read_machine(r);
    const MachinePhase phase = r.choice("phase") == "water" ? MachinePhase::water : MachinePhase::liquid;
    // Refused while the case is read, with the path of the key, so that the message points at the
    // entry to change.
    if (phase == MachinePhase::water && std::find(ids.begin(), ids.end(), "WATER") == ids.end())
      throw CaseError(r.path("phase"), "a water pump needs WATER among the components");
    return [s, phase](const std::string& id, const Case& c, PropertyProvider& p) -> std::unique_ptr<UnitOperation> {
      return std::make_unique<Pump>(id, s, phase, c.components.size(), p);
    };
  };
  return t;
}

}  // namespace lpsim
