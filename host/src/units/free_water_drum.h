// A drum of fixed volume that holds a vapour, a water-free hydrocarbon liquid and free water:
// its inlet enters, the heat duty is added, the hydrocarbon liquid leaves in proportion to its
// holdup, the free water through the boot in proportion to its own, the vapour through a valve
// to the outlet pressure. Water does not dissolve in the hydrocarbon liquid; whether free water
// stands is decided by the equations: its holdup and the vapour's undersaturation in water
// (1 - y_water / K_water) are complementary (both non-negative, one of them zero), stated as
// one smooth Fischer-Burmeister row, so free water appears and vanishes as the state moves.
// Unknowns: T, P, x, y and the three phase holdups; the integrator carries the component
// holdups and the internal energy. Outlets: "liquid", "vapour" and "free_water".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "case/unit_registry.h"
#include "units/holdup_unit_parts.h"
#include "properties/water_properties.h"

namespace lpsim {

struct FreeWaterDrumSpec {
  DrumVessel vessel;
  double liquid_outflow_per_s = 0.0;      // L = k_L * hydrocarbon liquid holdup
  double free_water_outflow_per_s = 0.0;  // W = k_W * free-water holdup (the boot)
  double duty_kW = 0.0;
  std::vector<DutyRamp> duty_ramps;  // in order; each starts from the duty the one before left
  double guess_T_C = 0.0, guess_P_bar = 0.0;
  double guess_vapour_fraction = 0.5, guess_free_water_fraction = 0.0;
  std::vector<double> guess_x, guess_y;

  double duty_at_kW(double t_s) const;
};

class FreeWaterDrum final : public UnitOperation {
 public:
  FreeWaterDrum(std::string id, FreeWaterDrumSpec spec, std::vector<std::string> component_ids,
                PropertyProvider& provider);
  const char* type() const override { return "free_water_drum"; }

  std::vector<Quantity> unknowns() const override;
  std::size_t holdup_count() const override { return n_ + 1; }
  std::vector<std::string> outlet_ports() const override { return {"liquid", "vapour", "free_water"}; }
  std::size_t inlet_count() const override { return 1; }

  void at_time(double t_s) override { duty_GJ_per_s_ = spec_.duty_at_kW(t_s) * 1e-6; }
  std::vector<double> event_times() const override { return ramp_events(spec_.duty_ramps); }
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
  std::size_t iMW() const { return 4 + 2 * n_; }
  std::size_t water() const { return w_; }
  StageState stage(VecView u) const;
  FreeWaterProperties& properties() { return *props_; }

 private:
  void equilibrium_rows(UnitEquations& eq, double x_water);
  void complementarity_row(UnitEquations& eq, const Vec& y, double MW);
  void summation_rows(UnitEquations& eq, const Vec& x, double x_water);
  void write_outlets(UnitEquations& eq, const Vec& x, const Vec& y, double P, double ML, double MW);

  FreeWaterDrumSpec spec_;
  std::vector<std::string> ids_;
  std::size_t n_, w_;
  std::unique_ptr<FreeWaterProperties> props_;
  double duty_GJ_per_s_ = 0.0;
  double flow_scale_ = 0.0, energy_scale_ = 0.0;
  EquilibriumRows eq_;
  SummationRow sum_;
  Scalar hL_, hV_, hW_, vL_, vV_, vW_, Kw_;
};

// The case file's "free_water_drum" type.
UnitType free_water_drum_unit_type();

}  // namespace lpsim
