// A splitter: its inlet divided into outlets of fixed fractions of its flow, each of the inlet's
// composition, enthalpy and pressure. No unknowns of its own. Outlets: `id.name` for each name of
// its fractions.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "case/unit_registry.h"

namespace lpsim {

class Splitter final : public UnitOperation {
 public:
  Splitter(std::string id, std::vector<std::pair<std::string, double>> fractions)
      : UnitOperation(std::move(id)), fractions_(std::move(fractions)) {}
  const char* type() const override { return "splitter"; }

  std::vector<Quantity> unknowns() const override { return {}; }
  std::vector<std::string> outlet_ports() const override;
  std::size_t inlet_count() const override { return 1; }
  void initial_guess(VecRef) override {}
  void evaluate(VecView u, UnitEquations& eq, VecRef holdups) override;
  std::vector<Quantity> reported() const override;
  void report(VecView u, double t_s, std::vector<double>& out) const override;

 private:
  std::vector<std::pair<std::string, double>> fractions_;  // by outlet, summing to 1
};

// The case file's "splitter" type.
UnitType splitter_unit_type();

}  // namespace lpsim
