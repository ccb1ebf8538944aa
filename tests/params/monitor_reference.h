// The platform's rigorous values that the free-water and entropy parameter procedures fit, taken
// straight from its monitors at a state (kernel units and kernel order): a phase's fugacity
// coefficients, enthalpy, entropy and volume; pure free water under the free-water method; water's
// fugacity coefficients as free water and in a liquid.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "rigorous/rigorous_fixture.h"
#include "thermoplatform/platform.h"

namespace lp::testing {

struct PhaseValues {
  std::vector<double> phi;
  double h = 0, s = 0, v = 0;  // J/kmol, J/(kmol K), m3/kmol
};

// The context must be the current one (set up last).
class MonitorReference {
 public:
  explicit MonitorReference(const Context& c) : c_(c) {}

  PhaseValues phase(bool liquid, double T_K, double P_Pa, const std::vector<double>& z) const {
    return call(liquid, T_K, P_Pa, z.data(), c_.n, c_.setup.component_list(), c_.setup.option_record(), true);
  }

  // Pure water as the free-water method gives it.
  PhaseValues free_water(double T_K, double P_Pa) const {
    int64_t* options = c_.setup.option_record();
    const int64_t word0 = options[0], word5 = options[5];
    options[0] = options[4];
    options[5] = TK_PHASES_VLL;
    const int64_t water = c_.setup.water_number();
    const double unit = 1.0;
    PhaseValues r = call(true, T_K, P_Pa, &unit, 1, &water, options, false);
    options[0] = word0;
    options[5] = word5;
    return r;
  }

  // Water's fugacity coefficient as pure free water, and in the liquid x with water a phase of
  // its own (the free-water monitor rewrites water's entry).
  struct WaterPhi {
    double free = 0, in_liquid = 0;
  };
  WaterPhi water_phi(double T_K, double P_Pa, const std::vector<double>& x) const {
    int64_t* options = c_.setup.option_record();
    const int64_t word5 = options[5];
    options[5] = TK_PHASES_VLL;
    PhaseValues l = phase(true, T_K, P_Pa, x);
    std::vector<double> dphi(l.phi.size());
    const int64_t n = c_.n, h1 = c_.setup.context_number(), position = c_.setup.water_number(), code = 1;
    WaterPhi w;
    double dfree = 0;
    int64_t error = 0;
    TM_WaterThermo(&T_K, &P_Pa, x.data(), &n, c_.setup.component_list(), &position, options, &HS_USER_CONTROL[7],
                   &h1, &code, &w.free, &dfree, l.phi.data(), dphi.data(), &error);
    options[5] = word5;
    EXPECT_EQ(error, 0);
    w.in_liquid = l.phi[static_cast<std::size_t>(position - 1)];  // kernel numbers are positions
    return w;
  }

 private:
  static PhaseValues call(bool liquid, double T_K, double P_Pa, const double* z, int64_t n,
                          const int64_t* components, const int64_t* options, bool with_phi) {
    PhaseValues r;
    r.phi.assign(static_cast<std::size_t>(n), 0.0);
    std::vector<double> dphi(static_cast<std::size_t>(n));
    const int64_t one = 1, none = 0, h1 = options[6], phi = with_phi ? 1 : 0;
    double g = 0, dh = 0, ds = 0, dg = 0, dv = 0;
    int64_t error = 0;
    if (liquid)
      TM_LiquidThermo(&T_K, &P_Pa, z, z, &n, components, options, &HS_USER_CONTROL[7], &h1, &phi, &one, &one, &none,
                      &one, r.phi.data(), &r.h, &r.s, &g, &r.v, dphi.data(), &dh, &ds, &dg, &dv, &error);
    else
      TM_VaporThermo(&T_K, &P_Pa, z, &n, components, options, &HS_USER_CONTROL[7], &h1, &phi, &one, &one, &none,
                     &one, r.phi.data(), &r.h, &r.s, &g, &r.v, dphi.data(), &dh, &ds, &dg, &dv, &error);
    EXPECT_EQ(error, 0);
    return r;
  }

  const Context& c_;
};

}  // namespace lp::testing
