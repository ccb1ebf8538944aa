// tp_phase_properties for free water: pure water by the context's free-water method whatever
// the composition says, IF97's published volumes with STEAM, derivatives against differences of
// the call itself, and the refusal for a context without water.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/context/platform_fixture.h"
#include "thermoplatform/context.h"

namespace {

using FreeWaterPhaseTest = tp_test::PlatformTest;

constexpr double kWaterMolarWeight = 18.01528;  // the component data's [kg/kmol]

TpPhaseProperties free_water(int64_t record, double T_C, double P_bar, const std::vector<double>& z,
                             int64_t* result = nullptr) {
  TpPhaseProperties p{};
  std::vector<double> dz(3 * z.size(), 7.0);
  char message[256] = "";
  const int64_t r = tp_phase_properties(record, TP_PHASE_FREE_WATER, T_C, P_bar, z.data(),
                                        static_cast<int64_t>(z.size()), &p, dz.data(), message, sizeof message);
  if (result) *result = r;
  if (r == TP_OK) {
    for (double d : dz) EXPECT_EQ(d, 0.0) << "free water is pure: no composition derivatives";
  }
  return p;
}

TEST_F(FreeWaterPhaseTest, SteamGivesIf97LiquidVolumesWhateverTheComposition) {
  const int64_t record = open({"METHANE", "WATER", "HEXANE"}, "PENG-ROB", "STEAM");
  // IAPWS R7-97(2012), table 5: region 1 at 300 K, 3 MPa and at 300 K, 80 MPa.
  const struct {
    double T_K, P_MPa, v_m3_per_kg;
  } published[] = {{300.0, 3.0, 0.100215168e-2}, {300.0, 80.0, 0.971180894e-3}};
  for (const auto& c : published) {
    // The call takes °C and bar: 300 K becomes 26.85 °C and 3 MPa becomes 30 bar.
    const TpPhaseProperties a = free_water(record, c.T_K - 273.15, 10.0 * c.P_MPa, {0.2, 0.3, 0.5});
    // Dividing by the molar weight turns m3/kmol into m3/kg. The tolerance works out at one part
    // in a million of the published volume, about 1e-9 m3/kg.
    EXPECT_NEAR(a.volume / kWaterMolarWeight, c.v_m3_per_kg, 1e-9 * c.v_m3_per_kg / 1e-3);
    // This composition is pure methane with no water at all. The comparison is exact because the
    // composition must not enter the calculation.
    const TpPhaseProperties b = free_water(record, c.T_K - 273.15, 10.0 * c.P_MPa, {1.0, 0.0, 0.0});
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_EQ(a.enthalpy, b.enthalpy);
  }
}

// Each derivative is set against a central difference over twice the step. Volume and entropy of a
// liquid hardly change with pressure, so subtracting two nearly equal values leaves fewer good
// digits, and those two checks get the loosest tolerance, 1e-4.
TEST_F(FreeWaterPhaseTest, DerivativesAreThoseOfTheValues) {
  const int64_t record = open({"METHANE", "WATER"}, "PENG-ROB", "STEAM");
  const std::vector<double> z = {0.5, 0.5};
  const double T = 60.0, P = 8.0, hT = 1e-4, hP = 1e-3;
  const TpPhaseProperties p = free_water(record, T, P, z);
  const TpPhaseProperties t1 = free_water(record, T + hT, P, z), t0 = free_water(record, T - hT, P, z);
  const TpPhaseProperties p1 = free_water(record, T, P + hP, z), p0 = free_water(record, T, P - hP, z);
  EXPECT_NEAR(p.enthalpy_dT, (t1.enthalpy - t0.enthalpy) / (2 * hT), 1e-6 * std::fabs(p.enthalpy_dT));
  EXPECT_NEAR(p.volume_dT, (t1.volume - t0.volume) / (2 * hT), 1e-5 * std::fabs(p.volume_dT));
  EXPECT_NEAR(p.entropy_dT, (t1.entropy - t0.entropy) / (2 * hT), 1e-6 * std::fabs(p.entropy_dT));
  EXPECT_NEAR(p.enthalpy_dP, (p1.enthalpy - p0.enthalpy) / (2 * hP), 1e-5 * std::fabs(p.enthalpy_dP));
  EXPECT_NEAR(p.volume_dP, (p1.volume - p0.volume) / (2 * hP), 1e-4 * std::fabs(p.volume_dP));
  EXPECT_NEAR(p.entropy_dP, (p1.entropy - p0.entropy) / (2 * hP), 1e-4 * std::fabs(p.entropy_dP));
  EXPECT_LT(p.volume_dP, 0.0);  // liquid water is compressed by pressure
}

TEST_F(FreeWaterPhaseTest, ContextWithoutWaterIsRefused) {
  const int64_t record = open({"METHANE", "HEXANE"}, "PENG-ROB");
  int64_t result = 0;
  // The returned properties are dropped on purpose; the outcome arrives through the pointer.
  free_water(record, 40.0, 5.0, {0.5, 0.5}, &result);
  EXPECT_EQ(result, TP_REFUSED);
}

}  // namespace
