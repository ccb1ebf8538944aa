// A property method as the units see it: a provider that hands out the properties of every kind
// of stage the units have, one instance per stage, by a factory method per kind. Implemented by
// the module's local models, by the rigorous platform, and by simple models in the tests; a
// provider that does not offer a kind refuses it with a PropertyError naming the kind.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "properties/column_properties.h"
#include "properties/machine_properties.h"
#include "properties/free_water_tray.h"
#include "properties/stage_properties.h"
#include "properties/tally.h"
#include "properties/water_properties.h"

namespace lpsim {

// The phases the isothermal flash of a stream may find.
enum class PhaseSet { vapour_liquid, vapour_liquid_free_water, vapour_two_liquids };
const char* phase_set_name(PhaseSet s);

// A stream's phases and enthalpy at its own temperature and pressure.
struct FlashResult {
  double vapour_fraction = 0.0;  // moles of vapour per mole of the stream
  double liquid2_fraction = 0.0;  // moles of the second liquid or free water per mole of the stream
  double enthalpy = 0.0;         // GJ/kmol, of the whole stream (all its phases)
  Vec x, y;                      // liquid and vapour mole fractions (zero for an absent phase)
  Vec x2;                        // the second liquid's or free water's (zero when absent)
};

// Which derivatives of the properties the equations now evaluated read: all of them (a
// Jacobian is formed), only the enthalpies' (residuals alone, but the holdups' time derivatives
// are formed as dN/dy y', and the energy holdup holds the enthalpies), or none.
enum class DerivativeNeed { all, enthalpies, none };

class PropertyProvider {
 public:
  PropertyProvider() = default;
  virtual ~PropertyProvider() = default;
  PropertyProvider(const PropertyProvider&) = delete;
  PropertyProvider& operator=(const PropertyProvider&) = delete;

  virtual const char* name() const = 0;
  // A note for the summary on how the provider formed its derivatives; empty for none.
  virtual std::string note() const { return {}; }
  // True for models fitted at a state and refitted after every converged solve: their error
  // there is measured at every refit and recorded with each step.
  virtual bool fitted_models() const { return false; }

  // New instances for one stage each; label names the stage in messages ("drum", "column.tray_01").
  virtual std::unique_ptr<StageProperties> two_phase_stage(const std::string& label) = 0;
  virtual std::unique_ptr<FreeWaterProperties> free_water_stage(const std::string& label);
  virtual std::unique_ptr<TwoLiquidProperties> two_liquid_stage(const std::string& label);
  // The same, the liquids labelled by key components (the ids given), which gather in liquid 2.
  virtual std::unique_ptr<TwoLiquidProperties> key_component_stage(const std::string& label,
                                                                   const std::vector<std::string>& keys);
  virtual std::unique_ptr<TrayProperties> tray(const std::string& label);
  // A tray whose liquid may stand with free water (water at the position water).
  virtual std::unique_ptr<FreeWaterTrayProperties> free_water_tray(const std::string& label, std::size_t water);
  // A phase known to be alone (the vapour when vapour is set, else the liquid).
  virtual std::unique_ptr<SinglePhaseProperties> single_phase(bool vapour, const std::string& label);
  virtual std::unique_ptr<PhaseFractionRelation> phase_fraction_relation(const std::string& label);
  // One phase near one state of a machine (compressor, expander, pump).
  virtual std::unique_ptr<PhaseStateProperties> phase_state(MachinePhase phase, const std::string& label);
  // A hydrocarbon liquid over free water (a coalescer).
  virtual std::unique_ptr<LiquidWaterProperties> liquid_water_stage(const std::string& label);
  // Two liquids without a vapour, labelled by key components (the ids given; a settler).
  virtual std::unique_ptr<SettlerProperties> settler(const std::string& label, const std::vector<std::string>& keys);
  // The isothermal flash of a stream of composition z at T [C] and P [bar] into the phases
  // given; label names it in messages.
  virtual FlashResult flash(double T_C, double P_bar, const Vec& z, PhaseSet phases, const std::string& label);

  // Where the stages count what they do: the tally of the run they serve while one is attached
  // (TallyAttachment), else the provider's own.
  PropertyTally& tally() const { return *tally_; }
  void attach(PropertyTally* t) { tally_ = t ? t : &own_; }

  // What the evaluation under way needs (all, unless the equations' owner says less): stages
  // then call the value-only forms of their procedures where they may.
  DerivativeNeed need() const { return need_; }
  void set_need(DerivativeNeed n) { need_ = n; }
  bool needs_all() const { return need_ == DerivativeNeed::all; }
  bool needs_enthalpies() const { return need_ != DerivativeNeed::none; }

 protected:
  // The PropertyError of a provider that offers no properties of a kind ("a stage with free water").
  [[noreturn]] void refuse(const std::string& kind, const std::string& label) const;

 private:
  mutable PropertyTally own_;
  PropertyTally* tally_ = &own_;
  DerivativeNeed need_ = DerivativeNeed::all;
};

// Attaches a run's tally to a provider for the life of the scope.
class TallyAttachment {
 public:
  TallyAttachment(PropertyProvider& p, PropertyTally& t) : p_(p) { p_.attach(&t); }
  ~TallyAttachment() { p_.attach(nullptr); }
  TallyAttachment(const TallyAttachment&) = delete;
  TallyAttachment& operator=(const TallyAttachment&) = delete;

 private:
  PropertyProvider& p_;
};

}  // namespace lpsim
