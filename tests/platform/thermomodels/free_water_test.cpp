// IF97 water on the molar ideal-gas basis: phase equilibrium on the saturation line and the
// temperature derivatives against central differences.
#include "thermomodels/free_water.h"

#include <gtest/gtest.h>

#include <cmath>

#include "thermomodels/if97.h"

namespace {

using thermo::WaterPhase;

const thermo::IdealGasCoeffs kWaterIg{{4.395, -0.004186, 1.405e-05, -1.564e-08, 6.32e-12}, -241826e3, 188.834e3};
constexpr double kMw = 18.01528;

thermo::WaterState at(WaterPhase ph, double T, double P) {
  return thermo::if97_water(ph, T, P, thermo::ideal_gas_pure(kWaterIg, T), kMw);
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

}  // namespace
