// Ideal-gas properties against the NIST-JANAF tables (4th ed., 1998) for water vapour and
// methane, and the analytic temperature derivatives against central differences.
#include "thermodata/ideal_gas.h"

#include <gtest/gtest.h>

namespace {

using thermo::IdealGasCoeffs;

// Coefficients of shared/data/components.csv (Poling 5th ed. Appendix A; JANAF Hf and S0), per kmol.
const IdealGasCoeffs kWater{{4.395, -0.004186, 1.405e-05, -1.564e-08, 6.32e-12}, -241826e3, 188.834e3};
const IdealGasCoeffs kMethane{{4.568, -0.008975, 3.631e-05, -3.407e-08, 1.091e-11}, -74873e3, 186.251e3};

TEST(IdealGas, ReferenceStateIsFormationEnthalpyAndAbsoluteEntropyAt298K) {
  const auto w = thermo::ideal_gas_pure(kWater, 298.15);
  EXPECT_DOUBLE_EQ(w.H, -241826e3);
  EXPECT_DOUBLE_EQ(w.S, 188.834e3);
}

// JANAF: H2O(g) at 500 K: Cp 35.226 J/(mol K), H - H(298.15) 6.925 kJ/mol, S 206.534 J/(mol K);
// CH4(g) at 500 K: Cp 46.342 J/(mol K), H - H(298.15) 8.200 kJ/mol, S 207.014 J/(mol K).
TEST(IdealGas, AgreesWithJanafAt500K) {
  const struct {
    const IdealGasCoeffs* c;
    double cp, dh, s;
  } cases[] = {{&kWater, 35.226, 6.925, 206.534}, {&kMethane, 46.342, 8.200, 207.014}};
  for (const auto& k : cases) {
    const auto p = thermo::ideal_gas_pure(*k.c, 500.0);
    const auto r = thermo::ideal_gas_pure(*k.c, 298.15);
    EXPECT_NEAR(p.Cp / 1e3 / k.cp, 1.0, 0.005);
    EXPECT_NEAR((p.H - r.H) / 1e6 / k.dh, 1.0, 0.005);
    EXPECT_NEAR(p.S / 1e3 / k.s, 1.0, 0.001);
  }
}

TEST(IdealGas, DerivativesMatchCentralDifferences) {
  for (double T : {200.0, 450.0, 900.0}) {
    const double h = 1e-3;
    const auto p = thermo::ideal_gas_pure(kMethane, T);
    const auto u = thermo::ideal_gas_pure(kMethane, T + h), d = thermo::ideal_gas_pure(kMethane, T - h);
    EXPECT_NEAR(p.Cp, (u.H - d.H) / (2 * h), 1e-6 * p.Cp);
    EXPECT_NEAR(p.dS_dT, (u.S - d.S) / (2 * h), 1e-6 * p.dS_dT);
    EXPECT_NEAR(p.dS_dT, p.Cp / T, 1e-12 * p.Cp);
  }
}

}  // namespace
