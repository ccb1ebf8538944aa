// A three-phase decanter of fixed volume at a controlled temperature: its inlet enters, a
// vapour and two liquids are held, each liquid leaves through its own outlet in proportion to
// its own holdup (its level), the vapour through a valve to the outlet pressure; the duty that
// holds the temperature is an unknown. The labels liquid 1 and liquid 2 stay on the phases they
// were given at the start: the unknowns follow each phase continuously, and where the local
// models' fit exchanges its labels the properties follow (TwoLiquidProperties). Unknowns: T, P,
// x1, x2, y, the three holdups and the duty; the integrator carries the component holdups and
// the internal energy. Outlets: "liquid1", "liquid2" and "vapour".
#pragma once

#include <string>
#include <vector>

#include "case/unit_registry.h"
#include "units/holdup_unit_parts.h"
#include "properties/water_properties.h"

namespace lpsim {

struct DecanterSpec {
  DrumVessel vessel;
  double temperature_C = 0.0;
  double liquid1_outflow_per_s = 0.0;
  double liquid2_outflow_per_s = 0.0;
  double guess_P_bar = 0.0;
  double guess_vapour_fraction = 0.1, guess_liquid2_fraction = 0.4;
  double guess_duty_kW = 0.0;
  std::vector<double> guess_x1, guess_x2, guess_y;
  // Empty: the liquids keep the labels the guess gives them; else local models label them by
  // these components, which gather in liquid 2.
  std::vector<std::string> key_components;
};

class Decanter final : public UnitOperation {
 public:
  Decanter(std::string id, DecanterSpec spec, std::vector<std::string> component_ids, PropertyProvider& provider);
  const char* type() const override { return "decanter"; }

  std::vector<Quantity> unknowns() const override;
  std::size_t holdup_count() const override { return n_ + 1; }
  std::vector<std::string> outlet_ports() const override { return {"liquid1", "liquid2", "vapour"}; }
  std::size_t inlet_count() const override { return 1; }

  void start() override;
  void initial_guess(VecRef u) override;
  void begin_solve() override { props_->begin_solve(); }
  void evaluate(VecView u, UnitEquations& eq, VecRef holdups) override;
  bool after_converged(VecView u) override { return props_->refresh(stage(u)); }
  bool prepare_step(VecView predicted) override { return props_->prefit(stage(predicted)); }
  std::vector<Quantity> reported() const override;
  void report(VecView u, double t_s, std::vector<double>& out) const override;

  static constexpr std::size_t iT = 0, iP = 1;
  std::size_t ix1(std::size_t i) const { return 2 + i; }
  std::size_t ix2(std::size_t i) const { return 2 + n_ + i; }
  std::size_t iy(std::size_t i) const { return 2 + 2 * n_ + i; }
  std::size_t iM1() const { return 2 + 3 * n_; }
  std::size_t iM2() const { return 3 + 3 * n_; }
  std::size_t iMV() const { return 4 + 3 * n_; }
  std::size_t iQ() const { return 5 + 3 * n_; }
  StageState stage(VecView u) const;
  TwoLiquidProperties& properties() { return *props_; }

 private:
  void equilibrium_rows(UnitEquations& eq);
  void summation_rows(UnitEquations& eq, const Vec& x1, const Vec& x2, const Vec& y);

  DecanterSpec spec_;
  std::vector<std::string> ids_;
  std::size_t n_;
  std::unique_ptr<TwoLiquidProperties> props_;
  double flow_scale_ = 0.0, energy_scale_ = 0.0;
  EquilibriumRows eq_;
  LiquidLiquidRows ll_;
  Scalar h1_, h2_, hV_, v1_, v2_, vV_;
};

UnitType decanter_unit_type();

}  // namespace lpsim
