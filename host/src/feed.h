// A feed: a source stream of given flow, temperature, pressure and composition (with an optional
// step in composition), entering as a liquid. No unknowns; its enthalpy comes from a stage
// instance of its own, fitted at the feed's state. Outlet: "outlet".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "case_file.h"
#include "properties.h"
#include "unit_operation.h"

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

  const std::vector<double>& composition(double t_s) const;
};

class Feed final : public UnitOperation {
 public:
  Feed(std::string id, FeedSpec spec, PropertyProvider& provider);
  const char* type() const override { return "feed"; }

  std::vector<Quantity> unknowns() const override { return {}; }
  std::vector<std::string> outlet_ports() const override { return {"outlet"}; }
  void at_time(double t_s) override;
  void initial_guess(VecRef) override {}
  void evaluate(VecView, UnitEquations&, VecRef) override {}

 private:
  FeedSpec spec_;
  std::unique_ptr<StageProperties> props_;
  bool started_ = false;
  const std::vector<double>* fitted_ = nullptr;  // the composition the enthalpy is for
};

// The case file's "feed" type: its schema and how it reads itself.
UnitType feed_unit_type();

}  // namespace lpsim
