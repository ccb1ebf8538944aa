// The drum with free water and the three-phase decanter end to end in both modes (their short
// example cases): the modes agree, free water appears and vanishes, the decanter's outlets keep
// their liquids through a feed change that reverses which liquid is the larger, each mode's last
// state matches the platform's own isothermal flash of the held material at that T and P phase
// by phase, and the physics against published data: water in the vapour over free water against
// IAPWS-IF97's saturation pressure, the liquids' mutual solubilities against measurements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include "units/feed.h"
#include "app/report.h"
#include "app/session.h"
#include "thermoplatform/context.h"
#include "properties/water_properties.h"

namespace lpsim {
namespace {

Case example(const std::string& file) {
  std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/" + file);
  return parse_case(nlohmann::json::parse(in), file, platform_knows_component);
}

// Both modes of one example, run once for all the tests of a suite.
struct Runs {
  Case c;
  std::unique_ptr<Session> session;
  RunResult local, rigorous;

  explicit Runs(const std::string& file) : c(example(file)) {
    session = std::make_unique<Session>(c, LPSIM_DEFAULT_MODULE, true);
    local = session->run(Mode::local, nullptr);
    rigorous = session->run(Mode::rigorous, nullptr);
  }
  // A column's value at sample k (the last by default).
  static double at(const RunResult& r, const std::string& name, std::size_t k = SIZE_MAX) {
    for (std::size_t j = 0; j < r.columns.size(); ++j)
      if (r.columns[j].name == name) return r.samples[std::min(k, r.samples.size() - 1)].values[j];
    ADD_FAILURE() << "no column " << name;
    return NAN;
  }
};

// IAPWS-IF97's saturation pressure (region 4, its basic equation) [bar] at T [K].
double if97_saturation_bar(double T) {
  const double n[] = {0.0,
                      0.11670521452767e4,  -0.72421316598392e6, -0.17073846940092e2, 0.12020824702470e5,
                      -0.32325550322333e7, 0.14915108613530e2,  -0.48232657361591e4, 0.40511340542057e6,
                      -0.23855557567849,   0.65017534844798e3};
  const double t = T + n[9] / (T - n[10]);
  const double A = t * t + n[1] * t + n[2], B = n[3] * t * t + n[4] * t + n[5], C = n[6] * t * t + n[7] * t + n[8];
  return 10.0 * std::pow(2.0 * C / (-B + std::sqrt(B * B - 4.0 * A * C)), 4.0);  // MPa to bar
}

TEST(WaterPhysics, If97SaturationPressureGivesThePublishedCheckValues) {
  // IAPWS R7-97(2012), table 35.
  EXPECT_NEAR(if97_saturation_bar(300.0), 0.0353658941, 1e-10);
  EXPECT_NEAR(if97_saturation_bar(500.0), 26.3889776, 1e-6);
  EXPECT_NEAR(if97_saturation_bar(600.0), 123.443146, 1e-5);
}

// The platform's isothermal flash of z at T [C] and P [bar].
struct Flash {
  TpFlashResult r{};
  Vec y, x1, x2;
};
Flash platform_flash(const Session& s, int64_t phases, double T, double P, const Vec& z) {
  Flash f;
  const auto n = z.size();
  f.y.setZero(n);
  f.x1.setZero(n);
  f.x2.setZero(n);
  char message[512] = "";
  EXPECT_EQ(tp_flash_tp(s.call_record(), phases, T, P, z.data(), n, &f.r, f.y.data(), f.x1.data(), f.x2.data(),
                        message, sizeof message),
            TP_OK)
      << message;
  return f;
}

// A suite over one example: both modes run once, before its first test.
template <const char* File>
class ExampleCase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { runs_ = new Runs(File); }
  static void TearDownTestSuite() {
    delete runs_;
    runs_ = nullptr;
  }
  static inline Runs* runs_ = nullptr;
};

constexpr char kFreeWaterDrum[] = "flash_drum_free_water_short.json";
constexpr char kDecanter[] = "decanter_short.json";
using FreeWaterDrumCase = ExampleCase<kFreeWaterDrum>;
using DecanterCase = ExampleCase<kDecanter>;

TEST_F(FreeWaterDrumCase, ModesAgreeAndTheFreeWaterVanishesAndStandsAgain) {
  const Runs& r = *runs_;
  const Deviation d = compare(r.local, r.rigorous);
  EXPECT_TRUE(d.within(r.c.agreement)) << summary_table(r.c, {&r.local, &r.rigorous}, &d, {});
  for (const RunResult* run : {&r.local, &r.rigorous}) {
    std::string presence;
    for (std::size_t k = 0; k < run->samples.size(); ++k) {
      const char p = Runs::at(*run, "drum.free_water_present", k) > 0.5 ? '1' : '0';
      if (presence.empty() || presence.back() != p) presence += p;
    }
    EXPECT_EQ(presence, "101") << run->mode << ": free water at the start, gone with the eased cooling, back";
  }
  // The local run fitted pFlash2w_par after every step and measured the free water's models.
  EXPECT_GT(r.local.refreshes, 0);
  EXPECT_GE(r.local.counters.parameter_calls, r.local.steps);
  for (const ModelProperty p : {ModelProperty::K_free_water, ModelProperty::h_free_water, ModelProperty::rho_free_water})
    EXPECT_GT(r.local.model_error_peaks[static_cast<std::size_t>(p)].value, 0.0) << model_property_label(static_cast<std::size_t>(p));
  EXPECT_EQ(r.session->sink().errors(), 0) << r.session->sink().last_error();
}

// The drum's last state in each mode against the platform's flash with free water of what the
// drum holds, at the drum's T and P: the same phases, amounts and compositions.
TEST_F(FreeWaterDrumCase, LastStateIsThePlatformsFreeWaterFlashOfTheHoldup) {
  const Runs& r = *runs_;
  const std::vector<std::string>& ids = r.c.components;
  for (const RunResult* run : {&r.local, &r.rigorous}) {
    const double T = Runs::at(*run, "drum.T_C"), P = Runs::at(*run, "drum.P_bar");
    const double ML = Runs::at(*run, "drum.liquid_holdup_kmol"), MV = Runs::at(*run, "drum.vapour_holdup_kmol");
    const double MW = Runs::at(*run, "drum.free_water_holdup_kmol"), M = ML + MV + MW;
    ASSERT_GT(MW, 1e-3) << "free water stands at the end";
    Vec x(ids.size()), y(ids.size()), z(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      x[i] = Runs::at(*run, "drum.x_" + ids[i]);
      y[i] = Runs::at(*run, "drum.y_" + ids[i]);
      z[i] = (ML * x[i] + MV * y[i] + (ids[i] == "WATER" ? MW : 0.0)) / M;
    }
    const Flash f = platform_flash(*r.session, TP_FLASH_FREE_WATER, T, P, z);
    const double tol = run->mode == "local" ? 2e-4 : 1e-6;
    EXPECT_EQ(f.r.phases, TP_FLASH_HAS_VAPOUR | TP_FLASH_HAS_LIQUID1 | TP_FLASH_HAS_LIQUID2) << run->mode;
    EXPECT_NEAR(f.r.vapour_fraction, MV / M, tol) << run->mode << " vapour";
    EXPECT_NEAR(f.r.liquid1_fraction, ML / M, tol) << run->mode << " hydrocarbon liquid";
    EXPECT_NEAR(f.r.liquid2_fraction, MW / M, tol) << run->mode << " free water";
    for (std::size_t i = 0; i < ids.size(); ++i) {
      EXPECT_NEAR(f.y[i], y[i], tol) << run->mode << " y " << ids[i];
      EXPECT_NEAR(f.x1[i], x[i], tol) << run->mode << " x " << ids[i];
      EXPECT_EQ(f.x2[i], ids[i] == "WATER" ? 1.0 : 0.0) << "the free water is pure";
    }
  }
}

// The rigorous free-water K-value's derivatives against differences of its value: by T the
// platform's own, by P a difference, by y from the platform's K-value derivatives.
TEST_F(FreeWaterDrumCase, RigorousFreeWaterKDerivativesAreThoseOfItsValue) {
  Runs& r = *runs_;
  const std::unique_ptr<PropertyProvider> props = r.session->provider(Mode::rigorous);
  const auto stage = props->free_water_stage("drum");
  Vec y(7);
  y << 0.35, 0.2, 0.17, 0.13, 0.08, 0.05, 0.02;  // the case's order, water last
  const double T = 45.0, P = 5.5;
  Scalar k, k1, k0;
  stage->free_water_k(T, P, y, k);
  const double hT = 1e-4, hP = 1e-4, hy = 1e-6;
  stage->free_water_k(T + hT, P, y, k1);
  stage->free_water_k(T - hT, P, y, k0);
  EXPECT_NEAR(k.dT, (k1.value - k0.value) / (2 * hT), 1e-6 * std::fabs(k.dT));
  stage->free_water_k(T, P + hP, y, k1);
  stage->free_water_k(T, P - hP, y, k0);
  EXPECT_NEAR(k.dP, (k1.value - k0.value) / (2 * hP), 1e-4 * std::fabs(k.dP));
  for (Eigen::Index j = 0; j < y.size(); ++j) {
    Vec up = y, down = y;
    up[j] += hy;
    down[j] -= hy;
    stage->free_water_k(T, P, up, k1);
    stage->free_water_k(T, P, down, k0);
    EXPECT_NEAR(k.dz[j], (k1.value - k0.value) / (2 * hy), 1e-5 * k.value) << "y_" << r.c.components[static_cast<std::size_t>(j)];
  }
}

// Over free water the vapour holds water at about its vapour pressure: y_w P / Psat(T) is 1 but
// for the vapour's non-ideality and the Poynting factor of the liquid at P.
TEST_F(FreeWaterDrumCase, WaterInTheVapourIsWithinFivePercentOfIf97SaturationOverP) {
  const Runs& r = *runs_;
  for (const RunResult* run : {&r.local, &r.rigorous}) {
    const double T = Runs::at(*run, "drum.T_C"), P = Runs::at(*run, "drum.P_bar");
    const double ideal = if97_saturation_bar(T + 273.15) / P, y = Runs::at(*run, "drum.y_WATER");
    std::printf("%s: T = %.3f C, P = %.4f bar: y_water = %.6g, Psat/P = %.6g (IF97), ratio %.5f\n",
                run->mode.c_str(), T, P, y, ideal, y / ideal);
    EXPECT_NEAR(y / ideal, 1.0, 0.05) << run->mode;
  }
}

TEST_F(DecanterCase, ModesAgreeAndEachOutletKeepsItsLiquidWhileTheLargerLiquidChanges) {
  const Runs& r = *runs_;
  const Deviation d = compare(r.local, r.rigorous);
  EXPECT_TRUE(d.within(r.c.agreement)) << summary_table(r.c, {&r.local, &r.rigorous}, &d, {});
  for (const RunResult* run : {&r.local, &r.rigorous}) {
    // Labelling by amount (the platform's flash calls its larger liquid liquid 1) would swap
    // the outlets here; the decanter's liquid 2 stays the water-rich one.
    EXPECT_EQ(Runs::at(*run, "decanter.larger_liquid", 0), 1.0) << run->mode;
    EXPECT_EQ(Runs::at(*run, "decanter.larger_liquid"), 2.0) << run->mode;
    for (std::size_t k = 0; k < run->samples.size(); ++k) {
      EXPECT_EQ(Runs::at(*run, "decanter.water_rich_liquid", k), 2.0) << run->mode << " sample " << k;
      EXPECT_GT(Runs::at(*run, "decanter.x2_WATER", k), 0.99) << run->mode << " sample " << k;
      EXPECT_LT(Runs::at(*run, "decanter.x1_WATER", k), 0.01) << run->mode << " sample " << k;
    }
    EXPECT_EQ(Runs::at(*run, "decanter.label_flips"), 0.0) << run->mode;
  }
  EXPECT_GT(r.local.model_error_peaks[static_cast<std::size_t>(ModelProperty::K_liquid_liquid)].value, 0.0);
  EXPECT_EQ(r.session->sink().errors(), 0) << r.session->sink().last_error();
}

// The decanter's last state in each mode against the platform's three-phase flash of what it
// holds at its T and P, the flash's liquids matched to the decanter's by their water.
TEST_F(DecanterCase, LastStateIsThePlatformsThreePhaseFlashOfTheHoldup) {
  const Runs& r = *runs_;
  const std::vector<std::string>& ids = r.c.components;
  for (const RunResult* run : {&r.local, &r.rigorous}) {
    const double T = Runs::at(*run, "decanter.T_C"), P = Runs::at(*run, "decanter.P_bar");
    const double M1 = Runs::at(*run, "decanter.liquid1_holdup_kmol"), M2 = Runs::at(*run, "decanter.liquid2_holdup_kmol");
    const double MV = Runs::at(*run, "decanter.vapour_holdup_kmol"), M = M1 + M2 + MV;
    Vec x1(ids.size()), x2(ids.size()), y(ids.size()), z(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
      x1[i] = Runs::at(*run, "decanter.x1_" + ids[i]);
      x2[i] = Runs::at(*run, "decanter.x2_" + ids[i]);
      y[i] = Runs::at(*run, "decanter.y_" + ids[i]);
      z[i] = (M1 * x1[i] + M2 * x2[i] + MV * y[i]) / M;
    }
    const Flash f = platform_flash(*r.session, TP_FLASH_VLL, T, P, z);
    ASSERT_EQ(f.r.phases, TP_FLASH_HAS_VAPOUR | TP_FLASH_HAS_LIQUID1 | TP_FLASH_HAS_LIQUID2) << run->mode;
    const std::size_t w = 0;  // WATER, the case's first component
    ASSERT_EQ(ids[w], "WATER");
    const bool first_is_water = f.x1[w] > f.x2[w];
    // The flash labels its larger liquid liquid 1: the water-rich one by now, so a labelling by
    // amount would have swapped the decanter's outlets.
    EXPECT_TRUE(first_is_water) << run->mode;
    const Vec& organic = first_is_water ? f.x2 : f.x1;
    const Vec& aqueous = first_is_water ? f.x1 : f.x2;
    const double organic_fraction = first_is_water ? f.r.liquid2_fraction : f.r.liquid1_fraction;
    const double aqueous_fraction = first_is_water ? f.r.liquid1_fraction : f.r.liquid2_fraction;
    const double tol = run->mode == "local" ? 1e-4 : 1e-6;
    EXPECT_NEAR(f.r.vapour_fraction, MV / M, tol) << run->mode;
    EXPECT_NEAR(organic_fraction, M1 / M, tol) << run->mode;
    EXPECT_NEAR(aqueous_fraction, M2 / M, tol) << run->mode;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      EXPECT_NEAR(f.y[i], y[i], tol) << run->mode << " y " << ids[i];
      EXPECT_NEAR(organic[i], x1[i], tol) << run->mode << " x1 " << ids[i];
      EXPECT_NEAR(aqueous[i], x2[i], tol) << run->mode << " x2 " << ids[i];
    }
  }
}

// When the host hands the local models its liquids the other way round, pFlash3_par and pLLE_par
// see the density order reversed and exchange their labels; the stage follows them, so that its
// liquid 1 is again the liquid the host calls liquid 1.
TEST_F(DecanterCase, LocalStageFollowsTheFitsWhenTheyExchangeTheirLabels) {
  Runs& r = *runs_;
  const std::vector<std::string>& ids = r.c.components;
  StageState s;
  s.T_C = Runs::at(r.local, "decanter.T_C");
  s.P_bar = Runs::at(r.local, "decanter.P_bar");
  s.x.resize(3);
  s.x2.resize(3);
  s.y.resize(3);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    s.x[i] = Runs::at(r.local, "decanter.x1_" + ids[i]);
    s.x2[i] = Runs::at(r.local, "decanter.x2_" + ids[i]);
    s.y[i] = Runs::at(r.local, "decanter.y_" + ids[i]);
  }
  s.liquid_fraction = Runs::at(r.local, "decanter.liquid1_fraction");
  s.liquid2_fraction = Runs::at(r.local, "decanter.liquid2_fraction");
  const std::unique_ptr<PropertyProvider> props = r.session->provider(Mode::local);
  const auto stage = props->two_liquid_stage("decanter");
  stage->start(s);
  Scalar organic, aqueous, h;
  stage->liquid_enthalpy(s.T_C, s.P_bar, s.x, organic);
  stage->liquid2_enthalpy(s.T_C, s.P_bar, s.x2, aqueous);
  EXPECT_EQ(stage->label_flips(), 0);

  StageState swapped = s;
  std::swap(swapped.x, swapped.x2);
  std::swap(swapped.liquid_fraction, swapped.liquid2_fraction);
  stage->refresh(swapped);
  EXPECT_EQ(stage->label_flips(), 2) << "pFlash3_par and pLLE_par each exchanged their labels";
  stage->liquid_enthalpy(s.T_C, s.P_bar, swapped.x, h);
  EXPECT_NEAR(h.value, aqueous.value, 1e-9 * std::fabs(aqueous.value)) << "liquid 1 is now the water-rich liquid";
  stage->liquid2_enthalpy(s.T_C, s.P_bar, swapped.x2, h);
  EXPECT_NEAR(h.value, organic.value, 1e-9 * std::fabs(organic.value));
  // The distribution coefficients follow too: the swapped liquids are still in equilibrium.
  LiquidLiquidRows rows;
  stage->liquid_liquid(s.T_C, s.P_bar, swapped.x, swapped.x2, swapped.y, rows);
  EXPECT_LT(rows.r.cwiseAbs().maxCoeff(), 1e-6) << rows.r.transpose();
}

// Printed beside the measured values of ../shared/data/mixtures/liquid_liquid_298K.csv (no
// binary parameter tuned to them): water in the hexane-rich liquid, hexane in the water-rich
// one. The water-rich liquid must be above 0.99 water; the figures themselves are the model's.
TEST_F(DecanterCase, MutualSolubilitiesAt298KBesideTheMeasuredOnes) {
  const Runs& r = *runs_;
  ASSERT_NEAR(Runs::at(r.local, "decanter.T_C"), 25.0, 1e-9);
  std::printf("mutual solubilities of water and n-hexane at 298.15 K   local        rigorous     data\n");
  std::printf("  water in the hexane-rich liquid (x)                   %-12.4g %-12.4g 4.41e-4 (correlation, Tsonopoulos and Wilson 1983)\n",
              Runs::at(r.local, "decanter.x1_WATER"), Runs::at(r.rigorous, "decanter.x1_WATER"));
  std::printf("  hexane in the water-rich liquid (x)                   %-12.4g %-12.4g 2.5e-6 (measured, Leinonen and Mackay 1973)\n",
              Runs::at(r.local, "decanter.x2_HEXANE"), Runs::at(r.rigorous, "decanter.x2_HEXANE"));
  for (const RunResult* run : {&r.local, &r.rigorous}) EXPECT_GT(Runs::at(*run, "decanter.x2_WATER"), 0.99);
}

// A feed flashes into the phases its case allows: free water where the case has a free-water
// method and water, two liquids where it has water without one or a decanter, else a vapour and
// one liquid (so cases without water are as before).
TEST(FeedPhases, FollowTheCasesComponentsFreeWaterMethodAndUnits) {
  const struct {
    const char* file;
    PhaseSet phases;
  } cases[] = {{"flash_drum_short.json", PhaseSet::vapour_liquid},
               {"column_short.json", PhaseSet::vapour_liquid},
               {"flash_drum_free_water_short.json", PhaseSet::vapour_liquid_free_water},
               {"water_methanol.json", PhaseSet::vapour_two_liquids},
               {"decanter_short.json", PhaseSet::vapour_two_liquids}};
  for (const auto& k : cases) EXPECT_EQ(feed_phases(example(k.file)), k.phases) << k.file;
}

// A cold liquid feed with water into the drum with free water: the feed is a hydrocarbon liquid
// and free water, and its enthalpy is that of both. At steady state the drum's outflow is the
// feed's material at the enthalpy of the feed plus the duty over the flow, so the drum's
// temperature is the one at which the platform's free-water flash of the feed's composition at
// the drum's pressure has that enthalpy (found by bisection), and its outflow splits into that
// flash's phases. A vapour-liquid flash of the feed gives another enthalpy, and a drum several
// kelvin away.
TEST(FreeWaterFeed, ColdLiquidFeedWithWaterEntersWithTheEnthalpyOfItsLiquidAndFreeWater) {
  std::ifstream in(std::string(LPSIM_EXAMPLES_DIR) + "/flash_drum_free_water_short.json");
  nlohmann::json j = nlohmann::json::parse(in);
  nlohmann::json& feed = j["units"][0];
  feed["T_C"] = 20.0;
  feed["P_bar"] = 10.0;
  feed["composition"] = {{"METHANE", 0.01}, {"ETHANE", 0.04}, {"PROPANE", 0.2}, {"N-BUTANE", 0.3},
                         {"PENTANE", 0.2},  {"HEXANE", 0.17}, {"WATER", 0.08}};
  nlohmann::json& drum = j["units"][1];
  drum["heat_duty"] = {{"initial_kW", 300.0}, {"ramps", nlohmann::json::array()}};
  j["solver"]["end_s"] = 20.0;
  const Case c = parse_case(j, "cold feed with water", platform_knows_component);
  Session session(c, LPSIM_DEFAULT_MODULE, true);
  Vec z(static_cast<Eigen::Index>(c.n()));
  for (std::size_t i = 0; i < c.n(); ++i) z[static_cast<Eigen::Index>(i)] = feed["composition"][c.components[i]].get<double>();
  const Flash fed = platform_flash(session, TP_FLASH_FREE_WATER, 20.0, 10.0, z);
  ASSERT_EQ(fed.r.phases, TP_FLASH_HAS_LIQUID1 | TP_FLASH_HAS_LIQUID2) << "a liquid feed with free water";
  const double F = 100.0 / 3600.0, Q = 300.0 * 1e-6;  // kmol/s, GJ/s
  // The temperature at which the free-water flash of z at P has the enthalpy h.
  const auto temperature_of = [&](double h, double P, double lo, double hi) {
    for (int k = 0; k < 60; ++k) {
      const double mid = 0.5 * (lo + hi);
      (platform_flash(session, TP_FLASH_FREE_WATER, mid, P, z).r.h_mixture < h ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
  };
  const double h_vapour_liquid_feed = platform_flash(session, TP_FLASH_VL, 20.0, 10.0, z).r.h_mixture;
  for (const Mode mode : {Mode::local, Mode::rigorous}) {
    SCOPED_TRACE(mode == Mode::local ? "local" : "rigorous");
    const RunResult r = session.run(mode, nullptr);
    const double T = Runs::at(r, "drum.T_C"), P = Runs::at(r, "drum.P_bar");
    EXPECT_EQ(Runs::at(r, "feed.vapour_fraction"), fed.r.vapour_fraction);
    const double expected = temperature_of(fed.r.h_mixture + Q / F, P, T - 30.0, T + 30.0);
    EXPECT_NEAR(T, expected, mode == Mode::local ? 0.05 : 1e-3);
    EXPECT_GT(std::fabs(temperature_of(h_vapour_liquid_feed + Q / F, P, T - 30.0, T + 30.0) - expected), 2.0)
        << "a vapour-liquid flash of the feed would move the drum";
    const double L = Runs::at(r, "drum.liquid_kmol_per_h"), V = Runs::at(r, "drum.vapour_kmol_per_h"),
                 W = Runs::at(r, "drum.free_water_kmol_per_h");
    const Flash out = platform_flash(session, TP_FLASH_FREE_WATER, T, P, z);
    const double tol = mode == Mode::local ? 1e-3 : 1e-5;
    EXPECT_NEAR(V / (L + V + W), out.r.vapour_fraction, tol);
    EXPECT_NEAR(W / (L + V + W), out.r.liquid2_fraction, tol);
  }
  EXPECT_EQ(session.sink().errors(), 0) << session.sink().last_error();
}

}  // namespace
}  // namespace lpsim
