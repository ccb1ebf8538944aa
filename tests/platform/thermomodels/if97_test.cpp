// IAPWS-IF97 against the release's own computer-program verification values (Tables 5, 15, 35,
// 36 and the B23 check of IAPWS R7-97(2012), as in shared/data/if97/verification.csv).
#include "thermomodels/if97.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace thermo::if97;

// One published number: a state, the quantity's label as understood by pick, and its value in the
// units of the matching Specific field. Pressure is in MPa as in the tables, whereas the functions
// under test take Pa, so each use has to convert it.
struct Reference {
  int region;
  double T_K, p_MPa;
  const char* quantity;
  double value;
};

// Three states for each region, with six quantities per state. The numbers keep the leading-zero
// notation of the release, which makes them easy to compare with the printed tables digit by
// digit.
const Reference kSinglePhase[] = {
    {1, 300, 3, "v", 0.100215168e-02},      {1, 300, 3, "h", 0.115331273e+03},
    {1, 300, 3, "u", 0.112324818e+03},      {1, 300, 3, "s", 0.392294792e+00},
    {1, 300, 3, "cp", 0.417301218e+01},     {1, 300, 3, "w", 0.150773921e+04},
    {1, 300, 80, "v", 0.971180894e-03},     {1, 300, 80, "h", 0.184142828e+03},
    {1, 300, 80, "u", 0.106448356e+03},     {1, 300, 80, "s", 0.368563852e+00},
    {1, 300, 80, "cp", 0.401008987e+01},    {1, 300, 80, "w", 0.163469054e+04},
    {1, 500, 3, "v", 0.120241800e-02},      {1, 500, 3, "h", 0.975542239e+03},
    {1, 500, 3, "u", 0.971934985e+03},      {1, 500, 3, "s", 0.258041912e+01},
    {1, 500, 3, "cp", 0.465580682e+01},     {1, 500, 3, "w", 0.124071337e+04},
    {2, 300, 0.0035, "v", 0.394913866e+02}, {2, 300, 0.0035, "h", 0.254991145e+04},
    {2, 300, 0.0035, "u", 0.241169160e+04}, {2, 300, 0.0035, "s", 0.852238967e+01},
    {2, 300, 0.0035, "cp", 0.191300162e+01}, {2, 300, 0.0035, "w", 0.427920172e+03},
    {2, 700, 0.0035, "v", 0.923015898e+02}, {2, 700, 0.0035, "h", 0.333568375e+04},
    {2, 700, 0.0035, "u", 0.301262819e+04}, {2, 700, 0.0035, "s", 0.101749996e+02},
    {2, 700, 0.0035, "cp", 0.208141274e+01}, {2, 700, 0.0035, "w", 0.644289068e+03},
    {2, 700, 30, "v", 0.542946619e-02},     {2, 700, 30, "h", 0.263149474e+04},
    {2, 700, 30, "u", 0.246861076e+04},     {2, 700, 30, "s", 0.517540298e+01},
    {2, 700, 30, "cp", 0.103505092e+02},    {2, 700, 30, "w", 0.480386523e+03},
};

// Maps a table label to its field. Any label other than the five tested here yields w, the speed
// of sound, so a new quantity needs its own line before the final return.
double pick(const Specific& s, const std::string& q) {
  if (q == "v") return s.v_m3_per_kg;
  if (q == "h") return s.h_kJ_per_kg;
  if (q == "u") return s.u_kJ_per_kg;
  if (q == "s") return s.s_kJ_per_kgK;
  if (q == "cp") return s.cp_kJ_per_kgK;
  return s.w_m_per_s;
}

// The published values carry 9 significant digits; 1e-8 relative allows for their rounding.
constexpr double kRelTol = 1e-8;

TEST(If97, RegionsOneAndTwoReproduceVerificationTables) {
  for (const Reference& r : kSinglePhase) {
    // One loop covers every row, so the trace supplies the region, state and quantity that a bare
    // failed ratio would not show.
    SCOPED_TRACE(testing::Message() << "region " << r.region << " T=" << r.T_K << " p=" << r.p_MPa << " "
                                    << r.quantity);
    // The factor 1e6 turns MPa into Pa. Any region number other than 1 is evaluated with region2,
    // so rows for another region would need a further branch.
    const Specific s = r.region == 1 ? region1(r.T_K, r.p_MPa * 1e6) : region2(r.T_K, r.p_MPa * 1e6);
    // Dividing by the reference makes the tolerance relative. The values run from about 0.001 for
    // a liquid volume to several thousand for a vapour enthalpy, so no single absolute tolerance
    // would suit them all.
    EXPECT_NEAR(pick(s, r.quantity) / r.value, 1.0, kRelTol);
  }
}

TEST(If97, SaturationLineAndBoundaryReproduceVerificationTables) {
  // Each pair is temperature in K and pressure in MPa; the table for the inverse function below
  // has pressure first.
  const double psat[][2] = {{300, 0.353658941e-02}, {500, 0.263889776e+01}, {600, 0.123443146e+02}};
  for (const auto& c : psat) EXPECT_NEAR(saturation_pressure_Pa(c[0]) / (c[1] * 1e6), 1.0, kRelTol) << c[0];
  const double tsat[][2] = {{0.1, 0.372755919e+03}, {1, 0.453035632e+03}, {10, 0.584149488e+03}};
  for (const auto& c : tsat) EXPECT_NEAR(saturation_temperature_K(c[0] * 1e6) / c[1], 1.0, kRelTol) << c[0];
  // The boundary equation is checked in both directions at one point, 623.15 K and about 16.53
  // MPa. The way back is compared in kelvin, where 1e-6 is a relative error of about 1.6e-9.
  EXPECT_NEAR(b23_pressure_Pa(623.15) / 0.165291643e+08, 1.0, kRelTol);
  EXPECT_NEAR(b23_temperature_K(0.165291643e+08), 623.15, 1e-6);
}

// Regions 1 and 2 are one formulation: at the saturation pressure the liquid and the vapour have
// equal Gibbs free energy (to the formulation's consistency of a few 1e-5 in g/(RT)).
TEST(If97, LiquidAndVapourGibbsEnergiesMeetOnTheSaturationLine) {
  // All temperatures stay below 623.15 K, because above it the saturation line borders region 3
  // and regions 1 and 2 no longer meet there.
  for (double T : {300.0, 373.15, 450.0, 550.0}) {
    // The pressure comes from the separate saturation equation, so the comparison ties three
    // equations together: an error in any one of them would pull the two energies apart.
    const double p = saturation_pressure_Pa(T);
    EXPECT_NEAR(region1(T, p).gibbs_over_RT, region2(T, p).gibbs_over_RT, 1e-4) << T;
  }
}

TEST(If97, VolumeTemperatureDerivativeMatchesFiniteDifference) {
  for (int region : {1, 2}) {
    // The states lie well inside their regions, so a step of 0.001 K stays in one phase: liquid at
    // 350 K and 5 MPa, and steam at 500 K and 0.1 MPa, far below the saturation pressure of about
    // 2.64 MPa.
    const double T = region == 1 ? 350.0 : 500.0, p = region == 1 ? 5e6 : 1e5, h = 1e-3;
    // Only the temperature varies and p is captured unchanged, so the difference quotient
    // approximates the derivative at constant pressure, which is what dv_dT is compared with.
    auto v = [&](double t) { return (region == 1 ? region1(t, p) : region2(t, p)).v_m3_per_kg; };
    const double fd = (v(T + h) - v(T - h)) / (2 * h);
    const double an = (region == 1 ? region1(T, p) : region2(T, p)).dv_dT;
    EXPECT_NEAR(an / fd, 1.0, 1e-6) << region;
  }
}

}  // namespace
