// pLiq_Entr_par, pVap_Entr_par and pWat_Entr_par through their entry points: the entropy models
// reproduce the platform's entropies at the fit point (the vapour through the ln(1e5) shift of its
// intercept), pure water whatever the components and with the
// component list given back on every way out, the sign of movement, and the stops.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "params/end_to_end.h"
#include "params/monitor_reference.h"
#include "procif/dataset_store.h"

namespace lp::testing::e2e {
namespace {

using datasets::Member;

const std::vector<std::string> kSystem = {"HEXANE", "WATER", "BENZENE", "PROPANE"};

struct Procedure {
  const char* name;
  LM55IF_Procedure* entry;
  bool liquid, vapour;  // its composition input; neither: pure water, none
};
const Procedure kLiquid{"pLiq_Entr_par/GPLLSP", &LM55IF_GPLLSP, true, false};
const Procedure kVapour{"pVap_Entr_par/GPLVSP", &LM55IF_GPLVSP, false, true};
const Procedure kWater{"pWat_Entr_par/GPLWSP", &LM55IF_GPLWSP, false, false};

class EntropyParTest : public EndToEndTest {
 protected:
  PackedCall entropy(const Procedure& p, const Context& c, double T, double P) const {
    PackedCall call;
    call.record = c.record;
    call.add(T);
    call.add(P);
    if (p.liquid) call.add(x);
    if (p.vapour) call.add(y);
    return call;
  }
  // The evaluation procedures on a data set (values only).
  double liquid_entropy(double T, const std::vector<double>& z, double ds) {
    return evaluate(&LM55IF_GPPLSX, {T}, &z, {ds}, nullptr);
  }
  double vapour_entropy(double T, double P, const std::vector<double>& z, double ds) {
    return evaluate(&LM55IF_GPPVSX, {T, P}, &z, {ds}, nullptr);
  }
  double water_entropy(double T, double ds) { return evaluate(&LM55IF_GPPWSX, {T, ds}, nullptr, {}, nullptr); }

  std::vector<double> x = {0.50, 0.02, 0.38, 0.10};  // host order, as kSystem
  std::vector<double> y = {0.10, 0.05, 0.15, 0.70};
  double T = 50.0, P = 4.0;
};

// The models are in ln T_K with T_K = T + 273.15f: the monitors at that kelvin temperature. The
// per-component models, weighted by the composition, with the ideal mixing term give the
// platform's entropy of the phase (the vapour's with ln P in bar); pEntr_Mol_Wat gives that of
// free water.
TEST_F(EntropyParTest, ModelsReproduceThePlatformsEntropiesAtTheFitPoint) {
  for_each_state(T, P, {{50.0, 4.0}, {120.0, 1.5}}, [&] {
    for (const char* method : {"PENG-ROB", "IDEAL"}) {
      SCOPED_TRACE(method);
      Context c(kSystem, method, "STEAM");
      for (const Procedure* p : {&kLiquid, &kVapour, &kWater}) {
        SCOPED_TRACE(p->name);
        datasets::reset_store();
        PackedCall call = entropy(*p, c, T, P);
        call.status = 3;
        call.call(p->entry, LP_ICALL_PRECALL);
        ASSERT_EQ(call.status, LP_STATUS_OK);
        ASSERT_EQ(call.dataset(), 1.0);
        EXPECT_EQ(call.state[1], 1.0);
        EXPECT_TRUE(call.gaps_intact());
        c.set_up();
        const MonitorReference m(c);
        const double T_K = T - kOffsetDifference + 273.15, P_Pa = P * 1e5;
        if (p == &kWater) {
          const PhaseValues w = m.free_water(T_K, P_Pa);
          const double s = TK_EntropyToHost(&w.s);
          EXPECT_NEAR(water_entropy(T, 1.0), s, 1e-12 * std::fabs(s));
          continue;
        }
        const std::vector<double> z = normalised(p->liquid ? x : y);
        const PhaseValues v = m.phase(p->liquid, T_K, P_Pa, c.kernel(z));
        const double s = TK_EntropyToHost(&v.s);
        const datasets::Array& a = *datasets::find_member(1.0, p->liquid ? Member::ASL : Member::ASV);
        // The fit takes the departures from the ideal-gas mixture: the platform's mixing term (its
        // own gas constant, 8.314462618 kJ/(kmol K)) is not in the per-component models.
        double model = 0;
        for (int64_t i = 1; i <= c.n; ++i) {
          double si = a(i, 1) + a(i, 2) * std::log(T + 273.1499938964844);
          if (p->vapour) si += a(i, 3) * std::log(P);
          const double zi = z[static_cast<std::size_t>(i - 1)];
          model += zi * (si - 8.314462618 * std::log(zi));
        }
        EXPECT_NEAR(model, s, 1e-12 * std::fabs(s));
      }
    }
  });
}

// pEntr_Mol_Liq and pEntr_Mol_Vap add the ideal entropy of mixing to the per-component models.
// The platform's entropy departures are taken from the ideal-gas mixture, mixing included, so the
// per-component models carry no mixing term and the evaluation adds it once (counted twice it
// would add -R sum x ln x again, 8.50 and 7.60 kJ/(kmol K) here).
TEST_F(EntropyParTest, EvaluationReproducesThePlatformsMixtureEntropies) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  for (const Procedure* p : {&kLiquid, &kVapour}) {
    SCOPED_TRACE(p->name);
    datasets::reset_store();
    PackedCall call = entropy(*p, c, T, P);
    call.call(p->entry, LP_ICALL_PRECALL);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    c.set_up();
    const PhaseValues v = MonitorReference(c).phase(p->liquid, T - kOffsetDifference + 273.15, P * 1e5,
                                                    c.kernel(normalised(p->liquid ? x : y)));
    const double s = TK_EntropyToHost(&v.s);
    const double got = p->liquid ? liquid_entropy(T, x, 1.0) : vapour_entropy(T, P, y, 1.0);
    EXPECT_NEAR(got, s, 2e-4);  // the host's gas constant, 8.31433, in the mixing term
  }
}

// The stored intercept goes with ln P in bar: for an ideal gas the evaluated entropy falls by
// R ln 2 when the pressure doubles (times ln(1.001)/0.001, the fit's one-sided pressure step).
TEST_F(EntropyParTest, VapourInterceptHoldsLnPInBar) {
  Context c(kSystem, "IDEAL", "STEAM");
  PackedCall call = entropy(kVapour, c, T, P);
  call.call(kVapour.entry, LP_ICALL_PRECALL);
  ASSERT_EQ(call.status, LP_STATUS_OK);
  const double lower = vapour_entropy(T, P / 2, y, 1.0), upper = vapour_entropy(T, P, y, 1.0);
  const double R_ln2 = 8.314330101013184 * std::log(2.0) * std::log(1.001) / 0.001;
  EXPECT_NEAR(lower - upper, R_ln2, 1e-4 * R_ln2);
  // At 1 bar ln P vanishes: the intercepts and the ln T slopes alone.
  const datasets::Array& asv = *datasets::find_member(1.0, Member::ASV);
  const double T_K = T + 273.1499938964844;
  const std::vector<double> z = normalised(y);
  double s = 0;
  for (int64_t i = 1; i <= c.n; ++i) {
    const double zi = z[static_cast<std::size_t>(i - 1)];
    s += zi * (asv(i, 1) + asv(i, 2) * std::log(T_K) - 8.314330101013184 * std::log(zi));
  }
  EXPECT_NEAR(vapour_entropy(T, 1.0, y, 1.0), s, 1e-12 * std::fabs(s));
}

TEST_F(EntropyParTest, WaterIsFittedAloneAndTheComponentListIsGivenBack) {
  // Host order equal to the database order: the kernel order is rotated, so water is not the
  // first entry of the component list.
  Context mixed({"WATER", "PROPANE"}, "PENG-ROB", "STEAM");
  const std::vector<int64_t> list(mixed.setup.component_list(), mixed.setup.component_list() + mixed.n);
  ASSERT_NE(list[0], mixed.setup.water_number());
  PackedCall call = entropy(kWater, mixed, T, P);
  call.call(kWater.entry, LP_ICALL_PRECALL);
  ASSERT_EQ(call.status, LP_STATUS_OK);
  mixed.set_up();
  EXPECT_EQ(std::vector<int64_t>(mixed.setup.component_list(), mixed.setup.component_list() + mixed.n), list);

  Context pure({"WATER"}, "PENG-ROB", "STEAM");
  PackedCall alone = entropy(kWater, pure, T, P);
  alone.call(kWater.entry, LP_ICALL_PRECALL);
  ASSERT_EQ(alone.status, LP_STATUS_OK);
  const datasets::Array &a = *datasets::find_member(1.0, Member::ASW), &b = *datasets::find_member(2.0, Member::ASW);
  EXPECT_EQ(a(1), b(1));
  EXPECT_EQ(a(2), b(2));

  // Without water the fit fails, and the list is still given back.
  Context dry({"HEXANE", "PROPANE"}, "PENG-ROB", "STEAM");
  const std::vector<int64_t> dry_list(dry.setup.component_list(), dry.setup.component_list() + dry.n);
  PackedCall none = entropy(kWater, dry, T, P);
  none.call(kWater.entry, LP_ICALL_PRECALL);
  EXPECT_EQ(none.status, LP_STATUS_FAILED);
  EXPECT_EQ(datasets::store().count, 2);
  dry.set_up();
  EXPECT_EQ(std::vector<int64_t>(dry.setup.component_list(), dry.setup.component_list() + dry.n), dry_list);
}

TEST_F(EntropyParTest, NormalCallsSignMovementAndStoreTheRefit) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  for (const Procedure* p : {&kLiquid, &kVapour, &kWater}) {
    SCOPED_TRACE(p->name);
    datasets::reset_store();
    PackedCall call = entropy(*p, c, T, P);
    call.call(p->entry, LP_ICALL_PRECALL);
    const Member member = p->liquid ? Member::ASL : p->vapour ? Member::ASV : Member::ASW;
    const datasets::Array& stored = *datasets::find_member(1.0, member);
    const std::vector<double> first(stored.data(), stored.data() + stored.size());
    call.status = 3;
    call.call(p->entry, LP_ICALL_NORMAL);  // same state: same parameters, positive
    EXPECT_EQ(call.status, LP_STATUS_OK);
    EXPECT_EQ(call.dataset(), 1.0);
    EXPECT_EQ(std::vector<double>(stored.data(), stored.data() + stored.size()), first);
    call.in(1) = T + 30.0;
    call.call(p->entry, LP_ICALL_NORMAL);
    EXPECT_EQ(call.dataset(), -1.0);
    // The data set holds the refit, and the evaluation finds it by the negated number.
    PackedCall fresh = entropy(*p, c, T + 30.0, P);
    fresh.call(p->entry, LP_ICALL_PRECALL);
    const datasets::Array& refit = *datasets::find_member(fresh.dataset(), member);
    EXPECT_EQ(std::vector<double>(stored.data(), stored.data() + stored.size()),
              std::vector<double>(refit.data(), refit.data() + refit.size()));
    const double s = p->liquid   ? liquid_entropy(T + 30.0, x, -1.0)
                     : p->vapour ? vapour_entropy(T + 30.0, P, y, -1.0)
                                 : water_entropy(T + 30.0, -1.0);
    EXPECT_TRUE(std::isfinite(s) && s != 0.0);
  }
}

TEST_F(EntropyParTest, PrintsUnderTheirLabels) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  TK_PRINT_LEVEL = 2;
  for (const Procedure* p : {&kLiquid, &kVapour, &kWater}) {
    PackedCall call = entropy(*p, c, T, P);
    call.call(p->entry, LP_ICALL_PRECALL);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    EXPECT_TRUE(platform_printed(p->name)) << p->name;
  }
  for (const char* text : {"ASL(,2)", "ASV(,3)", "ASW(2)"}) EXPECT_TRUE(platform_printed(text)) << text;
}

}  // namespace
}  // namespace lp::testing::e2e
