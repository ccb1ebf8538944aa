/*
 * Turns one inlet stream into several outlets by direct assignment, adding no unknowns or equation
 * rows to the solver. The order of the fractions list ties everything together: entry k names port
 * k, scales outlet k and labels reported value k. The unit type reads that same list from the
 * case, first for port names and then to build the unit.
 */
#include "units/splitter.h"

#include "case/case_file.h"
#include "units/holdup_unit_parts.h"

namespace lpsim {

std::vector<std::string> Splitter::outlet_ports() const {
  std::vector<std::string> ports;
  for (const auto& [name, fraction] : fractions_) ports.push_back(name);
  return ports;
}

void Splitter::evaluate(VecView, UnitEquations&, VecRef) {
  const Stream& in = inlet(0);
  for (std::size_t k = 0; k < fractions_.size(); ++k) {
    Stream& out = outlet(k);
    const double f = fractions_[k].second;
    out.flow.set(f * in.flow.value);
    // Since f is constant, the outlet flow's derivatives are the inlet's scaled by f.
    out.flow.add_derivatives(in.flow, f);
    out.z = in.z;
    out.h = in.h;
    out.P = in.P;
  }
}

std::vector<Quantity> Splitter::reported() const {
  std::vector<Quantity> q;
  for (const auto& [name, fraction] : fractions_) q.push_back({name + "_kmol_per_h", Kind::flow});
  return q;
}

void Splitter::report(VecView, double, std::vector<double>& out) const {
  // Flows are held per second: 0.3 of 2 kmol/s is 0.6, reported as 2160 kmol/h.
  for (std::size_t k = 0; k < fractions_.size(); ++k) out.push_back(outlet(k).flow.value * 3600.0);
}

namespace {

const Schema kSplitterSchema{
    "unit type splitter",
    "A splitter: its inlet divided into outlets of fixed fractions of its flow, each of the inlet's composition, "
    "enthalpy and pressure. Outlets: `id.name` for each name of `fractions`.",
    {inlet_field(),
     fractions("fractions", "The fraction of the inlet's flow each outlet takes, by outlet name: each above 0, "
                            "summing to 1 within 0.0001.")}};

}  // namespace

UnitType splitter_unit_type() {
  UnitType t;
  t.name = "splitter";
  t.schema = &kSplitterSchema;
  t.inlet_keys = {"inlet"};
  t.outlet_ports_of = [](const Reader& r) {
    std::vector<std::string> ports;
    for (const auto& [name, fraction] : r.fractions("fractions")) ports.push_back(name);
    return ports;
  };
  t.parse = [](const Reader& r, const std::vector<std::string>&) -> UnitBuilder {
    const auto fractions = r.fractions("fractions");
    // Captured by value because the builder can outlive this parse call and its local list.
    return [fractions](const std::string& id, const Case&, PropertyProvider&) -> std::unique_ptr<UnitOperation> {
      return std::make_unique<Splitter>(id, fractions);
    };
  };
  return t;
}

}  // namespace lpsim
