// Peng-Robinson: saturation pressures against measured values, and every analytic derivative
// (temperature, pressure, mole fraction) against a central difference.
#include "thermomodels/peng_robinson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "reference_data.h"
#include "thermodata/component_table.h"
#include "thermomodels/dual.h"
#include "thermomodels/gas_constant.h"

namespace {

using thermo::Dual;
using thermo::PhaseRoot;
using thermo::PrComponent;
using thermo::PrPhase;

// Critical constants and acentric factors of shared/data/components.csv (Perry 2-141, DIPPR).
constexpr PrComponent kPropane{369.83, 4248000, 0.152291};
constexpr PrComponent kHexane{507.6, 3025000, 0.301261};
constexpr PrComponent kMethane{190.564, 4599000, 0.0115478};

// Pure-component saturation pressure: equal fugacity of the two roots, by P <- P phiL/phiV.
double saturation_pressure(const PrComponent& c, double T, double P) {
  const thermo::PrSystem sys = thermo::make_pr_system(std::span(&c, 1), {});
  const double x[] = {1.0};
  for (int k = 0; k < 500; ++k) {
    const auto L = thermo::pr_phase<double>(sys, T, P, x, PhaseRoot::liquid);
    const auto V = thermo::pr_phase<double>(sys, T, P, x, PhaseRoot::vapour);
    const double step = L.ln_phi[0] - V.ln_phi[0];
    P *= std::exp(step);
    if (std::fabs(step) < 1e-12) return P;
  }
  return NAN;
}

// The reference vapour pressures of platform/data/vapour_pressures.csv (normal boiling points,
// and values at 25 or 50 C from the NIST Chemistry WebBook and the CRC Handbook; see their kind), with each
// component's constants from the platform's table. PR gives the boiling points and the alkanes at
// 298.15 K within 1 %, benzene at 323.15 K 3.2 % high; at 298.15 K (reduced temperature 0.53) it
// would overestimate benzene's 12.7 kPa by 7 %, the known weakness of the generalised alpha
// function far below the critical point.
TEST(PengRobinson, SaturationPressuresWithinFourPercentOfMeasured) {
  const std::vector<refdata::VapourPressure> measured = refdata::measured_vapour_pressures();
  ASSERT_FALSE(measured.empty());
  for (const refdata::VapourPressure& m : measured) {
    const tp::ComponentRecord* r = tp::find_component(m.id);
    ASSERT_NE(r, nullptr) << m.id;
    const double P = saturation_pressure({r->tc_K, r->pc_Pa, r->omega}, m.T_K, m.P_Pa);
    SCOPED_TRACE(testing::Message() << m.id << " " << m.point << ": PR " << P << " Pa, measured " << m.P_Pa);
    EXPECT_NEAR(P / m.P_Pa, 1.0, 0.04);
  }
}

TEST(PengRobinson, LowPressureGasIsIdealAndLiquidRootIsDense) {
  const thermo::PrSystem sys = thermo::make_pr_system(std::span(&kHexane, 1), {});
  const double x[] = {1.0};
  const auto V = thermo::pr_phase<double>(sys, 400.0, 1.0, x, PhaseRoot::vapour);
  EXPECT_NEAR(V.Z, 1.0, 1e-5);
  EXPECT_NEAR(V.ln_phi[0], 0.0, 1e-5);
  const auto L = thermo::pr_phase<double>(sys, 298.15, 1e5, x, PhaseRoot::liquid);
  // Liquid n-hexane is about 0.1316 m3/kmol at 25 C; PR without a volume shift overestimates it
  // by some percent, so only the order is checked here.
  EXPECT_GT(L.V_m3_per_kmol, 0.11);
  EXPECT_LT(L.V_m3_per_kmol, 0.16);
}

// The phase of x at (T, P), seeded along T (seed -2), P (-1) or one mole fraction (0..n-1).
PrPhase<Dual> seeded(const thermo::PrSystem& sys, const std::vector<double>& x, double T, double P, int seed,
                     PhaseRoot root) {
  std::vector<Dual> xd(x.begin(), x.end());
  Dual Td(T), Pd(P);
  if (seed == -2) Td.d = 1;
  if (seed == -1) Pd.d = 1;
  if (seed >= 0) xd[static_cast<std::size_t>(seed)].d = 1;
  return thermo::pr_phase<Dual>(sys, Td, Pd, xd, root);
}

// Every analytic derivative of the phase against a central difference.
void expect_derivatives_match(const thermo::PrSystem& sys, const std::vector<double>& x, PhaseRoot root, double T,
                              double P) {
  const int n = static_cast<int>(x.size());
  for (int seed = -2; seed < n; ++seed) {
    SCOPED_TRACE(testing::Message() << "root " << int(root) << " at " << T << " K, " << P << " Pa, seed " << seed);
    const PrPhase<Dual> d = seeded(sys, x, T, P, seed, root);
    const double h = seed == -2 ? 1e-3 : seed == -1 ? 1.0 : 1e-6;
    auto at = [&](double s) {
      std::vector<double> xs = x;
      double Ts = T, Ps = P;
      if (seed == -2) Ts += s;
      if (seed == -1) Ps += s;
      if (seed >= 0) xs[static_cast<std::size_t>(seed)] += s;
      return thermo::pr_phase<double>(sys, Ts, Ps, xs, root);
    };
    const PrPhase<double> up = at(h), dn = at(-h);
    auto check = [&](double analytic, double u, double l, const char* what) {
      const double fd = (u - l) / (2 * h);
      EXPECT_NEAR(analytic, fd, 1e-6 * std::fabs(fd) + 1e-9) << what;
    };
    check(d.Z.d, up.Z, dn.Z, "Z");
    check(d.V_m3_per_kmol.d, up.V_m3_per_kmol, dn.V_m3_per_kmol, "V");
    check(d.H_res.d, up.H_res, dn.H_res, "H_res");
    check(d.S_res.d, up.S_res, dn.S_res, "S_res");
    for (int i = 0; i < n; ++i) check(d.ln_phi[i].d, up.ln_phi[i], dn.ln_phi[i], "ln_phi");
  }
}

// A three-component mixture with nonzero kij.
struct MixtureFixture : testing::Test {
  std::vector<PrComponent> comps{kMethane, kPropane, kHexane};
  std::vector<double> kij{0, 0.0119, 0.04, 0.0119, 0, 0.0007, 0.04, 0.0007, 0};
  thermo::PrSystem sys = thermo::make_pr_system(comps, kij);
  std::vector<double> x{0.2, 0.3, 0.5};

  PrPhase<Dual> seeded(double T, double P, int seed, PhaseRoot root) {
    return ::seeded(sys, x, T, P, seed, root);
  }
};

TEST_F(MixtureFixture, EveryDerivativeMatchesCentralDifference) {
  expect_derivatives_match(sys, x, PhaseRoot::liquid, 300.0, 3e6);
  expect_derivatives_match(sys, x, PhaseRoot::vapour, 400.0, 1e6);
}

// Water + n-hexane + methane with a temperature-dependent kij of their own for water and n-hexane
// in an aqueous liquid. Beyond x_w = 0.99 the mixture is the one with the aqueous kij at its
// temperature, below 0.9 the one with the first kij (as systems with only that kij give them);
// between, and everywhere, each ln phi_i is the derivative of n G_res/RT by n_i (central
// differences in the mole numbers), the analytic derivatives by T, P and x are exact, and the
// departure enthalpy obeys Gibbs-Helmholtz (which the temperature derivative of kij enters).
TEST(PengRobinson, AnAqueousLiquidTakesItsOwnKijInOneConsistentMixingRule) {
  const PrComponent water{647.096, 22064000, 0.344861};
  const std::vector<PrComponent> comps{water, kHexane, kMethane};
  const std::vector<double> kij{0, 0.5, 0.49, 0.5, 0, 0.04, 0.49, 0.04, 0};
  const thermo::AqueousKij none{}, own{-0.29, 1.7e-3, -3e-6};
  const std::vector<thermo::AqueousKij> kij_aqueous{none, own, none, own, none, none, none, none, none};
  const thermo::PrSystem sys = thermo::make_pr_system(comps, kij, kij_aqueous, 0);
  const auto only = [&](double T, bool aqueous) {
    std::vector<double> k = kij;
    const double dT = T - thermo::kAqueousKijTref_K;
    if (aqueous) k[1] = k[3] = own.kij + own.kij_T * dT + own.kij_TT * dT * dT;
    return thermo::make_pr_system(comps, k);
  };
  enum Kij { first, aqueous, between };
  const struct {
    std::vector<double> x;
    PhaseRoot root;
    double T, P;
    Kij kij;
  } phases[] = {{{0.999, 0.0005, 0.0005}, PhaseRoot::liquid, 298.15, 1e5, aqueous},
                {{0.995, 0.004, 0.001}, PhaseRoot::liquid, 380.0, 5e5, aqueous},
                {{0.95, 0.03, 0.02}, PhaseRoot::liquid, 330.0, 2e6, between},
                {{0.93, 0.05, 0.02}, PhaseRoot::vapour, 480.0, 3e5, between},
                {{0.65, 0.15, 0.2}, PhaseRoot::liquid, 300.0, 5e6, first},
                {{0.001, 0.9, 0.099}, PhaseRoot::liquid, 298.15, 1e5, first}};
  for (const auto& ph : phases) {
    SCOPED_TRACE(testing::Message() << "water " << ph.x[0] << " root " << int(ph.root) << " at " << ph.T << " K");
    const PrPhase<double> got = thermo::pr_phase<double>(sys, ph.T, ph.P, ph.x, ph.root);
    if (ph.kij != between) {
      const PrPhase<double> want = thermo::pr_phase<double>(only(ph.T, ph.kij == aqueous), ph.T, ph.P, ph.x, ph.root);
      EXPECT_NEAR(got.Z, want.Z, 1e-13 * want.Z);
      for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(got.ln_phi[i], want.ln_phi[i], 1e-12 * (1 + std::fabs(want.ln_phi[i])));
    }
    // ln phi_i = d(n G_res/RT)/dn_i at fixed T and P, G_res/RT = sum x ln phi.
    const auto nG = [&](std::vector<double> moles) {
      double total = 0;
      for (double v : moles) total += v;
      for (double& v : moles) v /= total;
      const PrPhase<double> p = thermo::pr_phase<double>(sys, ph.T, ph.P, moles, ph.root);
      double g = 0;
      for (std::size_t i = 0; i < 3; ++i) g += moles[i] * p.ln_phi[i];
      return total * g;
    };
    for (std::size_t i = 0; i < 3; ++i) {
      const double h = 1e-7;
      std::vector<double> up = ph.x, dn = ph.x;
      up[i] += h;
      dn[i] -= h;
      EXPECT_NEAR(got.ln_phi[i], (nG(up) - nG(dn)) / (2 * h), 1e-6 * (1 + std::fabs(got.ln_phi[i]))) << i;
    }
    expect_derivatives_match(sys, ph.x, ph.root, ph.T, ph.P);
    const PrPhase<Dual> d = seeded(sys, ph.x, ph.T, ph.P, -2, ph.root);
    double sum_dlnphi = 0;
    for (std::size_t i = 0; i < 3; ++i) sum_dlnphi += ph.x[i] * d.ln_phi[i].d;
    const double RT = thermo::kR_J_per_kmolK * ph.T;
    EXPECT_NEAR(sum_dlnphi, -d.H_res.v / (RT * ph.T), 1e-9 * std::fabs(d.H_res.v / (RT * ph.T)));
  }
}

// Thermodynamic identities that tie the residual functions together: Gibbs-Helmholtz
// d(ln phi_i)/dT summed over x_i equals -H_res/(R T^2), and G_res/(RT) = sum x_i ln phi_i.
TEST_F(MixtureFixture, ResidualFunctionsObeyGibbsHelmholtz) {
  for (PhaseRoot root : {PhaseRoot::liquid, PhaseRoot::vapour}) {
    const double T = root == PhaseRoot::liquid ? 300.0 : 400.0, P = root == PhaseRoot::liquid ? 3e6 : 1e6;
    const PrPhase<Dual> d = seeded(T, P, -2, root);
    double sum_dlnphi = 0, g_res = 0;
    for (int i = 0; i < 3; ++i) {
      sum_dlnphi += x[i] * d.ln_phi[i].d;
      g_res += x[i] * d.ln_phi[i].v;
    }
    const double RT = 8314.462618 * T;
    EXPECT_NEAR(sum_dlnphi, -d.H_res.v / (RT * T), 1e-9 * std::fabs(d.H_res.v / (RT * T)) + 1e-12);
    EXPECT_NEAR(g_res * RT, d.H_res.v - T * d.S_res.v, 1e-6 * std::fabs(d.H_res.v));
  }
}

}  // namespace
