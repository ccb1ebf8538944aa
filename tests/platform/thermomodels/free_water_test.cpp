// IF97 water on the molar ideal-gas basis: phase equilibrium on the saturation line and the
// temperature derivatives against central differences.
#include "thermomodels/free_water.h"

#include <gtest/gtest.h>

#include <cmath>

#include "reference_data.h"
#include "thermomodels/if97.h"

namespace {

using thermo::WaterPhase;

const thermo::IdealGasCoeffs kWaterIg{{4.395, -0.004186, 1.405e-05, -1.564e-08, 6.32e-12}, -241826e3, 188.834e3};
constexpr double kMw = 18.01528;

thermo::WaterState at(WaterPhase ph, double T, double P) {
  return thermo::if97_water(ph, T, P, kWaterIg, kMw);
}

// On the IF97 saturation line liquid and vapour have one fugacity; the enthalpy difference is the
// heat of vaporisation, 40.65 kJ/mol at 373.124 K (IAPWS-95 steam tables: 2256.4 kJ/kg).
TEST(FreeWater, SaturatedLiquidAndVapourShareTheFugacity) {
  for (double T : {300.0, 373.124, 450.0}) {
    const double p = thermo::if97::saturation_pressure_Pa(T);
    EXPECT_NEAR(at(WaterPhase::liquid, T, p).ln_phi, at(WaterPhase::vapour, T, p).ln_phi, 1e-4) << T;
  }
  const double p = thermo::if97::saturation_pressure_Pa(373.124);
  const double dH = at(WaterPhase::vapour, 373.124, p).H - at(WaterPhase::liquid, 373.124, p).H;
  EXPECT_NEAR(dH / kMw / 1e3, 2256.4, 1.0);
}

TEST(FreeWater, DerivativesMatchCentralDifferences) {
  const struct {
    WaterPhase ph;
    double T, P;
  } cases[] = {{WaterPhase::liquid, 330.0, 2e5}, {WaterPhase::vapour, 450.0, 2e5}};
  for (const auto& c : cases) {
    const double h = 1e-3;
    const auto w = at(c.ph, c.T, c.P), u = at(c.ph, c.T + h, c.P), d = at(c.ph, c.T - h, c.P);
    auto fd = [&](double up, double dn) { return (up - dn) / (2 * h); };
    EXPECT_NEAR(w.dln_phi_dT, fd(u.ln_phi, d.ln_phi), 1e-6 * std::fabs(w.dln_phi_dT));
    EXPECT_NEAR(w.dH_dT, fd(u.H, d.H), 1e-6 * std::fabs(w.dH_dT));
    EXPECT_NEAR(w.dS_dT, fd(u.S, d.S), 1e-6 * std::fabs(w.dS_dT));
    EXPECT_NEAR(w.dV_dT, fd(u.V, d.V), 1e-5 * std::fabs(w.dV_dT));
    EXPECT_NEAR(w.dH_dep_dT, fd(u.H_dep, d.H_dep), 1e-6 * std::fabs(w.dH_dep_dT));
    EXPECT_NEAR(w.dS_dep_dT, fd(u.S_dep, d.S_dep), 1e-6 * std::fabs(w.dS_dep_dT));
  }
}

// The free-water enthalpy is IF97's at every state, joined to the ideal-gas formation reference by
// one constant: the difference between any two verification states (liquid and vapour alike) is
// the published difference, within the release's rounding (half a unit in the ninth digit of each
// value), and IF97's own difference to round-off; at the joining state IF97's ideal gas has the
// component data's formation enthalpy and entropy.
TEST(FreeWater, EnthalpyDifferencesAreIf97s) {
  struct State {
    WaterPhase phase;
    double T, P, h;  // K, Pa, kJ/kg as published
  };
  std::vector<State> states;
  for (const refdata::If97Value& r : refdata::if97_verification()) {
    if (r.quantity != "h" || (r.region != "1" && r.region != "2")) continue;
    states.push_back({r.region == "1" ? WaterPhase::liquid : WaterPhase::vapour, r.T_K, r.p_MPa * 1e6, r.value});
  }
  ASSERT_EQ(states.size(), 6u);  // three states of each region
  const auto half_unit = [](double v) { return 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 8); };
  for (const State& a : states) {
    for (const State& b : states) {
      if (&a == &b) continue;
      SCOPED_TRACE(std::to_string(a.T) + " K, " + std::to_string(a.P) + " Pa to " + std::to_string(b.T) + " K, " +
                   std::to_string(b.P) + " Pa");
      const double dH = (at(b.phase, b.T, b.P).H - at(a.phase, a.T, a.P).H) / (1e3 * kMw);  // kJ/kg
      EXPECT_NEAR(dH, b.h - a.h, half_unit(a.h) + half_unit(b.h));
      const auto h = [](const State& s) {
        return (s.phase == WaterPhase::liquid ? thermo::if97::region1(s.T, s.P) : thermo::if97::region2(s.T, s.P))
            .h_kJ_per_kg;
      };
      EXPECT_NEAR(dH, h(b) - h(a), 1e-12 * std::fabs(h(b) - h(a)));
    }
  }
  const thermo::if97::Specific ig = thermo::if97::region2_ideal(thermo::kWaterJoin_K, 1e5);
  const thermo::WaterState joined = at(WaterPhase::vapour, thermo::kWaterJoin_K, 1e5);
  const thermo::if97::Specific real = thermo::if97::region2(thermo::kWaterJoin_K, 1e5);
  EXPECT_NEAR(joined.H - (real.h_kJ_per_kg - ig.h_kJ_per_kg) * 1e3 * kMw, kWaterIg.hf_J_per_kmol, 1e-6);
  EXPECT_NEAR(joined.S - (real.s_kJ_per_kgK - ig.s_kJ_per_kgK) * 1e3 * kMw, kWaterIg.s0_J_per_kmolK, 1e-9);
}

}  // namespace
