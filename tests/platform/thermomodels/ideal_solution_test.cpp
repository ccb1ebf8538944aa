// Ideal-solution pieces: DIPPR-101 vapour pressure and Rackett volume against measured values,
// and their temperature derivatives (also above the correlation's upper limit) against differences.
#include "thermomodels/ideal_solution.h"

#include <gtest/gtest.h>

#include <cmath>

#include "thermomodels/dual.h"

namespace {

using thermo::Dual;

// Coefficients of shared/data/components.csv (Perry 8th ed. Table 2-8; Z_RA as listed there).
const thermo::VapourPressure kHexaneVp{{104.65, -6995.5, -12.702, 1.2381e-05, 2}, 507.6};
const thermo::VapourPressure kMethaneVp{{39.205, -1324.4, -3.4366, 3.1019e-05, 2}, 190.564};
const thermo::Rackett kHexaneRackett{507.6, 3025000, 0.2638};

// n-hexane: 101325 Pa at its normal boiling point 341.866 K; 20.2 kPa at 298.15 K (CRC Handbook).
TEST(IdealSolution, VapourPressureMatchesMeasuredHexane) {
  EXPECT_NEAR(std::exp(thermo::ln_vapour_pressure(kHexaneVp, 341.866)) / 101325.0, 1.0, 0.01);
  EXPECT_NEAR(std::exp(thermo::ln_vapour_pressure(kHexaneVp, 298.15)) / 20200.0, 1.0, 0.01);
}

// Saturated liquid n-hexane at 298.15 K: 654.8 kg/m3, that is 0.1316 m3/kmol (CRC Handbook).
TEST(IdealSolution, RackettVolumeMatchesMeasuredHexane) {
  EXPECT_NEAR(thermo::rackett_volume(kHexaneRackett, 298.15) / 0.1316, 1.0, 0.02);
}

TEST(IdealSolution, DerivativesMatchCentralDifferencesBelowAndAboveTheUpperLimit) {
  const struct {
    const thermo::VapourPressure* vp;
    double T;
  } cases[] = {{&kHexaneVp, 300.0}, {&kHexaneVp, 500.0}, {&kMethaneVp, 150.0}, {&kMethaneVp, 300.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.T);
    const double h = 1e-3;
    const Dual T(c.T, 1.0);
    const Dual ln = thermo::ln_vapour_pressure(*c.vp, T), slope = thermo::dln_vapour_pressure_dT(*c.vp, T);
    const double fd = (thermo::ln_vapour_pressure(*c.vp, c.T + h) - thermo::ln_vapour_pressure(*c.vp, c.T - h)) / (2 * h);
    EXPECT_NEAR(ln.d, fd, 1e-7 * std::fabs(fd));
    EXPECT_NEAR(slope.v, ln.d, 1e-12 * std::fabs(fd));
    const double fd2 =
        (thermo::dln_vapour_pressure_dT(*c.vp, c.T + h) - thermo::dln_vapour_pressure_dT(*c.vp, c.T - h)) / (2 * h);
    EXPECT_NEAR(slope.d, fd2, 1e-6 * std::fabs(fd2));
  }
  const Dual V = thermo::rackett_volume(kHexaneRackett, Dual(350.0, 1.0));
  const double fdV =
      (thermo::rackett_volume(kHexaneRackett, 350.001) - thermo::rackett_volume(kHexaneRackett, 349.999)) / 0.002;
  EXPECT_NEAR(V.d, fdV, 1e-6 * fdV);
}

}  // namespace
