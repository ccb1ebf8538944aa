// The property monitors: request codes and the missing-value marker, the shared records of both
// residual branches (PENG-ROB departures, IDEAL totals only), the forward-difference case, the
// free-water monitor, every temperature derivative against a central difference, and heats of
// vaporisation against measured values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform_context.h"
#include "thermomodels/if97.h"
#include "thermoplatform/platform.h"

namespace {

constexpr double kMarker = HS_MISSING_VALUE;
constexpr double kR = 8314.462618;  // J/(kmol K)

struct MonitorOut {
  std::vector<double> phi, dphi;
  double h = kMarker, s = kMarker, g = kMarker, v = kMarker;
  double dh = kMarker, ds = kMarker, dg = kMarker, dv = kMarker;
  int64_t error = -7;
  explicit MonitorOut(int64_t n) : phi(n, kMarker), dphi(n, kMarker) {}
};

enum class Which { vapour, liquid };

MonitorOut call(Which which, testctx::OpenContext& c, double T, double P, std::vector<double> x,
                std::vector<int64_t> list, const int64_t codes[5], const int64_t* options = nullptr) {
  const int64_t n = static_cast<int64_t>(x.size());
  MonitorOut o(n);
  const int64_t* opt = options != nullptr ? options : c.option_words();
  if (which == Which::vapour)
    TM_VaporThermo(&T, &P, x.data(), &n, list.data(), opt, &HS_USER_CONTROL[7], &c.h1, &codes[0], &codes[1],
                   &codes[2], &codes[3], &codes[4], o.phi.data(), &o.h, &o.s, &o.g, &o.v, o.dphi.data(), &o.dh,
                   &o.ds, &o.dg, &o.dv, &o.error);
  else
    TM_LiquidThermo(&T, &P, x.data(), x.data(), &n, list.data(), opt, &HS_USER_CONTROL[7], &c.h1, &codes[0],
                    &codes[1], &codes[2], &codes[3], &codes[4], o.phi.data(), &o.h, &o.s, &o.g, &o.v,
                    o.dphi.data(), &o.dh, &o.ds, &o.dg, &o.dv, &o.error);
  return o;
}

void mark_records() {
  for (double* r : {TD_MIX_LIQ, TD_MIX_VAP, TD_PURE_LIQ, TD_PURE_VAP})
    for (int w = 0; w < TD_RESULT_WORDS; ++w) r[w] = kMarker;
  for (double& w : TM_IG_MIX) w = kMarker;
}

const int64_t kAll[5] = {3, 3, 3, 3, 3};

// Methane, propane and n-hexane (kernel order follows the database).
struct Hydrocarbons : testing::Test {
  std::vector<double> x{0.2, 0.3, 0.5};

  // run(context, options, phase, T, P) for both methods, both liquid routes and both phases.
  template <class Run>
  static void for_every_method_route_and_phase(Run&& run) {
    for (const char* method : {"PENG-ROB", "IDEAL"})
      for (int64_t route : {0, 1}) {
        testctx::OpenContext c({"HEXANE", "METHANE", "PROPANE"}, method);
        int64_t options[TK_OPTION_WORDS];
        std::copy(c.option_words(), c.option_words() + TK_OPTION_WORDS, options);
        options[2] = route;
        for (Which w : {Which::vapour, Which::liquid}) {
          SCOPED_TRACE(testing::Message() << method << " route " << route << (w == Which::vapour ? " vapour" : " liquid"));
          run(c, options, w, w == Which::vapour ? 420.0 : 300.0, w == Which::vapour ? 5e5 : 4e6);
        }
      }
  }
};

TEST_F(Hydrocarbons, EveryTemperatureDerivativeMatchesCentralDifference) {
  for (const char* method : {"PENG-ROB", "IDEAL"}) {
    testctx::OpenContext c({"HEXANE", "METHANE", "PROPANE"}, method);
    int64_t options[TK_OPTION_WORDS];
    std::copy(c.option_words(), c.option_words() + TK_OPTION_WORDS, options);
    options[3] = 1;  // ask the vaporisation route for its dH/dT as well
    for (Which w : {Which::vapour, Which::liquid}) {
      SCOPED_TRACE(testing::Message() << method << (w == Which::vapour ? " vapour" : " liquid"));
      const double T = w == Which::vapour ? 420.0 : 300.0, P = w == Which::vapour ? 5e5 : 4e6, h = 1e-3;
      const MonitorOut o = call(w, c, T, P, x, c.components(), kAll, options);
      const MonitorOut u = call(w, c, T + h, P, x, c.components(), kAll, options);
      const MonitorOut d = call(w, c, T - h, P, x, c.components(), kAll, options);
      ASSERT_EQ(o.error, 0);
      auto near = [&](double an, double up, double dn, const char* what) {
        const double fd = (up - dn) / (2 * h);
        EXPECT_NEAR(an, fd, 1e-6 * std::fabs(fd) + 1e-9) << what;
      };
      for (int i = 0; i < 3; ++i) near(o.dphi[i], u.phi[i], d.phi[i], "phi");
      near(o.dh, u.h, d.h, "h");
      near(o.ds, u.s, d.s, "s");
      near(o.dg, u.g, d.g, "g");
      near(o.dv, u.v, d.v, "v");
      EXPECT_NEAR(o.dg, -o.s, 1e-9 * std::fabs(o.s));  // dG/dT = -S at constant P
    }
  }
}

TEST_F(Hydrocarbons, UnrequestedOutputsAndRecordWordsKeepTheMarker) {
  testctx::OpenContext c({"HEXANE", "METHANE", "PROPANE"}, "PENG-ROB");
  mark_records();
  const int64_t codes[5] = {1, 1, 0, 0, 3};
  const MonitorOut o = call(Which::vapour, c, 420.0, 5e5, x, c.components(), codes);
  ASSERT_EQ(o.error, 0);
  EXPECT_NE(o.phi[0], kMarker);
  EXPECT_EQ(o.dphi[0], kMarker);
  EXPECT_NE(o.h, kMarker);
  EXPECT_EQ(o.dh, kMarker);
  EXPECT_EQ(o.s, kMarker);
  EXPECT_EQ(o.g, kMarker);
  EXPECT_NE(o.dv, kMarker);
  EXPECT_NE(TD_MIX_VAP[0], kMarker);
  EXPECT_NE(TD_PURE_VAP[0], kMarker);
  for (int w : {1, 6, 7}) {
    EXPECT_EQ(TD_MIX_VAP[w], kMarker) << w;
    EXPECT_EQ(TD_PURE_VAP[w], kMarker) << w;
  }
  EXPECT_EQ(TD_MIX_LIQ[0], kMarker);
}

// A request without temperature derivatives (values only, or the fugacity coefficients alone), or
// without entropy and free energy, is evaluated by a narrower route; its outputs and record words
// are those of the full request, bit for bit, for both methods, both phases and both liquid routes.
TEST_F(Hydrocarbons, NarrowRequestsGiveTheBitsOfTheFullRequest) {
  const int64_t values[5] = {1, 1, 1, 1, 1}, fugacities[5] = {1, 0, 0, 0, 0};
  for_every_method_route_and_phase([&](testctx::OpenContext& c, const int64_t* options, Which w, double T, double P) {
    mark_records();
    const MonitorOut full = call(w, c, T, P, x, c.components(), kAll, options);
    const std::vector<double> mix(TD_MIX_VAP, TD_MIX_VAP + TD_RESULT_WORDS), pure(TD_PURE_VAP, TD_PURE_VAP + TD_RESULT_WORDS),
        mix_l(TD_MIX_LIQ, TD_MIX_LIQ + TD_RESULT_WORDS), pure_l(TD_PURE_LIQ, TD_PURE_LIQ + TD_RESULT_WORDS);
    const std::vector<double> ig(std::begin(TM_IG_MIX), std::end(TM_IG_MIX));
    mark_records();
    const MonitorOut v = call(w, c, T, P, x, c.components(), values, options);
    const MonitorOut f = call(w, c, T, P, x, c.components(), fugacities, options);
    ASSERT_EQ(full.error, 0);
    ASSERT_EQ(v.error, 0);
    ASSERT_EQ(f.error, 0);
    EXPECT_EQ(v.phi, full.phi);
    EXPECT_EQ(f.phi, full.phi);
    EXPECT_EQ(f.h, kMarker);
    EXPECT_EQ(v.dphi, std::vector<double>(3, kMarker));
    EXPECT_EQ(v.dh, kMarker);
    for (auto [narrow, wide] : {std::pair{v.h, full.h}, {v.s, full.s}, {v.g, full.g}, {v.v, full.v}})
      EXPECT_EQ(narrow, wide);
    for (int word : {0, 6}) {
      EXPECT_EQ(TD_MIX_VAP[word], mix[word]) << word;
      EXPECT_EQ(TD_PURE_VAP[word], pure[word]) << word;
      EXPECT_EQ(TD_MIX_LIQ[word], mix_l[word]) << word;
      EXPECT_EQ(TD_PURE_LIQ[word], pure_l[word]) << word;
    }
    for (int word : {0, 3}) EXPECT_EQ(TM_IG_MIX[word], ig[word]) << word;
    const int64_t no_entropy[5] = {3, 3, 0, 0, 3}, values_no_entropy[5] = {1, 1, 0, 0, 1};
    const MonitorOut e = call(w, c, T, P, x, c.components(), no_entropy, options);
    const MonitorOut ev = call(w, c, T, P, x, c.components(), values_no_entropy, options);
    EXPECT_EQ(e.phi, full.phi);
    EXPECT_EQ(e.dphi, full.dphi);
    EXPECT_EQ(ev.phi, full.phi);
    for (auto [narrow, wide] : {std::pair{e.h, full.h}, {e.dh, full.dh}, {e.v, full.v}, {e.dv, full.dv},
                                {ev.h, full.h}, {ev.v, full.v}})
      EXPECT_EQ(narrow, wide);
    EXPECT_EQ(e.s, kMarker);
    EXPECT_EQ(e.g, kMarker);
    EXPECT_EQ(TD_MIX_VAP[1], mix[1]);
    EXPECT_EQ(TD_PURE_VAP[1], pure[1]);
    EXPECT_EQ(TD_MIX_LIQ[1], mix_l[1]);
    EXPECT_EQ(TD_PURE_LIQ[1], pure_l[1]);
  });
}

// Every request, each of the five outputs not wanted, its value, or its value and temperature
// derivative (the Gibbs energy without the entropy among them): what is asked for has the bits of
// the full request, for both methods, both phases and both liquid routes.
TEST_F(Hydrocarbons, EveryRequestGivesTheBitsOfTheFullRequest) {
  for_every_method_route_and_phase([&](testctx::OpenContext& c, const int64_t* options, Which w, double T, double P) {
    const MonitorOut full = call(w, c, T, P, x, c.components(), kAll, options);
    ASSERT_EQ(full.error, 0);
    for (int request = 1; request < 243; ++request) {  // every code of {0, 1, 3} for each output
      int64_t codes[5];
      for (int k = 0, r = request; k < 5; ++k, r /= 3) codes[k] = r % 3 == 2 ? 3 : r % 3;
      SCOPED_TRACE(testing::Message() << "codes " << codes[0] << codes[1] << codes[2] << codes[3] << codes[4]);
      const MonitorOut o = call(w, c, T, P, x, c.components(), codes, options);
      ASSERT_EQ(o.error, 0);
      if (codes[0] != 0) {
        EXPECT_EQ(o.phi, full.phi);
      }
      if (codes[0] == 3) {
        EXPECT_EQ(o.dphi, full.dphi);
      }
      const double MonitorOut::*values[] = {&MonitorOut::h, &MonitorOut::s, &MonitorOut::g, &MonitorOut::v};
      const double MonitorOut::*slopes[] = {&MonitorOut::dh, &MonitorOut::ds, &MonitorOut::dg, &MonitorOut::dv};
      for (int k = 0; k < 4; ++k) {
        if (codes[k + 1] != 0) {
          EXPECT_EQ(o.*values[k], full.*values[k]) << "output " << k + 2;
        }
        if (codes[k + 1] == 3) {
          EXPECT_EQ(o.*slopes[k], full.*slopes[k]) << "slope of output " << k + 2;
        }
      }
    }
  });
}

// Every branch of the residual rule gives one answer. The departures are taken from the
// ideal-gas mixture at T and 1 bar, mixing included: the PENG-ROB departure record equals the
// mixture total less sum x S0_i - R sum x ln x. IDEAL leaves the departure record alone; both
// monitors leave that ideal-gas mixture entropy in TM_IG_MIX (the liquid monitor not its
// enthalpy words, which a caller forms from the per-component values).
TEST_F(Hydrocarbons, DepartureRecordsAreTotalsLessTheIdealGasMixture) {
  for (const char* method : {"PENG-ROB", "IDEAL"}) {
    SCOPED_TRACE(method);
    testctx::OpenContext c({"HEXANE", "METHANE", "PROPANE"}, method);
    const std::vector<int64_t> list = c.components();
    std::vector<double> h(3), cp(3), s(3), ds(3);
    int64_t err = 1, three = 3;
    const double T = 300.0;
    mark_records();
    TD_IdealGas(&T, x.data(), &c.n, list.data(), &HS_USER_CONTROL[7], &c.h1, &three, &three, h.data(), cp.data(),
                s.data(), ds.data(), &err);
    ASSERT_EQ(err, 0);
    double H0 = 0, Cp0 = 0, S0 = 0, dS0 = 0;
    for (int i = 0; i < 3; ++i) {
      H0 += x[i] * h[i];
      Cp0 += x[i] * cp[i];
      S0 += x[i] * (s[i] - kR * std::log(x[i]));
      dS0 += x[i] * ds[i];
    }
    EXPECT_NEAR(TM_IG_MIX[3], S0, 1e-9 * std::fabs(S0));  // TD_IdealGas: the same mixture
    for (Which w : {Which::liquid, Which::vapour}) {
      SCOPED_TRACE(w == Which::vapour ? "vapour" : "liquid");
      mark_records();
      const MonitorOut o = call(w, c, T, w == Which::vapour ? 2e5 : 4e6, x, list, kAll);
      ASSERT_EQ(o.error, 0);
      const double* mix = w == Which::vapour ? TD_MIX_VAP : TD_MIX_LIQ;
      const double* dep = w == Which::vapour ? TD_PURE_VAP : TD_PURE_LIQ;
      EXPECT_DOUBLE_EQ(mix[0], o.h);
      EXPECT_DOUBLE_EQ(mix[6], o.s);
      EXPECT_NEAR(TM_IG_MIX[3], S0, 1e-9 * std::fabs(S0));
      EXPECT_NEAR(TM_IG_MIX[4], dS0, 1e-9 * dS0);
      if (w == Which::liquid) {
        for (int k : {0, 1}) EXPECT_EQ(TM_IG_MIX[k], kMarker) << k;
      } else {
        EXPECT_NEAR(TM_IG_MIX[0], H0, 1e-9 * std::fabs(H0));
        EXPECT_NEAR(TM_IG_MIX[1], Cp0, 1e-9 * Cp0);
      }
      if (std::string(method) == "PENG-ROB") {
        EXPECT_NEAR(dep[0], mix[0] - H0, 1e-6 * std::fabs(H0));
        EXPECT_NEAR(dep[1], mix[1] - Cp0, 1e-9 * Cp0);
        EXPECT_NEAR(dep[6], mix[6] - S0, 1e-9 * std::fabs(S0));
        EXPECT_NEAR(dep[7], mix[7] - dS0, 1e-9 * dS0);
      } else {
        for (int k : {0, 1, 6, 7}) EXPECT_EQ(dep[k], kMarker) << k;
        EXPECT_EQ(mix[1], w == Which::liquid ? kMarker : mix[1]);  // forward-difference case
      }
    }
  }
}

// The entropy departure of a gas holds the pressure term and no mixing: an ideal gas departs
// from the 1 bar mixture by exactly -R ln(P / 1 bar), and so does a Peng-Robinson gas in the
// low-pressure limit, whatever its composition (mixing would add -R sum x ln x, 8.6 kJ/(kmol K)
// for this gas).
TEST_F(Hydrocarbons, GasEntropyDepartsByThePressureTermAlone) {
  for (const char* method : {"IDEAL", "PENG-ROB"}) {
    SCOPED_TRACE(method);
    testctx::OpenContext c({"HEXANE", "METHANE", "PROPANE"}, method);
    const bool ideal = std::string(method) == "IDEAL";
    for (double P : {1e3, 2e3}) {
      mark_records();
      const MonitorOut o = call(Which::vapour, c, 420.0, P, x, c.components(), kAll);
      ASSERT_EQ(o.error, 0);
      const double departure = ideal ? TD_MIX_VAP[6] - TM_IG_MIX[3] : TD_PURE_VAP[6];
      EXPECT_NEAR(departure, -kR * std::log(P / 1e5), ideal ? 1e-6 : 20.0) << P;
    }
  }
}

// IDEAL contexts ask the liquid enthalpy by the vaporisation route without its derivative
// (option words 2 = 1, 3 = 0): the liquid monitor leaves dH/dT and record word 1 alone.
TEST(Monitors, IdealLiquidLeavesHeatCapacityToTheCallerByDefault) {
  testctx::OpenContext c({"HEXANE", "PROPANE"}, "IDEAL");
  mark_records();
  const MonitorOut o = call(Which::liquid, c, 300.0, 1e5, {0.5, 0.5}, c.components(), kAll);
  ASSERT_EQ(o.error, 0);
  EXPECT_EQ(o.dh, kMarker);
  EXPECT_EQ(TD_MIX_LIQ[1], kMarker);
  EXPECT_NE(o.h, kMarker);
  EXPECT_NE(o.ds, kMarker);
}

// Heat of vaporisation of n-hexane at its normal boiling point 341.87 K: 28.85 kJ/mol (NIST
// Chemistry WebBook, Majer and Svoboda 1985). PENG-ROB: vapour less liquid at the PR saturation
// pressure; IDEAL: Clausius-Clapeyron with an ideal-gas vapour, which neglects the vapour's
// compressibility (Z about 0.96 there) and so comes out some 4 % high.
TEST(Monitors, HeatOfVaporisationOfHexaneMatchesMeasured) {
  const double T = 341.87;
  for (const char* method : {"PENG-ROB", "IDEAL"}) {
    SCOPED_TRACE(method);
    testctx::OpenContext c({"HEXANE"}, method);
    const std::vector<int64_t> list = c.components();
    const int64_t codes[5] = {1, 1, 0, 0, 0};
    double P = 101325;
    for (int k = 0; k < 200 && std::string(method) == "PENG-ROB"; ++k) {  // PR saturation pressure
      const MonitorOut l = call(Which::liquid, c, T, P, {1.0}, list, codes);
      const MonitorOut v = call(Which::vapour, c, T, P, {1.0}, list, codes);
      P *= l.phi[0] / v.phi[0];
    }
    const MonitorOut l = call(Which::liquid, c, T, P, {1.0}, list, codes);
    const MonitorOut v = call(Which::vapour, c, T, P, {1.0}, list, codes);
    const double dH_kJ_per_mol = (v.h - l.h) / 1e6;
    EXPECT_NEAR(dH_kJ_per_mol / 28.85, 1.0, std::string(method) == "IDEAL" ? 0.06 : 0.03) << dH_kJ_per_mol;
  }
}

// Free water by STEAM: the liquid monitor with word 0 set to the free-water method gives IF97
// water; TM_WaterThermo gives its fugacity coefficient and sets water's liquid-1 entry so that
// x_w phi_L1,w equals the free-water fugacity coefficient.
TEST(Monitors, FreeWaterFollowsIf97) {
  testctx::OpenContext c({"HEXANE", "WATER"}, "PENG-ROB", "STEAM");
  int64_t options[TK_OPTION_WORDS];
  std::copy(c.option_words(), c.option_words() + TK_OPTION_WORDS, options);
  ASSERT_EQ(options[4], TK_METHOD_STEAM);
  options[0] = options[4];
  const int64_t water = *HS_Int(c.settings + TK_SETTINGS_WATER);
  const int64_t codes[5] = {3, 3, 3, 0, 3};
  const double T1 = 320.0, T2 = 360.0, P = 5e5;
  const MonitorOut a = call(Which::liquid, c, T1, P, {1.0}, {water}, codes, options);
  const MonitorOut b = call(Which::liquid, c, T2, P, {1.0}, {water}, codes, options);
  ASSERT_EQ(a.error, 0);
  const double mw = 18.01528;
  // The departure is IF97's; the ideal-gas part is the component data's polynomial, whose
  // heat capacity differs from IF97's ideal-gas part by a few 0.1 %: 0.02 of 167 kJ/kg here.
  EXPECT_NEAR((b.h - a.h) / mw / 1e3,
              thermo::if97::region1(T2, P).h_kJ_per_kg - thermo::if97::region1(T1, P).h_kJ_per_kg, 0.05);
  EXPECT_NEAR(a.v / mw, thermo::if97::region1(T1, P).v_m3_per_kg, 1e-12);
  // The vapour monitor with STEAM is IF97 region 2: the same enthalpy difference, and on the
  // saturation line the vapour's fugacity coefficient equals the liquid's.
  const double Ts = 400.0, Ps = thermo::if97::saturation_pressure_Pa(Ts);
  const MonitorOut vs = call(Which::vapour, c, Ts, Ps, {1.0}, {water}, codes, options);
  const MonitorOut ls = call(Which::liquid, c, Ts, Ps, {1.0}, {water}, codes, options);
  ASSERT_EQ(vs.error, 0);
  EXPECT_NEAR(vs.phi[0] / ls.phi[0], 1.0, 1e-4);
  EXPECT_NEAR((vs.h - ls.h) / mw / 1e3,
              thermo::if97::region2(Ts, Ps).h_kJ_per_kg - thermo::if97::region1(Ts, Ps).h_kJ_per_kg, 1e-6);

  const std::vector<int64_t> list = c.components();
  std::vector<double> xl{0.001, 0.999};
  if (list[0] != water) std::swap(xl[0], xl[1]);
  const int64_t pos = list[0] == water ? 1 : 2, n = 2, code = 3;
  std::vector<double> phil{kMarker, kMarker}, dphil{kMarker, kMarker};
  double phiw = kMarker, dphiw = kMarker;
  int64_t err = 1;
  TM_WaterThermo(&T1, &P, xl.data(), &n, list.data(), &pos, c.option_words(), &HS_USER_CONTROL[7], &c.h1, &code,
                 &phiw, &dphiw, phil.data(), dphil.data(), &err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(xl[pos - 1] * phil[pos - 1], phiw, 1e-12 * phiw);
  EXPECT_EQ(phil[2 - pos], kMarker);
  // Near saturation the free-water fugacity coefficient is close to Psat/P.
  EXPECT_NEAR(phiw * P / thermo::if97::saturation_pressure_Pa(T1), 1.0, 0.01);
  auto free_water = [&](double T, double Pw, double* dphi) {
    double phi = kMarker, d = kMarker;
    std::vector<double> pl(2), dpl(2);
    const int64_t none = 0, c1 = dphi != nullptr ? 3 : 1;
    int64_t e = 1;
    TM_WaterThermo(&T, &Pw, xl.data(), &n, list.data(), &none, c.option_words(), &HS_USER_CONTROL[7], &c.h1, &c1,
                   &phi, &d, pl.data(), dpl.data(), &e);
    EXPECT_EQ(e, 0);
    if (dphi != nullptr) *dphi = d;
    return phi;
  };
  const double h = 1e-3;
  EXPECT_NEAR(dphiw, (free_water(T1 + h, P, nullptr) - free_water(T1 - h, P, nullptr)) / (2 * h),
              1e-6 * std::fabs(dphiw));
  // On IF97's saturation line the free water has the fugacity of the property method's vapour
  // (the vapour monitor, word 0 as opened), so the free-water K-value of water is 1 there.
  const double Psat1 = thermo::if97::saturation_pressure_Pa(T1);
  const MonitorOut vapour = call(Which::vapour, c, T1, Psat1, {1.0}, {water}, codes);
  ASSERT_EQ(vapour.error, 0);
  EXPECT_NEAR(free_water(T1, Psat1, nullptr), vapour.phi[0], 1e-12);
}

TEST(Monitors, BadInputSetsTheErrorFlagAndLeavesOutputs) {
  testctx::OpenContext c({"HEXANE", "PROPANE"}, "PENG-ROB");
  const std::vector<int64_t> list = c.components();
  const MonitorOut nan_T = call(Which::vapour, c, NAN, 1e5, {0.5, 0.5}, list, kAll);
  EXPECT_EQ(nan_T.error, 1);
  EXPECT_EQ(nan_T.h, kMarker);
  EXPECT_EQ(call(Which::liquid, c, 300.0, -1.0, {0.5, 0.5}, list, kAll).error, 1);
  EXPECT_EQ(call(Which::liquid, c, 300.0, 1e5, {0.0, 0.0}, list, kAll).error, 1);
  EXPECT_EQ(call(Which::liquid, c, 5000.0, 1e5, {0.5, 0.5}, list, kAll).error, 1);  // above the model limit
  EXPECT_EQ(call(Which::liquid, c, 300.0, 1e5, {0.5, 0.5}, {1, 99}, kAll).error, 1);
  int64_t options[TK_OPTION_WORDS];
  std::copy(c.option_words(), c.option_words() + TK_OPTION_WORDS, options);
  options[0] = TK_METHOD_STEAM;  // STEAM is for pure water only
  EXPECT_EQ(call(Which::liquid, c, 300.0, 1e5, {0.5, 0.5}, list, kAll, options).error, 1);
}

}  // namespace
