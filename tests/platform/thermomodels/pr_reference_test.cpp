// Peng-Robinson pinned to a peer's published values (platform/data/pr_reference.csv): the
// equation of state built from the peer's critical constants, acentric factors and kij, not from
// the component table, so that a slip in a constant of the model (kappa's coefficients, Omega_a,
// Omega_b, the mixing rule) moves a figure far beyond its tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reference_data.h"
#include "thermomodels/dual.h"
#include "thermomodels/gas_constant.h"
#include "thermomodels/peng_robinson.h"

namespace {

using thermo::Dual;
using thermo::PhaseRoot;
using thermo::PrComponent;

// The peer's gas constant [J/(mol K)]. Z, ln phi, H/(RT) and S/R do not depend on R; a volume,
// enthalpy or entropy of the platform is carried over to the peer's R before it is compared.
constexpr double kPeerR = 8.3144598;
constexpr double kRatioR = kPeerR * 1000.0 / thermo::kR_J_per_kmolK;

// The peer's inputs for the systems of the file.
struct System {
  const char* name;
  std::vector<PrComponent> components;
  std::vector<double> z;
  std::vector<double> kij;  // row-major, empty for none
};

const System kSystems[] = {
    {"hexane", {{507.6, 3025000, 0.2975}}, {1.0}, {}},
    {"nitrogen_methane", {{126.1, 33.94e5, 0.04}, {190.6, 46.04e5, 0.011}}, {0.5, 0.5}, {}},
    {"pentane_hexane_heptane",
     {{469.7, 3.369e6, 0.249}, {507.4, 3.012e6, 0.305}, {540.3, 2.736e6, 0.349}},
     {0.8168, 0.1501, 0.0331},
     {0, 0.00076, 0.00171, 0.00076, 0, 0.00061, 0.00171, 0.00061, 0}},
};

const System& system_named(const std::string& name) {
  for (const System& s : kSystems)
    if (name == s.name) return s;
  throw std::invalid_argument(name);
}

// The attraction term a*alpha of the mixture from the platform's constants [Pa m6/kmol2].
double a_alpha(const thermo::PrSystem& sys, double T, const std::vector<double>& z) {
  double a = 0.0;
  for (int i = 0; i < sys.n; ++i)
    for (int j = 0; j < sys.n; ++j) {
      const double mi = 1.0 + sys.kappa[i] * (1.0 - std::sqrt(T / sys.Tc_K[i]));
      const double mj = 1.0 + sys.kappa[j] * (1.0 - std::sqrt(T / sys.Tc_K[j]));
      a += z[i] * z[j] * sys.one_minus_kij[i * sys.n + j] * std::sqrt(sys.ac[i] * sys.ac[j]) * mi * mj;
    }
  return a;
}

// All real roots of the cubic for the mixture at T, P, as molar volumes [m3/kmol].
std::vector<double> volume_roots(const thermo::PrSystem& sys, double T, double P, const std::vector<double>& z) {
  double b = 0.0;
  for (int i = 0; i < sys.n; ++i) b += z[i] * sys.b[i];
  const double RT = thermo::kR_J_per_kmolK * T;
  std::vector<double> V;
  for (double Z : thermo::pr_real_roots(a_alpha(sys, T, z) * P / (RT * RT), b * P / RT)) V.push_back(Z * RT / P);
  return V;
}

// The platform's value of one row's quantity, in the peer's units and with the peer's R.
double platform_value(const System& s, double T, double P, const std::string& quantity, int component) {
  const thermo::PrSystem sys = thermo::make_pr_system(s.components, s.kij);
  const bool liquid = quantity.back() == 'l';
  const PhaseRoot root = liquid ? PhaseRoot::liquid : PhaseRoot::vapour;
  const std::vector<Dual> zd(s.z.begin(), s.z.end());
  // Seeded along T, then along P.
  const thermo::PrPhase<Dual> dT = thermo::pr_phase<Dual>(sys, Dual(T, 1.0), Dual(P), zd, root);
  const thermo::PrPhase<Dual> dP = thermo::pr_phase<Dual>(sys, Dual(T), Dual(P, 1.0), zd, root);
  const int i = component - 1;
  const double per_mol = kRatioR / 1000.0;  // J/kmol or m3/kmol of the platform's R to the peer's per mol
  if (quantity == "V_l" || quantity == "V_g") return dT.V_m3_per_kmol.v * per_mol;
  if (quantity == "V_middle") {
    const std::vector<double> V = volume_roots(sys, T, P, s.z);
    return V.size() == 3 ? V[1] * per_mol : NAN;
  }
  if (quantity == "a_alpha") return a_alpha(sys, T, s.z) * per_mol * per_mol;
  if (quantity == "H_dep_l") return dT.H_res.v * per_mol;
  if (quantity == "S_dep_l") return dT.S_res.v * per_mol;
  if (quantity == "Cp_dep_l") return dT.H_res.d * per_mol;
  if (quantity == "dV_dT_l") return dT.V_m3_per_kmol.d * per_mol;
  if (quantity == "dV_dP_l") return dP.V_m3_per_kmol.d * per_mol;
  if (quantity == "phi_l" || quantity == "phi_g") return std::exp(dT.ln_phi[i].v);
  if (quantity == "fugacity_l" || quantity == "fugacity_g") {
    if (component > 0) return s.z[i] * std::exp(dT.ln_phi[i].v) * P;
    double ln_f = 0.0;  // the mixture's: P exp(sum z_i ln phi_i)
    for (int k = 0; k < sys.n; ++k) ln_f += s.z[k] * dT.ln_phi[k].v;
    return P * std::exp(ln_f);
  }
  throw std::invalid_argument(quantity);
}

TEST(PengRobinsonReference, ReproducesThePeersPublishedValues) {
  const refdata::Table t(refdata::data_dir() + "/pr_reference.csv");
  ASSERT_GE(t.rows(), 30u);
  for (std::size_t r = 0; r < t.rows(); ++r) {
    const std::string quantity = t.text(r, "quantity");
    const std::string what = t.text(r, "system") + " " + quantity + "[" + t.text(r, "component") + "] at " +
                             t.text(r, "T_K") + " K, " + t.text(r, "P_Pa") + " Pa";
    SCOPED_TRACE(what);
    const double component = t.number(r, "component");
    const double value = platform_value(system_named(t.text(r, "system")), t.number(r, "T_K"), t.number(r, "P_Pa"),
                                        quantity, std::isnan(component) ? 0 : static_cast<int>(component));
    const double expected = t.number(r, "value");
    EXPECT_NEAR(value, expected, t.number(r, "rtol") * std::fabs(expected));
  }
}

// n-hexane at 299 K and 1 MPa: the other two roots are a complex pair, so there is no vapour
// root and both phases take the liquid one.
TEST(PengRobinsonReference, HexaneBelowItsVapourPressureHasOneRealRoot) {
  const System& s = system_named("hexane");
  const thermo::PrSystem sys = thermo::make_pr_system(s.components, s.kij);
  EXPECT_EQ(volume_roots(sys, 299.0, 1e6, s.z).size(), 1u);
  const double x[] = {1.0};
  EXPECT_EQ(thermo::pr_phase<double>(sys, 299.0, 1e6, x, PhaseRoot::vapour).Z,
            thermo::pr_phase<double>(sys, 299.0, 1e6, x, PhaseRoot::liquid).Z);
}

}  // namespace
