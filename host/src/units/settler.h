// A settler: a liquid that splits in two enters, and the two liquids leave apart, without a
// vapour, adiabatic, at the inlet's pressure and without holdup. Liquid 2 is the one richer in
// the case's key components (a methanol-rich liquid beside a hydrocarbon-rich one, say), and the
// labels stay on those phases whatever their densities. Unknowns: T, the two outlet flows and
// both liquids' compositions. Outlets: "liquid1" and "liquid2".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "case/unit_registry.h"
#include "properties/machine_properties.h"

namespace lpsim {

struct SettlerSpec {
  std::vector<std::string> key_components;
  double guess_T_C = 25.0;
  std::vector<double> guess_x1, guess_x2;
  double guess_liquid1_kmol_per_h = 1.0, guess_liquid2_kmol_per_h = 1.0;
};

class Settler final : public UnitOperation {
 public:
  Settler(std::string id, SettlerSpec spec, std::vector<std::string> component_ids, PropertyProvider& provider);
  const char* type() const override { return "settler"; }

  std::vector<Quantity> unknowns() const override;
  std::vector<std::string> outlet_ports() const override { return {"liquid1", "liquid2"}; }
  std::size_t inlet_count() const override { return 1; }
  void initial_guess(VecRef u) override;
  void evaluate(VecView u, UnitEquations& eq, VecRef holdups) override;
  bool after_converged(VecView u) override;
  std::vector<Quantity> reported() const override;
  void report(VecView u, double t_s, std::vector<double>& out) const override;

  // Positions of the unknowns.
  static constexpr std::size_t iT = 0, iL1 = 1, iL2 = 2;
  std::size_t ix1(std::size_t i) const { return 3 + i; }
  std::size_t ix2(std::size_t i) const { return 3 + n_ + i; }

 private:
  void balance_rows(UnitEquations& eq, VecView u);
  void equilibrium_rows(UnitEquations& eq, const Vec& x1, const Vec& x2);
  void write_outlet(UnitEquations& eq, std::size_t k, double L, std::size_t iL, const Vec& x, std::size_t first,
                    const Scalar& h);

  SettlerSpec spec_;
  std::vector<std::string> ids_;
  std::size_t n_;
  std::vector<std::size_t> keys_;  // positions of the key components
  std::unique_ptr<SettlerProperties> props_;
  bool started_ = false;
  double flow_scale_ = 1.0, P_ = 0.0;
  SettlerProperties::Distribution K_;
  Scalar h1_, h2_, v1_, v2_;
};

// The case file's "settler" type.
UnitType settler_unit_type();

}  // namespace lpsim
