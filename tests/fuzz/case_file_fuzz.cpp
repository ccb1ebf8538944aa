// libFuzzer target: arbitrary case files for the example host. The text is parsed as JSON and,
// when it is JSON, read as a case and built into a flowsheet: a bad case may only be refused
// with a CaseError (any other exception, a crash or a sanitizer report is a fault).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "case/case_file.h"
#include "flowsheet/flowsheet.h"
#include "properties/water_properties.h"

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

class InertProvider final : public lpsim::PropertyProvider {
 public:
  const char* name() const override { return "inert"; }
  std::unique_ptr<lpsim::StageProperties> stage(lpsim::PhaseSet phases, const std::string&) override {
    switch (phases) {
      case lpsim::PhaseSet::vapour_liquid_free_water: return std::make_unique<InertStageOf<InertFreeWater>>();
      case lpsim::PhaseSet::vapour_two_liquids: return std::make_unique<InertStageOf<InertTwoLiquids>>();
      default: return std::make_unique<InertStageOf<lpsim::StageProperties>>();
    }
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
