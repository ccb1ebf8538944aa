// A unit type that exists only in this file: a blender of two streams (solving its own balances, unlike
// the shipped mixer). It is registered with the
// case reader, listed in a case between two feeds and a drum, and solved: a new unit touches no
// file of the host. The drum behind it must see what a single feed of the mixed stream gives.
#include <gtest/gtest.h>

#include "case/case_file.h"
#include "flowsheet/flowsheet.h"
#include "flowsheet/simulation.h"
#include "host/simple_properties.h"

namespace lpsim {
namespace {

// Unknowns: the outlet's flow, mole fractions and enthalpy; equations: the balances of flow,
// components and enthalpy over the two inlets.
class Blender final : public UnitOperation {
 public:
  Blender(std::string id, std::vector<std::string> ids) : UnitOperation(std::move(id)), ids_(std::move(ids)) {}
  const char* type() const override { return "blender"; }
  std::vector<Quantity> unknowns() const override {
    std::vector<Quantity> q = {{"flow_kmol_per_s", Kind::flow}};
    for (const auto& id : ids_) q.push_back({"z_" + id, Kind::mole_fraction});
    q.push_back({"h_GJ_per_kmol", Kind::other});
    return q;
  }
  std::vector<std::string> outlet_ports() const override { return {"outlet"}; }
  std::size_t inlet_count() const override { return 2; }
  // The mixture of what the inlets carry now (sources have set their streams by then).
  void initial_guess(VecRef u) override {
    const Stream& a = inlet(0);
    const Stream& b = inlet(1);
    const double F = a.flow.value + b.flow.value;
    u.setZero();
    u[0] = F;
    for (std::size_t i = 0; i < a.z.size(); ++i)
      u[static_cast<Eigen::Index>(1 + i)] = (a.flow.value * a.z[i].value + b.flow.value * b.z[i].value) / F;
  }
  void evaluate(VecView u, UnitEquations& eq, VecRef) override {
    Stream& out = outlet(0);
    const std::size_t n = ids_.size(), ih = n + 1;
    const double F = u[0], h = u[static_cast<Eigen::Index>(ih)];
    const Stream& a = inlet(0);
    const Stream& b = inlet(1);
    eq.residual(0, F - a.flow.value - b.flow.value);
    eq.add(0, 0, 1.0);
    eq.add(0, a.flow.d, -1.0);
    eq.add(0, b.flow.d, -1.0);
    out.z.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double z = u[static_cast<Eigen::Index>(1 + i)];
      eq.residual(1 + i, F * z - a.flow.value * a.z[i].value - b.flow.value * b.z[i].value);
      eq.add(1 + i, 0, z);
      eq.add(1 + i, 1 + i, F);
      out.z[i].set(z, {{eq.column(1 + i), 1.0}});
    }
    eq.residual(ih, F * h - a.flow.value * a.h.value - b.flow.value * b.h.value);
    eq.add(ih, 0, h);
    eq.add(ih, ih, F);
    out.flow.set(F, {{eq.column(0), 1.0}});
    out.h.set(h, {{eq.column(ih), 1.0}});
  }

 private:
  std::vector<std::string> ids_;
};

const Schema kBlenderSchema{"unit type blender",
                          "Two streams mixed.",
                          {text("inlet_1", "The first stream."), text("inlet_2", "The second stream.")}};

void register_blender() {
  UnitType t;
  t.name = "blender";
  t.schema = &kBlenderSchema;
  t.inlet_keys = {"inlet_1", "inlet_2"};
  t.outlet_ports = {"outlet"};
  t.parse = [](const Reader&, const std::vector<std::string>&) -> UnitBuilder {
    return [](const std::string& id, const Case& c, PropertyProvider&) -> std::unique_ptr<UnitOperation> {
      return std::make_unique<Blender>(id, c.components);
    };
  };
  register_unit_type(t);
}

// Feed a (60 kmol/h) and feed b (40 kmol/h) mixed, against one feed of the mixture.
nlohmann::json mixed_case() {
  nlohmann::json j = test::simple_case_json();
  nlohmann::json a = j["units"][0], b = a, drum = j["units"][1];
  a.erase("composition_step");
  b.erase("composition_step");
  a["id"] = "a";
  a["flow_kmol_per_h"] = 60.0;
  a["composition"] = {{"A", 0.4}, {"B", 0.3}, {"C", 0.3}};
  b["id"] = "b";
  b["flow_kmol_per_h"] = 40.0;
  b["composition"] = {{"A", 0.15}, {"B", 0.3}, {"C", 0.55}};
  drum["inlet"] = "mix";
  j["units"] = {a, b, {{"type", "blender"}, {"id", "mix"}, {"inlet_1", "a"}, {"inlet_2", "b.outlet"}}, drum};
  return j;
}

TEST(SecondUnitType, ABlenderDefinedInATestFileIsReadAndSolved) {
  register_blender();
  const Case mixed = parse_case(mixed_case(), "mixed", nullptr);
  ASSERT_EQ(mixed.units.size(), 4u);
  EXPECT_EQ(mixed.units[2].inlets, (std::vector<std::string>{"a", "b.outlet"}));

  nlohmann::json single = test::simple_case_json();
  single["units"][0].erase("composition_step");
  single["units"][0]["composition"] = {{"A", 0.3}, {"B", 0.3}, {"C", 0.4}};  // 0.6 a + 0.4 b
  const Case one = parse_case(single, "single", nullptr);

  test::SimpleProvider p1, p2;
  const auto f1 = test::flowsheet_of(mixed, p1);
  const auto f2 = test::flowsheet_of(one, p2);
  EXPECT_EQ(f1->size(), f2->size() + 5);
  const RunResult r1 = simulate(*f1, p1, mixed.solver.integrator_settings(), nullptr, nullptr);
  const RunResult r2 = simulate(*f2, p2, one.solver.integrator_settings(), nullptr, nullptr);
  ASSERT_EQ(r1.samples.size(), r2.samples.size());
  // Every drum column of the second run is in the first, under the same name.
  std::size_t compared = 0;
  for (std::size_t j = 0; j < r2.columns.size(); ++j) {
    if (r2.columns[j].unit_id != "drum") continue;
    std::size_t at = 0;
    while (at < r1.columns.size() && r1.columns[at].name != r2.columns[j].name) ++at;
    ASSERT_LT(at, r1.columns.size()) << r2.columns[j].name;
    ++compared;
    for (std::size_t k = 0; k < r1.samples.size(); ++k)
      ASSERT_NEAR(r1.samples[k].values[at], r2.samples[k].values[j], 1e-8 * std::max(1.0, std::fabs(r2.samples[k].values[j])))
          << "t = " << r1.samples[k].t_s << ", " << r2.columns[j].name;
  }
  EXPECT_EQ(compared, f2->size() + 4);  // the drum's unknowns and the four quantities it reports
  // The mixer's outlet is the mixture.
  std::size_t mix = 0;
  while (mix < r1.columns.size() && r1.columns[mix].name != "mix.flow_kmol_per_s") ++mix;
  ASSERT_LT(mix, r1.columns.size());
  EXPECT_NEAR(r1.samples.back().values[mix], 100.0 / 3600.0, 1e-12);
  EXPECT_NEAR(r1.samples.back().values[mix + 1], 0.3, 1e-12);
}

TEST(SecondUnitType, AnInletNamingNoStreamIsRefusedListingTheStreams) {
  register_blender();
  nlohmann::json j = mixed_case();
  j["units"][2]["inlet_2"] = "drum.steam";
  try {
    parse_case(j, "mixed", nullptr);
    FAIL();
  } catch (const CaseError& e) {
    EXPECT_EQ(e.field(), "units[2].inlet_2");
    EXPECT_NE(std::string(e.what()).find("the streams are: a, b, mix, drum.liquid, drum.vapour"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace lpsim
