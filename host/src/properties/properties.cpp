/*
 * Supplies the printable names of model properties, phase sets and machine phases, the merging of
 * model errors, and the default answers of a property provider. The provider's defaults here all
 * end in refuse(), which throws a PropertyError, so a provider overrides just the kinds it offers
 * and a caller asking for another gets a message instead of a null pointer. ModelError's methods
 * work property by property in the index order the name tables share.
 */
#include "properties/properties.h"

#include <algorithm>
#include <cmath>

namespace lpsim {

namespace {

// Indexed by model property, in step with kModelLabels: an entry added or moved in one must be in
// the other too. An initializer left out would compile and leave a null pointer at the end of the
// table.
constexpr const char* kModelKeys[kModelProperties] = {"K",           "h_liquid",     "h_vapour",        "rho_liquid",
                                                       "rho_vapour",  "K_free_water", "h_free_water",    "rho_free_water",
                                                       "K_liquid_liquid", "h_liquid2", "rho_liquid2"};
constexpr const char* kModelLabels[kModelProperties] = {
    "K-values",         "liquid enthalpy",    "vapour enthalpy",          "liquid density",
    "vapour density",   "free-water K-value", "free-water enthalpy",      "free-water density",
    "liquid-liquid K",  "liquid 2 enthalpy",  "liquid 2 density"};

}  // namespace

const char* model_property_key(std::size_t p) { return p < kModelProperties ? kModelKeys[p] : "?"; }
const char* model_property_label(std::size_t p) { return p < kModelProperties ? kModelLabels[p] : "?"; }

double ModelError::largest() const { return *std::max_element(value.begin(), value.end()); }

// Keeps the larger error of each property, so repeated calls gather the worst over several errors:
// 0.02 raised by 0.05 gives 0.05, by 0.01 stays 0.02.
void ModelError::raise(const ModelError& e) {
  // std::max(value[p], NaN) would return value[p], as a comparison with NaN is false, and the
  // failed error would be lost; hence the test before it.
  for (std::size_t p = 0; p < kModelProperties; ++p)
    // Not a number counts as the largest error.
    value[p] = std::isnan(e.value[p]) ? INFINITY : std::max(value[p], e.value[p]);
}

const char* phase_set_name(PhaseSet s) {
  switch (s) {
    case PhaseSet::vapour_liquid: return "vapour and liquid";
    case PhaseSet::vapour_liquid_free_water: return "vapour, liquid and free water";
    case PhaseSet::vapour_two_liquids: return "vapour and two liquids";
  }
  return "unknown phases";
}

// Being [[noreturn]], it lets the factories below end without a return statement.
void PropertyProvider::refuse(const std::string& kind, const std::string& label) const {
  throw PropertyError(std::string(name()) + " properties offer no " + kind + " (asked for " + label + ")");
}

std::unique_ptr<FreeWaterProperties> PropertyProvider::free_water_stage(const std::string& label) {
  refuse("stage with vapour, liquid and free water", label);
}
std::unique_ptr<TwoLiquidProperties> PropertyProvider::two_liquid_stage(const std::string& label) {
  refuse("stage with vapour and two liquids", label);
}
std::unique_ptr<TwoLiquidProperties> PropertyProvider::key_component_stage(const std::string& label,
                                                                         const std::vector<std::string>&) {
  refuse("stage with two liquids labelled by key components", label);
}
std::unique_ptr<TrayProperties> PropertyProvider::tray(const std::string& label) { refuse("column tray", label); }
std::unique_ptr<FreeWaterTrayProperties> PropertyProvider::free_water_tray(const std::string& label, std::size_t) {
  refuse("column tray with free water", label);
}
std::unique_ptr<SinglePhaseProperties> PropertyProvider::single_phase(bool vapour, const std::string& label) {
  refuse(vapour ? "single-phase vapour" : "single-phase liquid", label);
}
std::unique_ptr<PhaseFractionRelation> PropertyProvider::phase_fraction_relation(const std::string& label) {
  refuse("phase-fraction relation", label);
}
// The phase's name goes into the message: for water, "... properties offer no water of a machine
// (asked for ...)".
std::unique_ptr<PhaseStateProperties> PropertyProvider::phase_state(MachinePhase phase, const std::string& label) {
  refuse(std::string(machine_phase_name(phase)) + " of a machine", label);
}
std::unique_ptr<LiquidWaterProperties> PropertyProvider::liquid_water_stage(const std::string& label) {
  refuse("hydrocarbon liquid over free water", label);
}

std::unique_ptr<SettlerProperties> PropertyProvider::settler(const std::string& label, const std::vector<std::string>&) {
  refuse("two liquids without a vapour", label);
}

const char* machine_phase_name(MachinePhase p) {
  switch (p) {
    case MachinePhase::vapour: return "vapour";
    case MachinePhase::liquid: return "hydrocarbon liquid";
    case MachinePhase::water: return "water";
  }
  return "unknown phase";
}

FlashResult PropertyProvider::flash(double, double, const Vec&, PhaseSet, const std::string& label) {
  refuse("flash", label);
}

// The residual is zero when the vapour fractions sum to one: y = (0.6, 0.3) gives -0.1. It is
// linear in y, so the derivatives by y are exactly one; x serves only to size its row of zeros.
void StageProperties::vapour_summation(double T, double P, const Vec& x, const Vec& y, SummationRow& out) {
  (void)T, (void)P;
  out.value = y.sum() - 1.0;
  out.dT = out.dP = 0.0;
  out.dx = Vec::Zero(x.size());
  out.dy = Vec::Ones(y.size());
}

}  // namespace lpsim
