// Driving the liquid-liquid parameter procedures (pLLE_par, llekc_par) as a host does: their
// packed calls with three outputs, the platform's own liquid split and fugacity coefficients to
// compare with, and the evaluation procedures on either liquid of a data set.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "params/end_to_end.h"
#include "params/work_block.h"

namespace lp::testing::e2e {

// Inputs of LM55IF_GPLLLE and LM55IF_GPLLLEKC, 1-based, as PackedCall::in takes them.
enum LiquidsInput {
  kLT = 1, kLP, kX1, kX2, kFL1, kFL2, kKLL, kHL1, kHL2, kRHOL1, kRHOL2, kDENL1, kDENL2, kMWL1, kMWL2
};

// Two liquids of the platform's own split of a feed, host order.
struct PlatformSplit {
  int64_t code = -1;
  double beta = 0;  // the solver's liquid-1 fraction
  std::vector<double> x1, x2;
};

class LiquidsTest : public EndToEndTest {
 protected:
  // llekc_par's work block lives for the life of the module; each test's platform is new.
  void SetUp() override {
    EndToEndTest::SetUp();
    params::reset_work_block();
  }
  void TearDown() override {
    params::reset_work_block();
    EndToEndTest::TearDown();
  }

  static constexpr int64_t kText = 40;

  // A packed call; crit and keys are given for llekc_par (its inputs 16 and 17 and size entry 4).
  static PackedCall liquids(const Context& c, double T, double P, const std::vector<double>& x1,
                            const std::vector<double>& x2, double FL1, double FL2, const char* crit = nullptr,
                            const std::vector<std::string>& keys = {}) {
    PackedCall call;
    call.record = c.record;
    call.add(T);
    call.add(P);
    call.add(x1);
    call.add(x2);
    call.add(FL1);
    call.add(FL2);
    call.add(std::vector<double>(x1.size(), -1.0));
    for (int k = 0; k < 8; ++k) call.add(-1.0);
    if (crit) {
      add_texts(call, {crit});
      add_texts(call, keys);
      call.sizes.push_back(static_cast<int64_t>(keys.size()));
    }
    call.outputs = {PackedCall::kGap, 0.0, -3.0, -3.0, PackedCall::kGap};
    call.output_offsets = {2, 3, 4};
    call.output_sizes.clear();
    return call;
  }

  // Blank-padded 40-character fields in consecutive slots of one input.
  static void add_texts(PackedCall& call, const std::vector<std::string>& texts) {
    call.slots.push_back(PackedCall::kGap);
    call.offsets.push_back(static_cast<int64_t>(call.slots.size()) + 1);
    std::string fields;
    for (const std::string& t : texts) fields += t + std::string(static_cast<std::size_t>(kText) - t.size(), ' ');
    const std::size_t words = (fields.size() + 7) / 8;
    fields.resize(std::max<std::size_t>(words, 1) * 8, ' ');
    const std::size_t at = call.slots.size();
    call.slots.resize(at + std::max<std::size_t>(words, 1));
    std::memcpy(&call.slots[at], fields.data(), fields.size());
  }

  static double absent1(const PackedCall& call) { return call.outputs[2]; }
  static double absent2(const PackedCall& call) { return call.outputs[3]; }

  // The platform's liquid split of feed z (host order) at T [C], P [bar].
  static PlatformSplit platform_split(Context& c, double T, double P, const std::vector<double>& z, double r) {
    c.set_up();
    const int64_t n = c.n;
    const double T_K = T + 273.15, P_Pa = P * 1e5;
    std::vector<double> zk = c.kernel(z), x1(zk.size(), 0.0), x2(zk.size(), 0.0);
    std::vector<std::vector<double>> w(35, std::vector<double>(static_cast<std::size_t>(2 * n * n + 2 * n + 2)));
    double beta[3] = {r, 1 - r, 0};
    PlatformSplit s;
    EQ_LiquidSplit(&n, &T_K, &P_Pa, &beta[0], &beta[1], &s.code, c.setup.component_list(), c.setup.option_record(),
                   zk.data(), x1.data(), x2.data(), w[0].data(), w[1].data(), w[2].data(), w[3].data(), w[4].data(),
                   w[5].data(), w[6].data(), w[7].data(), w[8].data(), w[9].data(), w[10].data(), w[11].data(),
                   w[12].data(), w[13].data(), w[14].data(), w[15].data(), w[16].data(), w[17].data(), w[18].data(),
                   w[19].data(), w[20].data(), w[21].data(), w[22].data(), w[23].data(), w[24].data(),
                   w[25].data(), w[26].data(), w[27].data(), w[28].data(), w[29].data(), w[30].data(),
                   w[31].data(), w[32].data(), w[33].data(), w[34].data(), &beta[2]);
    s.beta = beta[0];
    s.x1 = host(c, x1);
    s.x2 = host(c, x2);
    return s;
  }

  static std::vector<double> host(const Context& c, const std::vector<double>& kernel) {
    std::vector<double> h(kernel.size());
    for (int64_t k = 0; k < c.n; ++k)
      h[static_cast<std::size_t>(c.setup.component_map()[k] - 1)] = kernel[static_cast<std::size_t>(k)];
    return h;
  }

  // The platform's liquid fugacity coefficients (host order), enthalpy [GJ/kmol] and mass density
  // [kg/m3] of a liquid at T [C], P [bar].
  struct LiquidReference {
    std::vector<double> phi;
    double H = 0, rho = 0;
  };
  static LiquidReference liquid(Context& c, double T, double P, const std::vector<double>& x) {
    c.set_up();
    const int64_t n = c.n, one = 1, none = 0, h1 = c.setup.context_number();
    const double T_K = T + 273.15, P_Pa = P * 1e5;
    const std::vector<double> xk = c.kernel(normalised(x));
    std::vector<double> phi(xk.size()), dphi(xk.size());
    double H = 0, s = 0, g = 0, V = 0, dh = 0, ds = 0, dg = 0, dv = 0;
    int64_t error = 0;
    TM_LiquidThermo(&T_K, &P_Pa, xk.data(), xk.data(), &n, c.setup.component_list(), c.setup.option_record(),
                    &HS_USER_CONTROL[7], &h1, &one, &one, &none, &none, &one, phi.data(), &H, &s, &g, &V, dphi.data(),
                    &dh, &ds, &dg, &dv, &error);
    EXPECT_EQ(error, 0);
    double M = 0;
    for (std::size_t k = 0; k < xk.size(); ++k) M += xk[k] * *HS_Real(HS_OFFSETS[305] + static_cast<int64_t>(k) + 1);
    return {host(c, phi), TK_EnthalpyToHost(&H), M / V};
  }

  // Evaluation procedures on liquid `phase` of a data set.
  std::vector<double> kll_values(double T, double ds, int64_t n, int64_t* status = nullptr) {
    std::vector<double> K;
    evaluate(&LM55IF_GPPKLL, {T, ds}, nullptr, {}, nullptr, status, n, &K);
    return K;
  }
  double enthalpy_of(int64_t phase, double T, const std::vector<double>& z, double ds) {
    return evaluate(&LM55IF_GPPLEX, {T}, &z, {ds}, &phase);
  }
  double density_of(int64_t phase, double T, double ds) {
    return evaluate(&LM55IF_GPPLDX, {T, ds}, nullptr, {}, &phase);
  }
};

// Water, n-hexane and benzene at 25 C and 1 atm (PENG-ROB), and the two liquids the platform
// splits a feed into: the hexane-rich one is the lighter.
inline const std::vector<std::string> kWaterHexaneBenzene = {"WATER", "HEXANE", "BENZENE"};
inline constexpr double kT_C = 25.0, kP_bar = 1.01325;

class TwoLiquidsTest : public LiquidsTest {
 protected:
  void SetUp() override {
    LiquidsTest::SetUp();
    c = std::make_unique<Context>(kWaterHexaneBenzene, "PENG-ROB");
    const PlatformSplit s = platform_split(*c, kT_C, kP_bar, {0.5, 0.4, 0.1}, 0.5);
    ASSERT_EQ(s.code, 1);
    const bool first_light = s.x1[0] < s.x2[0];
    light = first_light ? s.x1 : s.x2;
    heavy = first_light ? s.x2 : s.x1;
    share = first_light ? s.beta : 1.0 - s.beta;
    ASSERT_LT(liquid(*c, kT_C, kP_bar, light).rho, liquid(*c, kT_C, kP_bar, heavy).rho);
  }

  std::unique_ptr<Context> c;
  std::vector<double> light, heavy;
  double share = 0;  // the light liquid's fraction
};

}  // namespace lp::testing::e2e
