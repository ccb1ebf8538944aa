// libFuzzer target: arbitrary case files for the example host. The text is parsed as JSON and,
// when it is JSON, read as a case and built into a flowsheet: a bad case may only be refused
// with a CaseError (any other exception, a crash or a sanitizer report is a fault).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "case/case_file.h"
#include "flowsheet/flowsheet.h"
#include "properties/properties.h"

namespace {

// Stage properties that are never evaluated: building a flowsheet only creates them. Base: the
// interface of the stage's phases.
template <class Base>
class InertStageOf final : public Base {
 public:
  void start(const lpsim::StageState&) override {}
  bool refresh(const lpsim::StageState&) override { return false; }
  void equilibrium(double, double, const lpsim::Vec&, const lpsim::Vec&, lpsim::EquilibriumRows&) override {}
  void liquid_enthalpy(double, double, const lpsim::Vec&, lpsim::Scalar&) override {}
  void vapour_enthalpy(double, double, const lpsim::Vec&, lpsim::Scalar&) override {}
  void liquid_molar_volume(double, double, const lpsim::Vec&, lpsim::Scalar&) override {}
  void vapour_molar_volume(double, double, const lpsim::Vec&, lpsim::Scalar&) override {}
};
class InertFreeWater : public lpsim::FreeWaterProperties {
 public:
  void free_water_k(double, double, const lpsim::Vec&, lpsim::Scalar&) override {}
  void free_water_enthalpy(double, double, lpsim::Scalar&) override {}
  void free_water_molar_volume(double, double, lpsim::Scalar&) override {}
};
class InertTwoLiquids : public lpsim::TwoLiquidProperties {
 public:
  void liquid2_enthalpy(double, double, const lpsim::Vec&, lpsim::Scalar&) override {}
  void liquid2_molar_volume(double, double, const lpsim::Vec&, lpsim::Scalar&) override {}
  void liquid_liquid(double, double, const lpsim::Vec&, const lpsim::Vec&, const lpsim::Vec&,
                     lpsim::LiquidLiquidRows&) override {}
};

class InertTray final : public lpsim::TrayProperties {
 public:
  void start(const lpsim::StageState&) override {}
  bool refresh(const lpsim::StageState&) override { return false; }
  void begin_solve() override {}
  void murphree(double, double, const lpsim::Vec&, const lpsim::Vec&, const lpsim::Vec&, double, double,
                lpsim::MurphreeRows&) override {}
  void liquid_enthalpy(double, double, const lpsim::Vec&, lpsim::Scalar&) override {}
  void vapour_enthalpy(double, double, const lpsim::Vec&, lpsim::Scalar&) override {}
  void liquid_molar_volume(double, double, const lpsim::Vec&, lpsim::Scalar&) override {}
};
class InertSinglePhase final : public lpsim::SinglePhaseProperties {
 public:
  void start(double, double, const lpsim::Vec&) override {}
  bool refresh(double, double, const lpsim::Vec&) override { return false; }
  void enthalpy(double, double, const lpsim::Vec&, lpsim::Scalar&) override {}
};
class InertPhaseFraction final : public lpsim::PhaseFractionRelation {
 public:
  void evaluate(double, double, double&, double&, double&) override {}
};

// Hands out inert properties of every kind, so that every unit type a case names is built.
class InertProvider final : public lpsim::PropertyProvider {
 public:
  const char* name() const override { return "inert"; }
  std::unique_ptr<lpsim::StageProperties> two_phase_stage(const std::string&) override {
    return std::make_unique<InertStageOf<lpsim::StageProperties>>();
  }
  std::unique_ptr<lpsim::FreeWaterProperties> free_water_stage(const std::string&) override {
    return std::make_unique<InertStageOf<InertFreeWater>>();
  }
  std::unique_ptr<lpsim::TwoLiquidProperties> two_liquid_stage(const std::string&) override {
    return std::make_unique<InertStageOf<InertTwoLiquids>>();
  }
  std::unique_ptr<lpsim::TrayProperties> tray(const std::string&) override { return std::make_unique<InertTray>(); }
  std::unique_ptr<lpsim::SinglePhaseProperties> single_phase(bool, const std::string&) override {
    return std::make_unique<InertSinglePhase>();
  }
  std::unique_ptr<lpsim::PhaseFractionRelation> phase_fraction_relation(const std::string&) override {
    return std::make_unique<InertPhaseFraction>();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return 0;
  const lpsim::ComponentCheck known = [](std::string_view id) {
    return id == "METHANE" || id == "ETHANE" || id == "PROPANE" || id == "WATER" || id == "A" || id == "B";
  };
  try {
    const lpsim::Case c = lpsim::parse_case(doc, "fuzz", known);
    InertProvider provider;
    lpsim::Flowsheet f;
    lpsim::build_flowsheet(c, provider, f);
    if (f.columns().size() < f.size()) std::abort();
  } catch (const lpsim::CaseError&) {
  }
  return 0;
}
