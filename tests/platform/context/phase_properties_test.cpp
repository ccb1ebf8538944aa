// tp_phase_properties: the monitors' values in host order and units, exact derivatives against
// differences of the call itself, published figures, and every refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/context/platform_fixture.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace {

using PhasePropertiesTest = tp_test::PlatformTest;

struct Call {
  TpPhaseProperties p{};
  // Three blocks of one entry per component, in host order: enthalpy, then entropy, then volume.
  // With three components, the volume derivative by the second is dz[7].
  std::vector<double> dz;
  int64_t result = 0;
  std::string message;
};

Call properties(int64_t record, int64_t phase, double T_C, double P_bar, const std::vector<double>& z) {
  Call c;
  c.dz.assign(3 * z.size(), 0.0);
  // The buffer starts with text so that an empty message after success shows the call cleared it.
  char message[256] = "unchanged";
  c.result = tp_phase_properties(record, phase, T_C, P_bar, z.data(), static_cast<int64_t>(z.size()), &c.p,
                                 c.dz.data(), message, sizeof message);
  c.message = message;
  return c;
}

struct Case {
  const char* method;
  int64_t phase;
};

const Case kCases[] = {{"PENG-ROB", TP_PHASE_LIQUID}, {"PENG-ROB", TP_PHASE_VAPOUR}, {"IDEAL", TP_PHASE_LIQUID},
                       {"IDEAL", TP_PHASE_VAPOUR}};

// METHANE comes before PROPANE in the database but after it here, so kernel and host order differ
// and a forgotten reordering changes the results.
const std::vector<const char*> kIds = {"PROPANE", "METHANE", "HEXANE"};

// The expected values come from calling the monitors directly with kernel-order input in K and Pa,
// then converting their results by hand.
TEST_F(PhasePropertiesTest, ValuesAreTheMonitorsInHostOrderAndUnits) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(std::string(k.method) + (k.phase == TP_PHASE_LIQUID ? " liquid" : " vapour"));
    const int64_t record = open(kIds, k.method);
    const std::vector<double> z = {0.5, 0.2, 0.9};  // host order, not normalised
    const Call c = properties(record, k.phase, 40.0, 12.0, z);
    ASSERT_EQ(c.result, TP_OK) << c.message;
    EXPECT_EQ(c.message, "");

    const tp_test::Offsets o = setup(record);
    const int64_t n = 3, none = TM_CODE_NONE, value = TM_CODE_VALUE, h1 = *HS_Int(o.settings + 1);
    std::vector<double> zk(3), phi(3), dphi(3);
    // The map gives a one-based host position for each kernel place, so METHANE's 0.2 lands ahead
    // of PROPANE's 0.5. The sum stays 1.6, as in the call under test.
    for (int64_t k2 = 0; k2 < n; ++k2) zk[static_cast<size_t>(k2)] = z[static_cast<size_t>(*HS_Int(o.map + k2) - 1)];
    const double T_K = 313.15, P_Pa = 12.0e5;
    double h = 0, s = 0, g = 0, v = 0, dh = 0, ds = 0, dg = 0, dv = 0;
    int64_t error = 0;
    if (k.phase == TP_PHASE_VAPOUR)
      TM_VaporThermo(&T_K, &P_Pa, zk.data(), &n, HS_Int(o.list), HS_Int(o.options), &HS_USER_CONTROL[7], &h1, &none,
                     &value, &value, &none, &value, phi.data(), &h, &s, &g, &v, dphi.data(), &dh, &ds, &dg, &dv, &error);
    else
      TM_LiquidThermo(&T_K, &P_Pa, zk.data(), zk.data(), &n, HS_Int(o.list), HS_Int(o.options), &HS_USER_CONTROL[7],
                      &h1, &none, &value, &value, &none, &value, phi.data(), &h, &s, &g, &v, dphi.data(), &dh, &ds,
                      &dg, &dv, &error);
    ASSERT_EQ(error, 0);
    // The monitor's J/kmol become GJ/kmol. Because the tolerance is scaled from the unconverted h,
    // 1e-15 here means one part in a million of the converted value.
    EXPECT_NEAR(c.p.enthalpy, h * 1e-9, 1e-15 * std::fabs(h));
    EXPECT_NEAR(c.p.entropy, s * 1e-3, 1e-12 * std::fabs(s));
    EXPECT_NEAR(c.p.volume, v, 1e-14 * v);
    tp_context_close(record);
  }
}

TEST_F(PhasePropertiesTest, DerivativesMatchCentralDifferencesOfTheValues) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(std::string(k.method) + (k.phase == TP_PHASE_LIQUID ? " liquid" : " vapour"));
    const int64_t record = open(kIds, k.method);
    const double T = 40.0, P = 12.0;
    const std::vector<double> z = {0.5, 0.2, 0.9};
    const Call c = properties(record, k.phase, T, P, z);
    ASSERT_EQ(c.result, TP_OK) << c.message;
    auto values = [](const Call& r) { return std::vector<double>{r.p.enthalpy, r.p.entropy, r.p.volume}; };
    auto check = [&](const char* by, const Call& up, const Call& down, double step, const double* analytic) {
      const std::vector<double> a = values(up), b = values(down);
      for (int q = 0; q < 3; ++q) {
        const double fd = (a[q] - b[q]) / (2 * step);
        EXPECT_NEAR(analytic[q], fd, 1e-6 * std::max(std::fabs(fd), std::fabs(values(c)[q]) * 1e-3))
            << "quantity " << q << " by " << by;
      }
    };
    const double dT[] = {c.p.enthalpy_dT, c.p.entropy_dT, c.p.volume_dT};
    check("T", properties(record, k.phase, T + 1e-3, P, z), properties(record, k.phase, T - 1e-3, P, z), 1e-3, dT);
    const double dP[] = {c.p.enthalpy_dP, c.p.entropy_dP, c.p.volume_dP};
    check("P", properties(record, k.phase, T, P + 1e-4, z), properties(record, k.phase, T, P - 1e-4, z), 1e-4, dP);
    for (std::size_t j = 0; j < z.size(); ++j) {
      std::vector<double> up = z, down = z;
      up[j] += 1e-6;
      down[j] -= 1e-6;
      const double dz[] = {c.dz[j], c.dz[3 + j], c.dz[6 + j]};
      std::string name = "z";  // appended: gcc takes "z" + std::to_string for an overlapping copy (-Wrestrict)
      name += std::to_string(j + 1);
      check(name.c_str(), properties(record, k.phase, T, P, up),
            properties(record, k.phase, T, P, down), 1e-6, dz);
    }
    tp_context_close(record);
  }
}

// Published figures: the ideal gas law, and n-hexane's enthalpy of vaporisation at its normal
// boiling point (341.88 K), 28.85 kJ/mol (NIST Chemistry WebBook, from Majer and Svoboda 1985).
TEST_F(PhasePropertiesTest, AgreesWithTheIdealGasLawAndHexanesHeatOfVaporisation) {
  const int64_t ideal = open({"METHANE", "PROPANE"}, "IDEAL");
  const Call gas = properties(ideal, TP_PHASE_VAPOUR, 50.0, 3.0, {0.3, 0.7});
  ASSERT_EQ(gas.result, TP_OK) << gas.message;
  // At 50 °C and 3 bar this is about 8.956 m3/kmol.
  const double RT_over_P = 8.314462618 * 323.15 / 3.0e5 * 1e3;  // m3/kmol
  EXPECT_NEAR(gas.p.volume, RT_over_P, 1e-3 * RT_over_P);
  // From V = RT/P the slope is -V/P, about -2.985 m3/kmol per bar; dividing by 3.0 keeps it per
  // bar, not per Pa.
  EXPECT_NEAR(gas.p.volume_dP, -RT_over_P / 3.0, 1e-3 * RT_over_P / 3.0);

  const int64_t hexane = open({"HEXANE"}, "PENG-ROB");
  const double Tb_C = 341.88 - 273.15, P = 1.01325;
  const Call v = properties(hexane, TP_PHASE_VAPOUR, Tb_C, P, {1.0});
  const Call l = properties(hexane, TP_PHASE_LIQUID, Tb_C, P, {1.0});
  ASSERT_EQ(v.result, TP_OK) << v.message;
  ASSERT_EQ(l.result, TP_OK) << l.message;
  // GJ/kmol times 1e6 is kJ/kmol, and a further 1e3 gives kJ/mol. The 5 % margin accepts about
  // 27.4 to 30.3.
  const double dH_kJ_per_mol = (v.p.enthalpy - l.p.enthalpy) * 1e6 / 1e3;
  EXPECT_NEAR(dH_kJ_per_mol, 28.85, 0.05 * 28.85);
  // A cubic equation of state has separate liquid and vapour roots; this fails if both calls
  // settle on the same one.
  EXPECT_GT(v.p.volume, 100.0 * l.p.volume);
}

TEST_F(PhasePropertiesTest, RefusalsSayWhyAndLeaveTheResultsAlone) {
  const int64_t record = open(kIds, "PENG-ROB");
  struct Bad {
    const char* what;
    int64_t record, phase;
    double T, P;
    std::vector<double> z;
    const char* says;
  };
  const double nan = std::nan("");
  // Each row spoils one argument of an otherwise valid call, so the expected text can be tied to
  // one cause. Entry 2 is counted from one. At -270 °C the temperature is 3.15 K, finite and above
  // absolute zero, yet still refused by the range check.
  const Bad cases[] = {
      {"unknown record", 12345, TP_PHASE_LIQUID, 40, 10, {1, 1, 1}, "names no open property context"},
      {"bad phase", record, 4, 40, 10, {1, 1, 1}, "phase 4"},
      {"free water without water", record, TP_PHASE_FREE_WATER, 40, 10, {1, 1, 1}, "has no water"},
      {"wrong count", record, TP_PHASE_LIQUID, 40, 10, {1, 1}, "component count 2"},
      {"negative entry", record, TP_PHASE_LIQUID, 40, 10, {1, -0.1, 1}, "entry 2"},
      {"no sum", record, TP_PHASE_VAPOUR, 40, 10, {0, 0, 0}, "no positive finite sum"},
      {"NaN temperature", record, TP_PHASE_VAPOUR, nan, 10, {1, 1, 1}, "not a finite number"},
      {"zero pressure", record, TP_PHASE_VAPOUR, 40, 0, {1, 1, 1}, "not positive"},
      {"below the models' range", record, TP_PHASE_VAPOUR, -270, 10, {1, 1, 1}, "outside the models' range"},
  };
  for (const Bad& b : cases) {
    SCOPED_TRACE(b.what);
    TpPhaseProperties p{};
    p.enthalpy = 7.0;
    // Only the first element gets 7.0 and the rest are zero, which is why the check below looks at
    // dz[0].
    double dz[9] = {7.0};
    char message[200] = "";
    EXPECT_EQ(tp_phase_properties(b.record, b.phase, b.T, b.P, b.z.data(), static_cast<int64_t>(b.z.size()), &p, dz,
                                  message, sizeof message),
              TP_REFUSED);
    EXPECT_NE(std::strstr(message, b.says), nullptr) << message;
    EXPECT_EQ(p.enthalpy, 7.0);
    EXPECT_EQ(dz[0], 7.0);
  }
  // A short message buffer is truncated, never overrun; no buffer at all is allowed.
  char tiny[8];
  const double z[] = {1, 1, 1};
  TpPhaseProperties p{};
  EXPECT_EQ(tp_phase_properties(record, 9, 40, 10, z, 3, &p, nullptr, tiny, sizeof tiny), TP_REFUSED);
  // Phase 9 gives a reason longer than the buffer, so seven characters and a terminator must fill
  // it.
  EXPECT_EQ(std::strlen(tiny), sizeof tiny - 1);
  EXPECT_EQ(tp_phase_properties(record, 9, 40, 10, z, 3, &p, nullptr, nullptr, 0), TP_REFUSED);
  // The properties pointer is required even when all else is valid, while the next call shows that
  // the derivative array and the message may both be left out.
  EXPECT_EQ(tp_phase_properties(record, TP_PHASE_LIQUID, 40, 10, z, 3, nullptr, nullptr, nullptr, 0), TP_REFUSED);
  EXPECT_EQ(tp_phase_properties(record, TP_PHASE_LIQUID, 40, 10, z, 3, &p, nullptr, nullptr, 0), TP_OK);
}

}  // namespace
