// pFlash2_par end to end through LM55IF_GPL2PF on the stand-in platform: the precall's data set
// reproduces the rigorous values at the fit point through the evaluation procedures, normal calls
// sign their movement, ICALL = 2 releases, the relaxation follows oscillating temperatures, and
// the first call completes the phases it was given.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "hostlink/messages.h"
#include "params/data_set_snapshot.h"
#include "params/end_to_end.h"
#include "procif/dataset_store.h"
#include "reference_data.h"

namespace lp::testing::e2e {
namespace {


const std::vector<std::string> kLight = {"PROPANE", "METHANE", "N-BUTANE", "ETHANE"};

class Flash2Test : public EndToEndTest {
 protected:
  std::vector<double> x = {0.45, 0.05, 0.40, 0.10};  // host order, as kLight
  std::vector<double> y = {0.25, 0.55, 0.05, 0.15};
  double T = -20.0, P = 12.0, L = 0.6;
};

TEST_F(Flash2Test, PrecallDataSetReproducesTheRigorousValuesAtTheFitPoint) {
  struct State {
    const char* method;
    double T, P;
  };
  for (const State& st : {State{"PENG-ROB", -20.0, 12.0}, State{"PENG-ROB", 60.0, 35.0}, State{"IDEAL", -20.0, 12.0},
                          State{"IDEAL", 85.0, 3.0}}) {
    const char* method = st.method;
    T = st.T;
    P = st.P;
    SCOPED_TRACE(std::string(method) + " at " + std::to_string(T) + " C, " + std::to_string(P) + " bar");
    datasets::reset_store();
    Context c(kLight, method);
    const int64_t n = c.n;
    PackedCall call = flash2(c, T, P, x, y, L);
    call.call(&LM55IF_GPL2PF, LP_ICALL_PRECALL);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    ASSERT_EQ(call.dataset(), 1.0);
    EXPECT_EQ(call.state[1], 1.0);
    EXPECT_TRUE(call.gaps_intact());

    // The host's slots hold the fresh models at the state, and so does data set 1 through the
    // evaluation procedures: the platform's values at the kelvin temperature the module converts
    // to (host degrees + 273.15 in single precision), to round-off.
    const RigorousState at = rigorous(c, T - kOffsetDifference, P, x, y);
    const std::vector<double> K_slot = call.vec(kK, n);
    for (std::size_t i = 0; i < K_slot.size(); ++i) EXPECT_NEAR(K_slot[i], at.K[i], 1e-12 * at.K[i]) << i;
    EXPECT_NEAR(call.in(kHL), at.HL, 1e-12 * std::fabs(at.HL));
    EXPECT_NEAR(call.in(kHV), at.HV, 1e-12 * std::fabs(at.HV));
    EXPECT_NEAR(call.in(kRhoL), at.rhoL, 1e-12 * at.rhoL);
    EXPECT_NEAR(call.in(kRhoV), at.denV, 1e-12 * at.denV);
    EXPECT_NEAR(call.in(kMWL), at.MWL, 1e-12 * at.MWL);
    EXPECT_NEAR(call.in(kMWV), at.MWV, 1e-12 * at.MWV);

    int64_t status = 0;
    const std::vector<double> K = k_values(T, P, 1.0, n, &status);
    EXPECT_EQ(status, 0);
    // One model, one value (pKValues takes its own vector exp: a few units in the last place).
    for (std::size_t i = 0; i < K.size(); ++i) EXPECT_NEAR(K[i], K_slot[i], 1e-14 * K_slot[i]) << i;
    EXPECT_NEAR(liquid_enthalpy(T, x, 1.0), at.HL, 1e-12 * std::fabs(at.HL));
    EXPECT_NEAR(vapour_enthalpy(T, P, y, 1.0), at.HV, 1e-12 * std::fabs(at.HV));
    EXPECT_NEAR(liquid_density(T, 1.0), at.rhoL, 1e-12 * at.rhoL);
    EXPECT_NEAR(vapour_density(T, P, 1.0), at.denV, 1e-12 * at.denV);
    EXPECT_NEAR(molar_weight(x, 1.0), at.MWL, 1e-12 * at.MWL);
  }
}

TEST_F(Flash2Test, NormalCallsSignMovementAndReleaseEndsEverything) {
  Context c(kLight, "PENG-ROB");
  PackedCall call = flash2(c, T, P, x, y, L);
  call.call(&LM55IF_GPL2PF, LP_ICALL_PRECALL);
  ASSERT_EQ(call.dataset(), 1.0);
  call.state[0] = 0.0;  // the host's word as it stands after the first normal call

  call.call(&LM55IF_GPL2PF, LP_ICALL_NORMAL);  // same state
  EXPECT_EQ(call.status, LP_STATUS_OK);
  EXPECT_EQ(call.dataset(), 1.0);

  call.in(kT) = T + 5.0;  // moved
  call.call(&LM55IF_GPL2PF, LP_ICALL_NORMAL);
  EXPECT_EQ(call.status, LP_STATUS_OK);
  EXPECT_EQ(call.dataset(), -1.0);
  // The data set now holds the refit: the evaluation reproduces the rigorous values there.
  const RigorousState moved = rigorous(c, T + 5.0 - kOffsetDifference, P, x, y);
  const std::vector<double> K = k_values(T + 5.0, P, -1.0, c.n);
  for (std::size_t i = 0; i < K.size(); ++i) EXPECT_NEAR(K[i], moved.K[i], 1e-12 * moved.K[i]) << i;

  call.call(&LM55IF_GPL2PF, LP_ICALL_RELEASE);
  EXPECT_EQ(datasets::store().count, 0);
  int64_t status = 0;
  k_values(T, P, 1.0, c.n, &status);
  EXPECT_EQ(status, LP_STATUS_FAILED);
}

TEST_F(Flash2Test, WithoutVapourOnlyLiquidChangesAreTested) {
  Context c(kLight, "PENG-ROB");
  PackedCall call = flash2(c, T, P, x, y, 0.0);  // L = 0: no liquid
  call.call(&LM55IF_GPL2PF, LP_ICALL_PRECALL);
  call.state[0] = 0.0;
  call.in(kX) = 0.9;  // the liquid moves far, and only the liquid
  call.call(&LM55IF_GPL2PF, LP_ICALL_NORMAL);
  EXPECT_EQ(call.dataset(), 1.0);
  call.in(kY, 1) = 0.2;  // the vapour moves
  call.call(&LM55IF_GPL2PF, LP_ICALL_NORMAL);
  EXPECT_EQ(call.dataset(), -1.0);
}

TEST_F(Flash2Test, SingleComponentNormalCallLeavesTheKValueAlone) {
  Context c({"PROPANE"}, "PENG-ROB");
  PackedCall call = flash2(c, 20.0, 8.0, {1.0}, {1.0}, 0.5);
  call.state[0] = 999.0;  // the precall is the first call, which computes the K-value
  call.call(&LM55IF_GPL2PF, LP_ICALL_PRECALL);
  EXPECT_NE(call.in(kK), -1.0);
  call.in(kK) = -1.0;
  call.call(&LM55IF_GPL2PF, LP_ICALL_NORMAL);
  EXPECT_EQ(call.in(kK), -1.0);
  EXPECT_NE(call.in(kHL), -1.0);
}

TEST_F(Flash2Test, FirstCallCompletesTheCompositions) {
  Context c(kLight, "PENG-ROB");
  {
    SCOPED_TRACE("no liquid: x := min(y / K, 1)");
    PackedCall call = flash2(c, T, P, x, y, 0.0);
    call.state[0] = 999.0;  // the precall is the first call
    call.call(&LM55IF_GPL2PF, LP_ICALL_PRECALL);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    EXPECT_EQ(call.state[0], 0.0);
    const auto K = call.vec(kK, c.n), xs = call.vec(kX, c.n);
    for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_DOUBLE_EQ(xs[i], std::min(y[i] / K[i], 1.0)) << i;
  }
  {
    SCOPED_TRACE("x all zero: a copy of y first");
    PackedCall call = flash2(c, T, P, {0, 0, 0, 0}, y, 0.5);
    call.state[0] = 999.0;
    call.call(&LM55IF_GPL2PF, LP_ICALL_PRECALL);
    EXPECT_EQ(call.vec(kX, c.n), y);
  }
}

TEST_F(Flash2Test, HostPressureZeroIsTakenAsTheClamp) {
  Context c(kLight, "PENG-ROB");
  PackedCall call = flash2(c, 30.0, 0.0, x, y, 0.5);
  call.call(&LM55IF_GPL2PF, LP_ICALL_PRECALL);
  ASSERT_EQ(call.status, LP_STATUS_OK);
  const datasets::Array* akvl = datasets::find_member(1.0, datasets::Member::AKVL);
  ASSERT_NE(akvl, nullptr);
  const double TK = 30.0 + 273.1499938964844, Pc = 1e-5;  // the module's kelvin
  const std::vector<double> K = call.vec(kK, c.n);
  for (int64_t i = 1; i <= c.n; ++i) {
    const double expected = std::exp((*akvl)(1, i, 1) + (*akvl)(1, i, 2) / TK + (*akvl)(1, i, 3) * Pc) / Pc;
    EXPECT_DOUBLE_EQ(K[static_cast<std::size_t>(i - 1)], expected);
  }
  EXPECT_TRUE(std::isfinite(call.in(kRhoV)) && call.in(kRhoV) > 0);
}

// How far the local models drift from the rigorous values away from the fit point, for a light
// hydrocarbon mixture with PENG-ROB (printed; the bounds only catch a broken fit).
TEST_F(Flash2Test, DriftAroundTheFitPoint) {
  Context c(kLight, "PENG-ROB");
  PackedCall call = flash2(c, T, P, x, y, L);
  call.call(&LM55IF_GPL2PF, LP_ICALL_PRECALL);
  ASSERT_EQ(call.dataset(), 1.0);
  struct Move {
    double dT, P_factor;
  } moves[] = {{-20, 1}, {-5, 1}, {-1, 1}, {1, 1}, {5, 1}, {20, 1}, {0, 0.90}, {0, 0.98}, {0, 1.02}, {0, 1.10}};
  std::printf("pFlash2_par drift, PENG-ROB, C1-C4 at %.0f C, %.0f bar (K, rho: max relative; H: kJ/kmol)\n", T, P);
  std::printf("%8s %8s %10s %10s %10s %10s %10s\n", "dT [K]", "P/P0", "K", "HL", "HV", "rhoL", "rhoV");
  for (const Move& m : moves) {
    const double Tm = T + m.dT, Pm = P * m.P_factor;
    const RigorousState r = rigorous(c, Tm - kOffsetDifference, Pm, x, y);
    const std::vector<double> K = k_values(Tm, Pm, 1.0, c.n);
    double dK = 0;
    for (std::size_t i = 0; i < K.size(); ++i) dK = std::max(dK, std::fabs(K[i] / r.K[i] - 1));
    const double dHL = (liquid_enthalpy(Tm, x, 1.0) - r.HL) * 1e6, dHV = (vapour_enthalpy(Tm, Pm, y, 1.0) - r.HV) * 1e6;
    const double drhoL = liquid_density(Tm, 1.0) / r.rhoL - 1, drhoV = vapour_density(Tm, Pm, 1.0) / r.denV - 1;
    std::printf("%8.0f %8.2f %10.2e %10.1f %10.1f %10.2e %10.2e\n", m.dT, m.P_factor, dK, dHL, dHV, drhoL, drhoV);
    EXPECT_LT(dK, 0.1);
    EXPECT_LT(std::fabs(drhoL), 0.05);
    EXPECT_LT(std::fabs(drhoV), 0.05);
  }
}

TEST_F(Flash2Test, DiagnosticPrintsFromLevelTwo) {
  Context c(kLight, "PENG-ROB");
  const char* names[] = {"pFlash2_par/Liq", "pFlash2_par/Vap", "AHL(,1)",   "AHL(,2)",        "AHV(,3)",
                         "AVL(2)",          "AVV(3)",          "AKVL(,3)",  "Molar weights",  "pFlash2_par/gpl2pf",
                         "K Values",        "Liquid Fraction", "Liquid Enthalpy", "Vapour Enthalpy"};
  for (const int64_t level : {1, 2}) {
    SCOPED_TRACE(level);
    platform_lines.clear();
    TK_PRINT_LEVEL = level;
    PackedCall call = flash2(c, T, P, x, y, L);
    call.call(&LM55IF_GPL2PF, LP_ICALL_PRECALL);
    call.call(&LM55IF_GPL2PF, LP_ICALL_NORMAL);
    for (const char* name : names) EXPECT_EQ(platform_printed(name), level == 2) << name;
  }
}

// ---- Relaxation ----------------------------------------------------------------------------------

TEST_F(Flash2Test, RelaxedKValuesAreStoredAndTheHostGetsTheUnrelaxedOnes) {
  Context c(kLight, "PENG-ROB");
  PackedCall call = flash2(c, T, P, x, y, L, 1);
  call.state[0] = 999.0;
  call.call(&LM55IF_GPL2PF, LP_ICALL_PRECALL);  // precall and first call
  const double temperatures[] = {T, T + 1, T, T + 1, T, T + 1, T, T + 1};
  const double factors[] = {0.0, 0.0, 0.2, 0.4, 0.6, 0.8, 0.9900000095367432, 0.9900000095367432};
  for (std::size_t k = 0; k < std::size(temperatures); ++k) {
    SCOPED_TRACE(k);
    const double stored = (*datasets::find_member(1.0, datasets::Member::AKVL))(1, 1, 1);
    call.in(kT) = temperatures[k];
    call.call(&LM55IF_GPL2PF, LP_ICALL_NORMAL);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    const double f = call.state[4];
    EXPECT_NEAR(f, factors[k], 1e-7);
    // A fresh fit at the same state gives the unrelaxed parameters and K-values.
    PackedCall fresh = flash2(c, temperatures[k], P, x, y, L);
    fresh.call(&LM55IF_GPL2PF, LP_ICALL_PRECALL);
    const double unrelaxed = (*datasets::find_member(fresh.dataset(), datasets::Member::AKVL))(1, 1, 1);
    EXPECT_NEAR((*datasets::find_member(1.0, datasets::Member::AKVL))(1, 1, 1), (1 - f) * unrelaxed + f * stored,
                1e-12 * std::fabs(unrelaxed));
    EXPECT_EQ(call.vec(kK, c.n), fresh.vec(kK, c.n));
  }
  // Solution mode 4 switches the relaxation off and leaves the words alone.
  options.answers[LP_OPTION_SOLUTION_MODE] = {0, 4};
  const double words[3] = {call.state[2], call.state[3], call.state[4]};
  call.in(kT) = T;
  call.call(&LM55IF_GPL2PF, LP_ICALL_NORMAL);
  EXPECT_EQ(call.state[2], words[0]);
  EXPECT_EQ(call.state[3], words[1]);
  EXPECT_EQ(call.state[4], words[2]);
}

// ---- The first call's bubble-point flash -----------------------------------------------------------

TEST_F(Flash2Test, PurePropaneWithTheUnspecifiedPressureGetsItsBubblePressure) {
  Context c({"PROPANE"}, "PENG-ROB");
  PackedCall call = flash2(c, 25.0, 0.0012339999666437507, {1.0}, {0.0}, 1.0);
  call.state[0] = 999.0;
  call.call(&LM55IF_GPL2PF, LP_ICALL_PRECALL);
  ASSERT_EQ(call.status, LP_STATUS_OK);
  // Propane's vapour pressure at 298.15 K: 9.52 bar (NIST webbook, saturation tables).
  EXPECT_NEAR(call.in(kP), 9.52, 0.02 * 9.52);
  EXPECT_NEAR(call.in(kY), 1.0, 1e-9);
  // With a pressure given, only the vapour is replaced.
  PackedCall given = flash2(c, 25.0, 2.0, {1.0}, {0.0}, 1.0);
  given.state[0] = 999.0;
  given.call(&LM55IF_GPL2PF, LP_ICALL_PRECALL);
  EXPECT_EQ(given.in(kP), 2.0);
  EXPECT_NEAR(given.in(kY), 1.0, 1e-9);
}

// The platform's own bubble point of a host-order liquid at T_K: pressure [Pa] and vapour.
struct PlatformBubble {
  int64_t status = -1;
  double P = NAN;
  std::vector<double> y;
};
PlatformBubble platform_bubble(Context& c, double T_K, const std::vector<double>& x) {
  c.set_up();
  const int64_t n = c.n, kind = 5, spec = 2, level = 0, limit = 100, none = 0, h1 = c.setup.context_number();
  const double tolerance = 1e-10, vf = 0.0;
  const auto un = static_cast<std::size_t>(n);
  std::vector<double> feed = c.kernel(x), K(un), x1(un), x2(un), y(un), phil(un), phiv(un), w1(3 * un + 10),
                      w2(3 * un + 10);
  double vf_out = 0, h = 0, beta2 = 0, iterations = 0;
  PlatformBubble b;
  EQ_Flash(&kind, &T_K, &vf, feed.data(), &n, c.setup.component_list(), &spec, &level, &limit, &tolerance,
           c.setup.option_record(), &HS_USER_CONTROL[6], &HS_USER_CONTROL[7], &h1, &vf_out, &b.P, &h,
           &beta2, &iterations, K.data(), x1.data(), x2.data(), y.data(), phil.data(), phiv.data(), &none, w1.data(),
           w2.data(), &b.status);
  b.y.assign(un, NAN);
  for (int64_t k = 0; k < n; ++k) b.y[static_cast<std::size_t>(c.setup.component_map()[k] - 1)] = y[static_cast<std::size_t>(k)];
  return b;
}

// The bubble-pressure marker on every measured methane + propane liquid of
// mixtures/vle_methane_propane.csv: the first call writes the platform's bubble pressure and
// incipient vapour into the host's P and y, so they meet the measurements as the platform does
// (within 5 % and 0.02).
TEST_F(Flash2Test, BubblePressureMarkerGivesThePlatformsMethanePropaneBubblePoints) {
  Context c({"PROPANE", "METHANE"}, "PENG-ROB");
  const std::vector<refdata::BubblePoint> measured = refdata::methane_propane_bubble_points();
  ASSERT_FALSE(measured.empty());
  for (const refdata::BubblePoint& m : measured) {
    SCOPED_TRACE(::testing::Message() << "T " << m.T_K << " K, x(methane) " << m.x1);
    const std::vector<double> x = {1.0 - m.x1, m.x1};  // host order: PROPANE, METHANE
    const PlatformBubble rigorous = platform_bubble(c, m.T_K, x);
    ASSERT_EQ(rigorous.status, 0);
    PackedCall call = flash2(c, m.T_K - 273.15, 0.0012339999666437507, x, {0.0, 0.0}, 1.0);
    call.state[0] = 999.0;  // the precall is the first call
    call.call(&LM55IF_GPL2PF, LP_ICALL_PRECALL);
    ASSERT_EQ(call.status, LP_STATUS_OK);
    EXPECT_NEAR(call.in(kP) * 1e5, rigorous.P, 1e-7 * rigorous.P);
    EXPECT_NEAR(call.in(kY, 1), rigorous.y[1], 1e-7);
    EXPECT_NEAR(call.in(kP) * 1e5 / m.P_Pa, 1.0, 0.05);
    EXPECT_NEAR(call.in(kY, 1), m.y1, 0.02);
    call.call(&LM55IF_GPL2PF, LP_ICALL_RELEASE);
  }
}

// ---- States the fit cannot serve, wrong sizes -------------------------------------------------

// A state the fit cannot serve: a temperature at or below absolute zero, a pressure so high that
// the fitted parameters are not finite numbers. The call is refused with a message; a normal call
// leaves the data set as it was, a precall makes none.
TEST_F(Flash2Test, StateWithoutFiniteParametersIsRefusedAndStoresNothing) {
  Context c(kLight, "PENG-ROB");
  const struct {
    const char* name;
    int input;
    double value;
  } cases[] = {{"-400 C", kT, -400.0}, {"0 K", kT, -273.15}, {"1e300 bar", kP, 1e300}};
  for (const auto& k : cases)
    for (const int64_t icall : {LP_ICALL_PRECALL, LP_ICALL_NORMAL}) {
      SCOPED_TRACE(std::string(k.name) + " ICALL " + std::to_string(icall));
      datasets::reset_store();
      PackedCall call = flash2(c, T, P, x, y, L);
      call.call(&LM55IF_GPL2PF, LP_ICALL_PRECALL);
      ASSERT_EQ(call.dataset(), 1.0);
      call.state[0] = 0.0;
      const DataSetSnapshot before = snapshot(1.0);
      sink.messages.clear();
      call.in(k.input) = k.value;
      call.call(&LM55IF_GPL2PF, icall);
      EXPECT_EQ(call.status, LP_STATUS_FAILED);
      EXPECT_EQ(printed("-F-", lp::kSeverityError), 1);
      EXPECT_EQ(datasets::store().count, 1);
      EXPECT_TRUE(snapshot(1.0) == before);
    }
}

TEST_F(Flash2Test, VectorLengthsMustMatchTheContext) {
  Context c(kLight, "PENG-ROB");
  PackedCall call = flash2(c, T, P, {0.5, 0.5, 0.0}, {0.2, 0.3, 0.5}, L);
  call.call(&LM55IF_GPL2PF, LP_ICALL_PRECALL);
  EXPECT_EQ(call.status, LP_STATUS_FAILED);
  EXPECT_EQ(printed("pFlash2_par-F-Vector length 3 does not match the property context (4 components).", -1), 1);
  EXPECT_EQ(datasets::store().count, 0);
}

}  // namespace
}  // namespace lp::testing::e2e
