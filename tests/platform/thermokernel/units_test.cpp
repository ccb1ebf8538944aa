// Unit conversions, mole fractions from flows and component reordering.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/context/platform_fixture.h"
#include "thermodata/component_table.h"
#include "thermoplatform/platform.h"

namespace {

using UnitsTest = tp_test::PlatformTest;

// The expected values fix each conversion: 25 + 273.15 = 298.15 K, 1.01325 bar * 1e5 = 101325 Pa,
// -2.41826e8 J/kmol / 1e9 = -0.241826 and 1.88834e5 / 1e3 = 188.834.
TEST_F(UnitsTest, HostMetricUnitsConvertToAndFromKernelUnits) {
  const double T = 25.0, P = 1.01325, h = -2.41826e8, s = 1.88834e5;
  EXPECT_DOUBLE_EQ(TK_TempToKelvin(&T), 298.15);
  EXPECT_DOUBLE_EQ(TK_PresToPascal(&P), 101325.0);
  EXPECT_DOUBLE_EQ(TK_EnthalpyToHost(&h), -0.241826);  // GJ/kmol
  EXPECT_DOUBLE_EQ(TK_EntropyToHost(&s), 188.834);     // kJ/(kmol K)
}

TEST_F(UnitsTest, FlowsBecomeFractionsAlsoInPlace) {
  const int64_t n = 3;
  double flows[3] = {1.0, 3.0, 4.0}, fractions[3] = {};
  // Starting from a warning shows that success leaves the caller's status alone instead of
  // resetting it to OK.
  int64_t status = TP_STATUS_WARNING;
  TK_FlowsToFractions(&n, flows, fractions, &status);
  EXPECT_EQ(status, TP_STATUS_WARNING);
  EXPECT_DOUBLE_EQ(fractions[0], 0.125);
  EXPECT_DOUBLE_EQ(fractions[2], 0.5);
  // Output and input are the same array, so the sum 1 + 3 + 4 = 8 must be complete before the
  // first element is overwritten; 3 / 8 gives 0.375.
  TK_FlowsToFractions(&n, flows, flows, &status);
  EXPECT_DOUBLE_EQ(flows[1], 0.375);
  EXPECT_EQ(status, TP_STATUS_WARNING);
}

TEST_F(UnitsTest, FlowsWithoutAUsableSumAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<double> flows;
  };
  // The sums are 0, -0.5, NaN, infinity, NaN (inf - inf) and, with n = 0, an empty sum; none can
  // serve as a divisor.
  const Case cases[] = {{"zero", {0.0, 0.0}},       {"negative", {0.5, -1.0}},     {"NaN", {1.0, nan}},
                        {"infinite", {inf, 1.0}},   {"both infinities", {inf, -inf}}, {"no components", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int64_t n = static_cast<int64_t>(c.flows.size());
    // The 7.0 markers show that a refused call writes no fractions at all.
    double out[2] = {7.0, 7.0};
    int64_t status = TP_STATUS_OK;
    // Without this, the message printed for an earlier case would satisfy the search below.
    lines.clear();
    TK_FlowsToFractions(&n, c.flows.data(), out, &status);
    EXPECT_EQ(status, TP_STATUS_FAILED);
    EXPECT_EQ(out[0], 7.0);
    EXPECT_EQ(out[1], 7.0);
    EXPECT_NE(printed().find("TK_FlowsToFractions-F-"), std::string::npos);
  }
}

TEST_F(UnitsTest, ReorderingPutsEveryValueUnderItsComponent) {
  const std::vector<const char*> ids = {"TOLUENE", "METHANE", "WATER", "PROPANE"};
  const tp_test::Offsets o = setup(open(ids));
  const int64_t n = 4;
  std::vector<double> host(4), kernel(4), back(4);
  // The four molecular weights differ, so a value under the wrong component shows up against the
  // kernel's own vector.
  for (size_t h = 0; h < 4; ++h) host[h] = tp::find_component(ids[h])->mw_kg_per_kmol;
  TK_HostToKernelOrder(&n, HS_Int(o.map), host.data(), kernel.data());
  for (int64_t k = 0; k < n; ++k) EXPECT_EQ(kernel[static_cast<size_t>(k)], *HS_Real(o.mw + k));  // kernel MW vector
  TK_KernelToHostOrder(&n, HS_Int(o.map), kernel.data(), back.data());
  EXPECT_EQ(back, host);
  // In place, a plain element-by-element copy would overwrite values still to be read, so the
  // result must equal that of the two-array call.
  TK_HostToKernelOrder(&n, HS_Int(o.map), host.data(), host.data());  // in place
  EXPECT_EQ(host, kernel);
  TK_KernelToHostOrder(&n, HS_Int(o.map), host.data(), host.data());
  EXPECT_EQ(host, back);
}

TEST_F(UnitsTest, AMapEntryOutsideTheVectorIsReportedAndNeverFollowed) {
  const int64_t n = 3, map[3] = {2, 9, 1};
  const double source[3] = {1.0, 2.0, 3.0};
  // The fourth element lies past n = 3 and guards against a write beyond the vector.
  double target[4] = {0.0, 0.0, 0.0, -1.0};
  TK_HostToKernelOrder(&n, map, source, target);
  // Map entries count from 1: target[0] takes source[2 - 1] = 2.0 and target[2] takes source[1 -
  // 1] = 1.0, while entry 9 exceeds n and yields NaN.
  EXPECT_EQ(target[0], 2.0);
  EXPECT_TRUE(std::isnan(target[1]));
  EXPECT_EQ(target[2], 1.0);
  EXPECT_NE(printed().find("TK_HostToKernelOrder-F-component map entry 9"), std::string::npos);
  // In this direction the map names the destination: source[0] goes to target[1] and source[2] to
  // target[0], while source[1], sent to 9, is dropped.
  TK_KernelToHostOrder(&n, map, source, target);
  EXPECT_EQ(target[3], -1.0);  // nothing written past the vector
  EXPECT_EQ(target[1], 1.0);
  EXPECT_EQ(target[0], 3.0);
}

}  // namespace
