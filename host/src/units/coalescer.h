// A coalescer: a hydrocarbon liquid with free water enters; the free water settles out and
// leaves through the boot, the liquid leaves saturated with the water it dissolves, both at the
// inlet's pressure, adiabatic and without holdup. The water dissolved follows water's
// distribution between the liquid and free water (x_water K = 1); whether free water stands is
// decided by the equations: its flow and the liquid's undersaturation in water (1 - x_water K)
// are complementary, one smooth Fischer-Burmeister row. Unknowns: T, the liquid's x, the two
// outlet flows. Outlets: "liquid" and "free_water".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "case/unit_registry.h"
#include "properties/machine_properties.h"

namespace lpsim {

struct CoalescerSpec {
  double guess_T_C = 25.0;
  std::vector<double> guess_x;  // the liquid's mole fractions, water included
  double guess_liquid_kmol_per_h = 1.0, guess_free_water_kmol_per_h = 0.0;
};

class Coalescer final : public UnitOperation {
 public:
  Coalescer(std::string id, CoalescerSpec spec, std::vector<std::string> component_ids, PropertyProvider& provider);
  const char* type() const override { return "coalescer"; }

  std::vector<Quantity> unknowns() const override;
  std::vector<std::string> outlet_ports() const override { return {"liquid", "free_water"}; }
  std::size_t inlet_count() const override { return 1; }
  void initial_guess(VecRef u) override;
  void evaluate(VecView u, UnitEquations& eq, VecRef holdups) override;
  bool after_converged(VecView u) override;
  std::vector<Quantity> reported() const override;
  void report(VecView u, double t_s, std::vector<double>& out) const override;

  // Positions of the unknowns.
  static constexpr std::size_t iT = 0, iL = 1, iW = 2;
  std::size_t ix(std::size_t i) const { return 3 + i; }

 private:
  void balance_rows(UnitEquations& eq, VecView u, const Vec& x);
  void saturation_row(UnitEquations& eq, const Vec& x, double W);
  void write_outlets(UnitEquations& eq, const Vec& x, double L, double W);

  CoalescerSpec spec_;
  std::vector<std::string> ids_;
  std::size_t n_, w_;
  std::unique_ptr<LiquidWaterProperties> props_;
  bool started_ = false;
  double flow_scale_ = 1.0, P_ = 0.0;
  Scalar K_, hL_, hW_, vL_, vW_;
};

// The case file's "coalescer" type.
UnitType coalescer_unit_type();

}  // namespace lpsim
