// A feed: a source stream of given flow, temperature, pressure and composition (with an optional
// step in composition). No unknowns; its phases and enthalpy at its own temperature and pressure
// come from the property provider's flash (the platform's, in both modes). Outlet: "outlet".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "case/unit_registry.h"
#include "properties/properties.h"
#include "flowsheet/unit_operation.h"

namespace lpsim {

struct CompositionStep {
  double time_s = 0.0;
  std::vector<double> z;
};

struct FeedSpec {
  double flow_kmol_per_h = 0.0;
  double T_C = 0.0;
  double P_bar = 0.0;
  std::vector<double> z;
  std::optional<CompositionStep> step;
  // The phases its flash may find: those the case's components and free-water method allow.
  PhaseSet phases = PhaseSet::vapour_liquid;

  const std::vector<double>& composition(double t_s) const;
};

class Feed final : public UnitOperation {
 public:
  Feed(std::string id, FeedSpec spec, PropertyProvider& provider);
  const char* type() const override { return "feed"; }

  std::vector<Quantity> unknowns() const override { return {}; }
  std::vector<std::string> outlet_ports() const override { return {"outlet"}; }
  void at_time(double t_s) override;
  std::vector<double> event_times() const override {
    return spec_.step ? std::vector<double>{spec_.step->time_s} : std::vector<double>{};
  }
  void initial_guess(VecRef) override {}
  void evaluate(VecView, UnitEquations&, VecRef) override {}
  std::vector<Quantity> reported() const override { return {{"vapour_fraction", Kind::other}}; }
  void report(VecView, double, std::vector<double>& out) const override { out.push_back(flashed_.vapour_fraction); }

 private:
  FeedSpec spec_;
  PropertyProvider& provider_;
  const std::vector<double>* flashed_for_ = nullptr;  // the composition flashed_ is for
  FlashResult flashed_;
};

// The phases a feed of the case may hold: free water when the case has a free-water method and
// water among its components; two liquids when water is among them without one, or a unit holds
// two liquids; otherwise a vapour and one liquid.
PhaseSet feed_phases(const Case& c);

// The case file's "feed" type: its schema and how it reads itself.
UnitType feed_unit_type();

}  // namespace lpsim
