/*
 * Turns the inlets into one outlet by direct formulas, without adding a row or an unknown.
 * Evaluation sums the flows first, since the means of mole fraction and enthalpy divide by that
 * total, and then picks the lowest pressure. The inlets' derivatives are carried into the outlet
 * along the way, and the report reads the outlet stream that evaluation left.
 */
#include "units/mixer.h"

#include "case/case_file.h"

namespace lpsim {

namespace {

// The flow-weighted mean of one property p of the inlets (mole fraction or enthalpy), of total
// flow F, with its derivatives: d(sum F_k p_k / F) = sum ((p_k - p) dF_k + F_k dp_k) / F.
template <class Property>
void mix(Value& out, const std::vector<const Stream*>& in, double F, Property p) {
  double sum = 0.0;
  for (const Stream* s : in) sum += s->flow.value * p(*s).value;
  // The mean is set before the derivatives because they read out.value. With flows 1 and 3 and p
  // of 0.2 and 0.6, sum is 2 and the mean 0.5, so the factor on the first flow's derivatives is
  // (0.2 - 0.5) / 4 = -0.075. Without a positive total the mean is 0 and the loop that would
  // divide by F is skipped.
  out.set(F > 0.0 ? sum / F : 0.0);
  if (!(F > 0.0)) return;
  for (const Stream* s : in) {
    out.add_derivatives(s->flow, (p(*s).value - out.value) / F);
    out.add_derivatives(p(*s), s->flow.value / F);
  }
}

}  // namespace

void Mixer::evaluate(VecView, UnitEquations&, VecRef) {
  std::vector<const Stream*> in;
  for (std::size_t k = 0; k < inlets_; ++k) in.push_back(&inlet(k));
  Stream& out = outlet(0);
  out.flow.set(0.0);
  for (const Stream* s : in) {
    out.flow.value += s->flow.value;
    out.flow.add_derivatives(s->flow, 1.0);
  }
  const double F = out.flow.value;
  // Needs at least one inlet; the first one's component count sets the outlet's, and the others
  // are read up to that count.
  out.z.resize(in.front()->z.size());
  for (std::size_t i = 0; i < out.z.size(); ++i) mix(out.z[i], in, F, [i](const Stream& s) -> const Value& { return s.z[i]; });
  mix(out.h, in, F, [](const Stream& s) -> const Value& { return s.h; });
  const Stream* lowest = in.front();
  for (const Stream* s : in)
    if (s->P.value < lowest->P.value) lowest = s;
  // Copies the derivatives with the value, so the outlet follows one inlet's pressure alone; at a
  // tie the first listed is kept.
  out.P = lowest->P;
}

std::vector<Quantity> Mixer::reported() const {
  return {{"flow_kmol_per_h", Kind::flow}, {"P_bar", Kind::pressure}};
}

void Mixer::report(VecView, double, std::vector<double>& out) const {
  out.push_back(outlet(0).flow.value * 3600.0);
  out.push_back(outlet(0).P.value);
}

namespace {

const Schema kMixerSchema{
    "unit type mixer",
    "An adiabatic mixer: the flows, components and enthalpy flows of its inlets add up in its outlet, at the lowest "
    "inlet pressure. Outlet: the unit's id (port `outlet`).",
    {list("inlets", nullptr, "The streams that enter (see units), at least one.")}};

}  // namespace

UnitType mixer_unit_type() {
  UnitType t;
  t.name = "mixer";
  t.schema = &kMixerSchema;
  t.inlet_keys = {"inlets"};
  t.outlet_ports = {"outlet"};
  t.parse = [](const Reader& r, const std::vector<std::string>&) -> UnitBuilder {
    const std::size_t inlets = r.at("inlets").size();
    return [inlets](const std::string& id, const Case&, PropertyProvider&) -> std::unique_ptr<UnitOperation> {
      return std::make_unique<Mixer>(id, inlets);
    };
  };
  return t;
}

}  // namespace lpsim
