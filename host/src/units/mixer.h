// An adiabatic mixer: its inlets' flows, components and enthalpy flows add up in its outlet, which
// takes the lowest inlet pressure. No unknowns of its own: the outlet is a function of the inlets,
// with their derivatives carried through. Outlet: the unit's id (port "outlet").
#pragma once

#include <string>
#include <vector>

#include "case/unit_registry.h"

namespace lpsim {

class Mixer final : public UnitOperation {
 public:
  Mixer(std::string id, std::size_t inlets) : UnitOperation(std::move(id)), inlets_(inlets) {}
  const char* type() const override { return "mixer"; }

  std::vector<Quantity> unknowns() const override { return {}; }
  std::vector<std::string> outlet_ports() const override { return {"outlet"}; }
  std::size_t inlet_count() const override { return inlets_; }
  void initial_guess(VecRef) override {}
  void evaluate(VecView u, UnitEquations& eq, VecRef holdups) override;
  std::vector<Quantity> reported() const override;
  void report(VecView u, double t_s, std::vector<double>& out) const override;

 private:
  std::size_t inlets_;
};

// The case file's "mixer" type.
UnitType mixer_unit_type();

}  // namespace lpsim
