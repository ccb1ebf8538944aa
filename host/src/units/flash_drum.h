// A flash drum of fixed volume with liquid and vapour holdup: one inlet enters, the heat duty is
// added, liquid leaves in proportion to the liquid holdup, vapour through a valve to the outlet
// pressure. Unknowns: T, P, x, y and the two phase holdups; the integrator carries the component
// holdups and the internal energy. Outlets: "liquid" and "vapour".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "case/unit_registry.h"
#include "units/holdup_unit_parts.h"
#include "properties/properties.h"
#include "flowsheet/unit_operation.h"

namespace lpsim {


struct FlashDrumSpec {
  DrumVessel vessel;
  double liquid_outflow_per_s = 0.0;         // L = k_L * liquid holdup
  double duty_kW = 0.0;
  std::optional<DutyRamp> duty_ramp;
  // Starting estimate of the initial steady state.
  double guess_T_C = 0.0;
  double guess_P_bar = 0.0;
  double guess_vapour_fraction = 0.05;
  std::vector<double> guess_x, guess_y;

  double duty_at_kW(double t_s) const;
};

class FlashDrum final : public UnitOperation {
 public:
  FlashDrum(std::string id, FlashDrumSpec spec, std::vector<std::string> component_ids, PropertyProvider& provider);
  const char* type() const override { return "flash_drum"; }

  std::vector<Quantity> unknowns() const override;
  std::size_t holdup_count() const override { return n_ + 1; }
  std::vector<std::string> outlet_ports() const override { return {"liquid", "vapour"}; }
  std::size_t inlet_count() const override { return 1; }

  void at_time(double t_s) override { duty_GJ_per_s_ = spec_.duty_at_kW(t_s) * 1e-6; }
  std::vector<double> event_times() const override {
    return spec_.duty_ramp ? ramp_events(std::span<const DutyRamp>(&*spec_.duty_ramp, 1)) : std::vector<double>{};
  }
  void start() override;
  void initial_guess(VecRef u) override;
  void begin_solve() override { props_->begin_solve(); }
  void evaluate(VecView u, UnitEquations& eq, VecRef holdups) override;
  std::string why_not_solved(VecView u) const override;
  bool after_converged(VecView u) override { return props_->refresh(stage(u)); }
  bool prepare_step(VecView predicted) override { return props_->prefit(stage(predicted)); }
  std::vector<Quantity> reported() const override;
  void report(VecView u, double t_s, std::vector<double>& out) const override;

  // Positions of the unknowns.
  static constexpr std::size_t iT = 0, iP = 1;
  std::size_t ix(std::size_t i) const { return 2 + i; }
  std::size_t iy(std::size_t i) const { return 2 + n_ + i; }
  std::size_t iML() const { return 2 + 2 * n_; }
  std::size_t iMV() const { return 3 + 2 * n_; }
  StageState stage(VecView u) const;
  StageProperties& properties() { return *props_; }

 private:
  void equilibrium_rows(UnitEquations& eq, std::size_t n);
  void summation_rows(UnitEquations& eq, const Vec& x);

  FlashDrumSpec spec_;
  std::vector<std::string> ids_;
  std::size_t n_;
  std::unique_ptr<StageProperties> props_;
  double duty_GJ_per_s_ = 0.0;
  double flow_scale_ = 0.0, energy_scale_ = 0.0;  // of the balances, from the inlet at the start
  // Work storage reused by every evaluation.
  EquilibriumRows eq_;
  SummationRow sum_;
  Scalar hL_, hV_, vL_, vV_;
  Vec x_, y_;
  Vec x_phase_, y_phase_;  // the same clipped at zero, for the phase properties
};

// The case file's "flash_drum" type: its schema and how it reads itself.
UnitType flash_drum_unit_type();

}  // namespace lpsim
