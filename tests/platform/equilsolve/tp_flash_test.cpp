// tp_flash_tp, the isothermal flash at T and P, through the context API in host order:
// IDEAL against Raoult's law solved here by bisection; PENG-ROB by its equilibrium condition,
// the material balance and the platform's bubble-point flash at the bubble and dew points;
// stability (a compressed liquid where Wilson's K-values promise two phases, a gas); free water
// by IF97; two liquids from water and n-hexane; and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../thermomodels/platform_context.h"
#include "bubble_flash.h"
#include "thermodata/component_table.h"
#include "thermomodels/component_set.h"
#include "thermomodels/free_water_method.h"
#include "thermomodels/ideal_solution.h"
#include "thermomodels/if97.h"
#include "thermomodels/phase_models.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace {

constexpr double kKelvin = 273.15;

struct Flashed {
  int64_t status = 0;
  TpFlashResult r{};
  std::vector<double> y, x1, x2;
  std::string message;
};

Flashed flash(const testctx::OpenContext& c, int64_t phase_set, double T_C, double P_bar, const std::vector<double>& z) {
  Flashed f;
  f.y.assign(z.size(), NAN);
  f.x1 = f.y;
  f.x2 = f.y;
  char message[256] = "untouched";
  f.status = tp_flash_tp(c.record, phase_set, T_C, P_bar, z.data(), static_cast<int64_t>(z.size()), &f.r, f.y.data(),
                         f.x1.data(), f.x2.data(), message, sizeof message);
  f.message = message;
  return f;
}

// The components in host order, as an independent evaluation of the phase models needs them.
thermo::ComponentSet host_set(const std::vector<std::string>& ids, bool kij) {
  std::vector<const tp::ComponentRecord*> records;
  for (const std::string& id : ids) records.push_back(tp::find_component(id));
  return thermo::make_component_set(records, kij);
}

std::vector<double> ln_fugacity(const thermo::ComponentSet& set, int method, thermo::Phase phase, double T_K,
                                double P_Pa, const std::vector<double>& x) {
  std::vector<double> f = thermo::ln_fugacity_coefficients<double>(set, method, phase, T_K, P_Pa, x);
  for (size_t i = 0; i < x.size(); ++i) f[i] += std::log(x[i]);
  return f;
}

// Every component's moles over the phases give back the feed; the fractions sum to 1.
void expect_material_balance(const Flashed& f, const std::vector<double>& z) {
  EXPECT_NEAR(f.r.vapour_fraction + f.r.liquid1_fraction + f.r.liquid2_fraction, 1.0, 1e-12);
  for (size_t i = 0; i < z.size(); ++i)
    EXPECT_NEAR(f.r.vapour_fraction * f.y[i] + f.r.liquid1_fraction * f.x1[i] + f.r.liquid2_fraction * f.x2[i], z[i],
                1e-12)
        << "component " << i;
  EXPECT_NEAR(f.r.h_mixture,
              f.r.vapour_fraction * f.r.h_vapour + f.r.liquid1_fraction * f.r.h_liquid1 +
                  f.r.liquid2_fraction * f.r.h_liquid2,
              1e-12 * std::fabs(f.r.h_mixture));
}

// Raoult's law solved here: bisection of sum z (K - 1) / (1 + beta (K - 1)) on (0, 1) with
// K = Psat / P from the vapour-pressure correlation.
double raoult_vapour_fraction(const std::vector<double>& z, const std::vector<double>& K) {
  auto f = [&](double b) {
    double s = 0.0;
    for (size_t i = 0; i < z.size(); ++i) s += z[i] * (K[i] - 1.0) / (1.0 + b * (K[i] - 1.0));
    return s;
  };
  if (f(0.0) <= 0.0) return 0.0;  // at or above the bubble pressure: the liquid alone
  if (f(1.0) >= 0.0) return 1.0;  // at or below the dew pressure: the vapour alone
  double lo = 0.0, hi = 1.0;
  for (int it = 0; it < 200; ++it) {
    const double mid = 0.5 * (lo + hi);
    (f(mid) > 0.0 ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

TEST(TpFlash, IdealMatchesRaoultsLawByBisection) {
  const std::vector<std::string> ids{"HEXANE", "PROPANE", "PENTANE", "N-BUTANE"};
  testctx::OpenContext c(ids, "IDEAL");
  const thermo::ComponentSet set = host_set(ids, false);
  const std::vector<double> z{0.3, 0.2, 0.25, 0.25};
  const double T_C = 60.0, T = T_C + kKelvin;
  // Two phases, the liquid alone above the bubble point, the vapour alone below the dew point.
  for (double P_bar : {4.0, 6.0, 8.0, 20.0, 1.0}) {
    SCOPED_TRACE(P_bar);
    std::vector<double> K(z.size());
    for (size_t i = 0; i < z.size(); ++i)
      K[i] = std::exp(thermo::ln_vapour_pressure(set.vapour_pressure[i], T)) / (P_bar * 1e5);
    const double beta = raoult_vapour_fraction(z, K);
    const Flashed f = flash(c, TP_FLASH_VL, T_C, P_bar, z);
    ASSERT_EQ(f.status, TP_OK) << f.message;
    EXPECT_NEAR(f.r.vapour_fraction, beta, 1e-12);
    EXPECT_EQ(f.r.phases, (beta > 0.0 ? TP_FLASH_HAS_VAPOUR : 0) | (beta < 1.0 ? TP_FLASH_HAS_LIQUID1 : 0));
    for (size_t i = 0; i < z.size(); ++i) {
      const double x = z[i] / (1.0 + beta * (K[i] - 1.0));
      EXPECT_NEAR(f.x1[i], beta < 1.0 ? x : 0.0, 1e-12);
      EXPECT_NEAR(f.y[i], beta > 0.0 ? K[i] * x : 0.0, 1e-12);
    }
    expect_material_balance(f, z);
    if (beta > 0.0) {  // the ideal-gas vapour's enthalpy is the mole-weighted ideal-gas sum
      double h = 0.0;
      for (size_t i = 0; i < z.size(); ++i) h += f.y[i] * thermo::ideal_gas_enthalpy(set.ideal_gas[i], T);
      EXPECT_NEAR(f.r.h_vapour, h * 1e-9, 1e-12 * std::fabs(h * 1e-9));
    }
  }
}

// The light-hydrocarbon feed of the example flash drum at 5 bar and 80 C: two phases, the same
// with the liquid allowed to split.
const std::vector<std::string> kHydrocarbons{"METHANE", "ETHANE", "PROPANE", "N-BUTANE", "PENTANE", "HEXANE"};
const std::vector<double> kDrumFeed{0.1, 0.12, 0.2, 0.2, 0.19, 0.19};

TEST(TpFlash, DrumFeedAt80CAnd5BarIsTwoPhaseWithEqualFugacities) {
  testctx::OpenContext c(kHydrocarbons, "PENG-ROB");
  const thermo::ComponentSet set = host_set(kHydrocarbons, true);
  const double T = 80.0 + kKelvin, P = 5e5;
  for (int64_t phase_set : {TP_FLASH_VL, TP_FLASH_VLL}) {
    SCOPED_TRACE(phase_set);
    const Flashed f = flash(c, phase_set, 80.0, 5.0, kDrumFeed);
    ASSERT_EQ(f.status, TP_OK) << f.message;
    EXPECT_EQ(f.r.phases, TP_FLASH_HAS_VAPOUR | TP_FLASH_HAS_LIQUID1);
    // Just inside the dew curve (Raoult's law puts the dew point at about 4.7 bar): a little liquid.
    EXPECT_GT(f.r.vapour_fraction, 0.99);
    EXPECT_LT(f.r.vapour_fraction, 1.0 - 1e-4);
    expect_material_balance(f, kDrumFeed);
    const std::vector<double> fv = ln_fugacity(set, TK_METHOD_PENG_ROB, thermo::Phase::vapour, T, P, f.y);
    const std::vector<double> fl = ln_fugacity(set, TK_METHOD_PENG_ROB, thermo::Phase::liquid, T, P, f.x1);
    for (size_t i = 0; i < kDrumFeed.size(); ++i) EXPECT_NEAR(fv[i], fl[i], 1e-8) << kHydrocarbons[i];
    EXPECT_GT(f.y[0], 5.0 * f.x1[0]);  // methane goes to the vapour, hexane to the liquid
    EXPECT_GT(f.x1[5], 3.0 * f.y[5]);
    EXPECT_GT(f.r.h_vapour, f.r.h_liquid1);
    if (phase_set == TP_FLASH_VL) {
      std::printf("drum feed at 80 C, 5 bar: vapour fraction %.6f\n", f.r.vapour_fraction);
      for (size_t i = 0; i < kDrumFeed.size(); ++i)
        std::printf("  %-9s z %.3f  y %.6f  x %.6f\n", kHydrocarbons[i].c_str(), kDrumFeed[i], f.y[i], f.x1[i]);
      std::printf("  h vapour %.8f, liquid %.8f, mixture %.8f GJ/kmol; %lld iterations\n", f.r.h_vapour,
                  f.r.h_liquid1, f.r.h_mixture, static_cast<long long>(f.r.iterations));
    }
  }
}

// At the platform's bubble pressure of a liquid the flash leaves a vanishing vapour of the
// bubble point's composition; the bubble point's vapour, flashed at that pressure, is at its dew
// point and leaves a vanishing liquid of the first liquid's composition (the same tie line).
TEST(TpFlash, MeetsTheBubblePointFlashAtTheBubbleAndDewPoints) {
  testctx::OpenContext c(kHydrocarbons, "PENG-ROB");
  const double T_C = 80.0;
  std::vector<double> kernel_feed(kDrumFeed.size());
  for (size_t h = 0; h < kDrumFeed.size(); ++h) kernel_feed[c.kernel_of_host(h + 1) - 1] = kDrumFeed[h];
  const bubble_flash::Flash b = bubble_flash::bubble(c, T_C + kKelvin, kernel_feed, 2);
  ASSERT_EQ(b.flash_status, 0);
  std::vector<double> y_bubble(kDrumFeed.size());
  for (size_t h = 0; h < kDrumFeed.size(); ++h) y_bubble[h] = b.y[c.kernel_of_host(h + 1) - 1];
  const double P_bar = b.P / 1e5;
  struct Side {
    const char* name;
    std::vector<double> feed, incipient;
    bool liquid_feed;
  };
  for (const Side& s : {Side{"bubble", kDrumFeed, y_bubble, true}, Side{"dew", y_bubble, kDrumFeed, false}}) {
    SCOPED_TRACE(s.name);
    // Just inside the envelope a trace of the other phase, of the incipient composition.
    const Flashed inside = flash(c, TP_FLASH_VL, T_C, P_bar * (s.liquid_feed ? 1.0 - 1e-7 : 1.0 + 1e-7), s.feed);
    ASSERT_EQ(inside.status, TP_OK) << inside.message;
    ASSERT_EQ(inside.r.phases, TP_FLASH_HAS_VAPOUR | TP_FLASH_HAS_LIQUID1);
    const double trace = s.liquid_feed ? inside.r.vapour_fraction : inside.r.liquid1_fraction;
    EXPECT_LT(trace, 1e-4);
    if (s.liquid_feed) {
      EXPECT_NEAR(inside.r.h_mixture / (b.h * 1e-9), 1.0, 1e-6);  // the liquid's enthalpy
    }
    for (size_t i = 0; i < s.feed.size(); ++i)
      EXPECT_NEAR(s.liquid_feed ? inside.y[i] : inside.x1[i], s.incipient[i], 1e-4) << kHydrocarbons[i];
    // Just outside, one phase.
    const Flashed outside = flash(c, TP_FLASH_VL, T_C, P_bar * (s.liquid_feed ? 1.0 + 1e-4 : 1.0 - 1e-4), s.feed);
    ASSERT_EQ(outside.status, TP_OK) << outside.message;
    EXPECT_EQ(outside.r.phases, s.liquid_feed ? TP_FLASH_HAS_LIQUID1 : TP_FLASH_HAS_VAPOUR);
  }
}

// One phase where the stability test must say so: a compressed liquid, for which Wilson's
// K-values put a Rachford-Rice root inside (0, 1) (a flash trusting them would report two phases;
// the liquid lies well above its bubble pressure from the platform's bubble-point flash), and a gas.
TEST(TpFlash, StabilityTellsOnePhaseWhereWilsonsKValuesPromiseTwo) {
  const std::vector<std::string> ids{"HEXANE", "METHANE"};
  testctx::OpenContext c(ids, "PENG-ROB");
  struct Case {
    const char* name;
    double T_C, P_bar;
    std::vector<double> z;
    int64_t phase;
  };
  const Case cases[] = {
      {"compressed liquid", 80.0, 40.0, {0.9, 0.1}, TP_FLASH_HAS_LIQUID1},
      {"gas", 80.0, 5.0, {0.05, 0.95}, TP_FLASH_HAS_VAPOUR},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const double T = k.T_C + kKelvin, P = k.P_bar * 1e5;
    double f0 = 0.0, f1 = 0.0;  // the Rachford-Rice function at beta = 0 and 1
    for (size_t i = 0; i < ids.size(); ++i) {
      const tp::ComponentRecord& r = *tp::find_component(ids[i]);
      const double K = r.pc_Pa / P * std::exp(5.373 * (1.0 + r.omega) * (1.0 - r.tc_K / T));
      f0 += k.z[i] * (K - 1.0);
      f1 += k.z[i] * (1.0 - 1.0 / K);
    }
    if (k.phase == TP_FLASH_HAS_LIQUID1) {
      EXPECT_TRUE(f0 > 0.0 && f1 < 0.0) << "Wilson's K-values give no two phases here";
    }
    const Flashed f = flash(c, TP_FLASH_VL, k.T_C, k.P_bar, k.z);
    ASSERT_EQ(f.status, TP_OK) << f.message;
    EXPECT_EQ(f.r.phases, k.phase);
    const std::vector<double>& phase = k.phase == TP_FLASH_HAS_VAPOUR ? f.y : f.x1;
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_DOUBLE_EQ(phase[i], k.z[i]);
    expect_material_balance(f, k.z);
  }
  std::vector<double> kernel_feed(2);
  for (size_t h = 0; h < 2; ++h) kernel_feed[c.kernel_of_host(h + 1) - 1] = cases[0].z[h];
  const bubble_flash::Flash b = bubble_flash::bubble(c, cases[0].T_C + kKelvin, kernel_feed, 2);
  ASSERT_EQ(b.flash_status, 0);
  EXPECT_LT(b.P, 0.8 * cases[0].P_bar * 1e5);
}

// Hydrocarbons and water with STEAM: free water forms where the vapour is saturated with water
// at IF97's vapour pressure; the liquid takes no water. With little water at a higher
// temperature the vapour takes it all and there is no free water.
TEST(TpFlash, FreeWaterFormsWhereTheVapourIsSaturated) {
  const std::vector<std::string> ids{"HEXANE", "WATER", "METHANE"};
  testctx::OpenContext c(ids, "PENG-ROB", "STEAM");
  const thermo::ComponentSet set = host_set(ids, true);
  const std::vector<double> z{0.4, 0.4, 0.2};
  // At 20 bar the water-free feed has a liquid root only: it is still a liquid beside the vapour,
  // not a vapour saturated with water.
  for (const auto& [T_C, P_bar] : {std::pair{60.0, 2.0}, std::pair{25.0, 20.0}}) {
    SCOPED_TRACE(P_bar);
    const double T = T_C + kKelvin, P = P_bar * 1e5;
    const Flashed f = flash(c, TP_FLASH_FREE_WATER, T_C, P_bar, z);
    ASSERT_EQ(f.status, TP_OK) << f.message;
    EXPECT_EQ(f.r.phases, TP_FLASH_HAS_VAPOUR | TP_FLASH_HAS_LIQUID1 | TP_FLASH_HAS_LIQUID2);
    EXPECT_EQ(f.r.liquid2_is_free_water, 1);
    EXPECT_EQ(f.x2, (std::vector<double>{0.0, 1.0, 0.0}));
    EXPECT_EQ(f.x1[1], 0.0);
    expect_material_balance(f, z);
    // Water's fugacity in the vapour is the free water's: near its IF97 vapour pressure at 2 bar,
    // where the vapour is nearly ideal.
    const std::vector<double> fv = ln_fugacity(set, TK_METHOD_PENG_ROB, thermo::Phase::vapour, T, P, f.y);
    if (P_bar < 5.0) {
      EXPECT_NEAR(f.y[1] * P / thermo::if97::saturation_pressure_Pa(T), 1.0, 0.02);
    }
    EXPECT_LT(std::exp(fv[1]) * P, 1.05 * thermo::if97::saturation_pressure_Pa(T));
    EXPECT_GT(std::exp(fv[1]) * P, 0.95 * thermo::if97::saturation_pressure_Pa(T));
    double ln_phi_free = 0.0, d_dT = 0.0;
    ASSERT_TRUE(thermo::free_water_ln_phi(set, TK_METHOD_STEAM, TK_METHOD_PENG_ROB, T, P, ln_phi_free, d_dT));
    EXPECT_NEAR(fv[1], ln_phi_free, 1e-10);
    // Hexane and methane have one fugacity in the vapour and the liquid.
    const std::vector<double> fl = ln_fugacity(set, TK_METHOD_PENG_ROB, thermo::Phase::liquid, T, P, f.x1);
    EXPECT_NEAR(fv[0], fl[0], 1e-8);
    EXPECT_NEAR(fv[2], fl[2], 1e-8);
    EXPECT_GT(f.r.h_vapour, f.r.h_liquid2);
  }
  const double T_C = 60.0, P_bar = 2.0;

  // Without free water asked for, the same feed has water in the liquid by the property method.
  const Flashed vl = flash(c, TP_FLASH_VL, T_C, P_bar, z);
  ASSERT_EQ(vl.status, TP_OK) << vl.message;
  EXPECT_EQ(vl.r.liquid2_fraction, 0.0);
  EXPECT_GT(vl.x1[1], 0.0);

  // Too little water to saturate the vapour (1 % at 60 C, where free water could stand), or
  // 5 % at 150 C, above water's boiling point at 2 bar: the vapour takes it all, the liquid none.
  struct Dry {
    double T_C;
    std::vector<double> z;
  };
  for (const Dry& d : {Dry{60.0, {0.39, 0.01, 0.6}}, Dry{150.0, {0.45, 0.05, 0.5}}}) {
    SCOPED_TRACE(d.T_C);
    const Flashed dry = flash(c, TP_FLASH_FREE_WATER, d.T_C, 2.0, d.z);
    ASSERT_EQ(dry.status, TP_OK) << dry.message;
    EXPECT_EQ(dry.r.liquid2_fraction, 0.0);
    EXPECT_EQ(dry.r.liquid2_is_free_water, 1);
    EXPECT_EQ(dry.r.phases & TP_FLASH_HAS_LIQUID2, 0);
    EXPECT_EQ(dry.x1[1], 0.0);
    EXPECT_GT(dry.r.vapour_fraction, 0.0);
    expect_material_balance(dry, d.z);
    EXPECT_LT(dry.y[1] * 2e5, thermo::if97::saturation_pressure_Pa(d.T_C + kKelvin));
  }

  // Water alone: free water below its boiling point (about 120.2 C at 2 bar), vapour above.
  const std::vector<double> water{0.0, 1.0, 0.0};
  EXPECT_EQ(flash(c, TP_FLASH_FREE_WATER, 115.0, 2.0, water).r.phases, TP_FLASH_HAS_LIQUID2);
  EXPECT_EQ(flash(c, TP_FLASH_FREE_WATER, 125.0, 2.0, water).r.phases, TP_FLASH_HAS_VAPOUR);
}

// Without STEAM the free water is pure liquid water by the property method itself, and the
// flash decides by it whether water boils: water alone at 2 bar is free water at 100 C and a
// vapour at 140 C (its boiling point lies near 120 C by either method); with hexane and methane
// free water stands beside a vapour at 60 C (by Peng-Robinson the vapour's water has the free
// water's fugacity), and a vapour with 5 % water at 150 C takes it all.
TEST(TpFlash, FreeWaterByThePropertyMethodBoilsWhereItShould) {
  const std::vector<std::string> ids{"HEXANE", "WATER", "METHANE"};
  for (const char* method : {"PENG-ROB", "IDEAL"}) {
    SCOPED_TRACE(method);
    testctx::OpenContext c(ids, method);
    const int code = std::string(method) == "IDEAL" ? TK_METHOD_IDEAL : TK_METHOD_PENG_ROB;
    const thermo::ComponentSet set = host_set(ids, code == TK_METHOD_PENG_ROB);
    const std::vector<double> water{0.0, 1.0, 0.0};
    const Flashed cold = flash(c, TP_FLASH_FREE_WATER, 100.0, 2.0, water);
    ASSERT_EQ(cold.status, TP_OK) << cold.message;
    EXPECT_EQ(cold.r.phases, TP_FLASH_HAS_LIQUID2);
    const Flashed hot = flash(c, TP_FLASH_FREE_WATER, 140.0, 2.0, water);
    ASSERT_EQ(hot.status, TP_OK) << hot.message;
    EXPECT_EQ(hot.r.phases, TP_FLASH_HAS_VAPOUR);

    const std::vector<double> wet{0.4, 0.4, 0.2}, damp{0.45, 0.05, 0.5};
    const Flashed saturated = flash(c, TP_FLASH_FREE_WATER, 60.0, 2.0, wet);
    ASSERT_EQ(saturated.status, TP_OK) << saturated.message;
    EXPECT_NE(saturated.r.phases & TP_FLASH_HAS_LIQUID2, 0);
    EXPECT_NE(saturated.r.phases & TP_FLASH_HAS_VAPOUR, 0);
    EXPECT_EQ(saturated.r.liquid2_is_free_water, 1);
    EXPECT_EQ(saturated.x2, water);
    expect_material_balance(saturated, wet);
    EXPECT_EQ(saturated.x1[1], 0.0);
    {  // water's fugacity in the vapour is the free water's, by either method
      const double T = 60.0 + kKelvin, P = 2e5;
      double ln_phi_free = 0.0, d_dT = 0.0;
      ASSERT_TRUE(thermo::free_water_ln_phi(set, code, code, T, P, ln_phi_free, d_dT));
      const std::vector<double> fv = ln_fugacity(set, code, thermo::Phase::vapour, T, P, saturated.y);
      EXPECT_NEAR(fv[1], ln_phi_free, 1e-8);
    }
    const Flashed dry = flash(c, TP_FLASH_FREE_WATER, 150.0, 2.0, damp);
    ASSERT_EQ(dry.status, TP_OK) << dry.message;
    EXPECT_EQ(dry.r.phases & TP_FLASH_HAS_LIQUID2, 0);
    EXPECT_GT(dry.r.vapour_fraction, 0.0);
    expect_material_balance(dry, damp);
  }
}

// Water and n-hexane by Peng-Robinson split into two liquids; with methane a vapour joins them,
// and all three phases share each component's fugacity.
TEST(TpFlash, WaterAndHexaneGiveTwoLiquids) {
  const std::vector<std::string> ids{"HEXANE", "WATER", "METHANE"};
  testctx::OpenContext c(ids, "PENG-ROB");
  const thermo::ComponentSet set = host_set(ids, true);
  const double T_C = 25.0, P_bar = 1.0, T = T_C + kKelvin, P = P_bar * 1e5;
  struct Case {
    const char* name;
    std::vector<double> z;
    int64_t phases;
  };
  const Case cases[] = {
      {"water and hexane", {0.5, 0.5, 0.0}, TP_FLASH_HAS_LIQUID1 | TP_FLASH_HAS_LIQUID2},
      {"with methane", {0.4, 0.4, 0.2}, TP_FLASH_HAS_VAPOUR | TP_FLASH_HAS_LIQUID1 | TP_FLASH_HAS_LIQUID2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Flashed f = flash(c, TP_FLASH_VLL, T_C, P_bar, k.z);
    ASSERT_EQ(f.status, TP_OK) << f.message;
    EXPECT_EQ(f.r.phases, k.phases);
    EXPECT_EQ(f.r.liquid2_is_free_water, 0);
    EXPECT_GE(f.r.liquid1_fraction, f.r.liquid2_fraction);
    expect_material_balance(f, k.z);
    const std::vector<double>& water_rich = f.x1[1] > f.x2[1] ? f.x1 : f.x2;
    const std::vector<double>& oil_rich = f.x1[1] > f.x2[1] ? f.x2 : f.x1;
    EXPECT_GT(water_rich[1], 0.99);
    EXPECT_GT(oil_rich[0], 0.9);
    const std::vector<double> f1 = ln_fugacity(set, TK_METHOD_PENG_ROB, thermo::Phase::liquid, T, P, f.x1);
    const std::vector<double> f2 = ln_fugacity(set, TK_METHOD_PENG_ROB, thermo::Phase::liquid, T, P, f.x2);
    for (size_t i = 0; i < ids.size(); ++i) {
      if (k.z[i] == 0.0) continue;
      EXPECT_NEAR(f1[i], f2[i], 1e-8) << ids[i];
      if (f.r.vapour_fraction > 0.0) {
        EXPECT_NEAR(ln_fugacity(set, TK_METHOD_PENG_ROB, thermo::Phase::vapour, T, P, f.y)[i], f1[i], 1e-8) << ids[i];
      }
    }
  }
  // Vapour-liquid only: one liquid.
  const Flashed one = flash(c, TP_FLASH_VL, T_C, P_bar, cases[0].z);
  ASSERT_EQ(one.status, TP_OK) << one.message;
  EXPECT_EQ(one.r.liquid2_fraction, 0.0);
}

// Refusals: status 4, a message saying why, and the outputs as they were.
TEST(TpFlash, RefusesBadInputAndLeavesTheOutputs) {
  testctx::OpenContext c({"HEXANE", "METHANE"}, "PENG-ROB");
  testctx::OpenContext dry_ideal({"PROPANE", "ETHANE"}, "IDEAL");
  const std::vector<double> z{0.5, 0.5};
  struct Case {
    const char* name;
    int64_t record, phase_set, n;
    double T_C, P_bar;
    std::vector<double> z;
    bool null_z, null_result, null_y;
    const char* says;
  };
  const int64_t good = c.record;
  const Case cases[] = {
      {"unknown record", 12345, TP_FLASH_VL, 2, 80, 5, z, false, false, false, "names no open property context"},
      {"closed-looking record", good + 1000, TP_FLASH_VL, 2, 80, 5, z, false, false, false, "no open property context"},
      {"null z", good, TP_FLASH_VL, 2, 80, 5, z, true, false, false, "no vector or record given for z"},
      {"null result", good, TP_FLASH_VL, 2, 80, 5, z, false, true, false, "result"},
      {"null y", good, TP_FLASH_VL, 2, 80, 5, z, false, false, true, "given for y"},
      {"too few fractions", good, TP_FLASH_VL, 1, 80, 5, z, false, false, false, "1 mole fractions given for a context of 2"},
      {"huge count", good, TP_FLASH_VL, int64_t{1} << 40, 80, 5, z, false, false, false, "mole fractions given"},
      {"negative count", good, TP_FLASH_VL, -2, 80, 5, z, false, false, false, "mole fractions given"},
      {"unknown phase set", good, 7, 2, 80, 5, z, false, false, false, "unknown phase set 7"},
      {"free water without water", dry_ideal.record, TP_FLASH_FREE_WATER, 2, 80, 5, z, false, false, false, "no water"},
      {"NaN temperature", good, TP_FLASH_VL, 2, NAN, 5, z, false, false, false, "not a number"},
      {"infinite pressure", good, TP_FLASH_VL, 2, 80, INFINITY, z, false, false, false, "not a number"},
      {"zero pressure", good, TP_FLASH_VL, 2, 80, 0, z, false, false, false, "pressure 0 bar is not positive"},
      {"negative pressure", good, TP_FLASH_VL, 2, 80, -1, z, false, false, false, "not positive"},
      {"pressure beyond the models", good, TP_FLASH_VL, 2, 80, 1e305, z, false, false, false, "beyond what the models accept"},
      {"pressure below 1 Pa", good, TP_FLASH_VL, 2, 80, 1e-6, z, false, false, false, "below the lowest a flash may reach, 1e-05 bar"},
      {"0 K", good, TP_FLASH_VL, 2, -273.15, 5, z, false, false, false, "at or below 0 K"},
      {"below 0 K", good, TP_FLASH_VL, 2, -300, 5, z, false, false, false, "at or below 0 K"},
      {"below the models' range", good, TP_FLASH_VL, 2, -268, 5, z, false, false, false, "outside the models' range"},
      {"sum 0.99", good, TP_FLASH_VL, 2, 80, 5, {0.5, 0.49}, false, false, false, "sum to 0.99"},
      {"sum just off", good, TP_FLASH_VL, 2, 80, 5, {0.5, 0.500002}, false, false, false, "not to 1 within 1e-06"},
      {"negative fraction", good, TP_FLASH_VL, 2, 80, 5, {1.5, -0.5}, false, false, false, "mole fraction 2 is -0.5"},
      {"NaN fraction", good, TP_FLASH_VL, 2, 80, 5, {NAN, 1.0}, false, false, false, "mole fraction 1 is nan"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TpFlashResult r{};
    r.vapour_fraction = -7.0;
    // Each output vector with a guard word after it.
    std::vector<double> y(3, -7.0), x1(3, -7.0), x2(3, -7.0);
    char message[256] = "";
    const int64_t status = tp_flash_tp(k.record, k.phase_set, k.T_C, k.P_bar, k.null_z ? nullptr : k.z.data(), k.n,
                                       k.null_result ? nullptr : &r, k.null_y ? nullptr : y.data(), x1.data(),
                                       x2.data(), message, sizeof message);
    EXPECT_EQ(status, TP_REFUSED);
    EXPECT_NE(std::string(message).find("tp_flash_tp refused: "), std::string::npos) << message;
    EXPECT_NE(std::string(message).find(k.says), std::string::npos) << message;
    EXPECT_EQ(r.vapour_fraction, -7.0);
    for (const std::vector<double>* v : {&y, &x1, &x2}) EXPECT_EQ(*v, std::vector<double>(3, -7.0));
  }
  // A composition within the tolerance is scaled and taken; no message buffer is fine.
  TpFlashResult r{};
  std::vector<double> y(2), x1(2), x2(2);
  const std::vector<double> near{0.5, 0.5000005};
  EXPECT_EQ(tp_flash_tp(good, TP_FLASH_VL, 80, 5, near.data(), 2, &r, y.data(), x1.data(), x2.data(), nullptr, 0), TP_OK);
  // A short message buffer gets a truncated, terminated message.
  char tiny[8];
  EXPECT_EQ(tp_flash_tp(good, TP_FLASH_VL, 80, 0, near.data(), 2, &r, y.data(), x1.data(), x2.data(), tiny, sizeof tiny),
            TP_REFUSED);
  EXPECT_EQ(std::strlen(tiny), 7u);
}

}  // namespace
