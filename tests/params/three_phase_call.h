// Driving the three-phase parameter procedures (GPL3PF, GPL3PFKC) as a host does, on water,
// 1-butanol and nitrogen: a butanol-rich liquid, a water-rich liquid and a nitrogen-rich vapour.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "params/end_to_end.h"

namespace lp::testing::e2e {

inline const std::vector<std::string> kWaterButanolNitrogen = {"WATER", "BUTANOL", "NITROGEN"};

// Host inputs of both procedures, 1-based as the host numbers them.
enum ThreePhaseInput {
  kT3 = 1, kP3, kX1, kX2, kY3, kFL1, kFL2, kK1, kK2, kHL1, kHL2, kHV3,
  kRHOL1, kRHOL2, kDENL1, kDENL2, kDENV, kMWL1, kMWL2, kMWV3, kITOL, kCRIT, kKEYS
};

struct ThreePhaseState {
  double T = 40.0, P = 3.0;
  std::vector<double> x1 = {0.09, 0.9, 0.01};         // butanol-rich (the lighter liquid)
  std::vector<double> x2 = {0.9995, 0.0003, 0.0002};  // water-rich
  std::vector<double> y = {0.03, 0.1, 0.87};
  double FL1 = 0.3, FL2 = 0.3;
};

// The rigorous values of the three phases at a host state.
struct ThreePhaseReference {
  RigorousState l1, l2;  // each liquid with the vapour (K, HL, rhoL, MWL; HV, denV, MWV)
};

class ThreePhaseTest : public EndToEndTest {
 protected:
  // The packed call of GPL3PF; with a criterion, of GPL3PFKC (CRIT, KEYS and their size entry).
  static PackedCall three_phase(const Context& c, const ThreePhaseState& s, int64_t itol = 0,
                                const char* criterion = nullptr, const std::vector<std::string>& keys = {}) {
    PackedCall call;
    call.record = c.record;
    call.add(s.T);
    call.add(s.P);
    call.add(s.x1);
    call.add(s.x2);
    call.add(s.y);
    call.add(s.FL1);
    call.add(s.FL2);
    call.add(std::vector<double>(s.x1.size(), -1.0));
    call.add(std::vector<double>(s.x1.size(), -1.0));
    for (int k = 0; k < 11; ++k) call.add(-1.0);
    call.add_integer(itol);
    if (criterion) {
      add_text(call, criterion, 1);
      std::string fields;
      for (const std::string& k : keys) fields += pad(k);
      add_text(call, keys.empty() ? pad("") : fields, std::max<std::size_t>(keys.size(), 1));
      call.sizes.push_back(static_cast<int64_t>(keys.size()));
    }
    call.outputs = {PackedCall::kGap, 0.0, -1.0, -1.0, PackedCall::kGap};
    call.output_offsets = {2, 3, 4};
    call.output_sizes = {1, 1, 1};
    return call;
  }
  static std::string pad(const std::string& text) { return text + std::string(40 - text.size(), ' '); }
  // Text slots of count 40-character fields (no size entry).
  static void add_text(PackedCall& call, const std::string& text, std::size_t count) {
    const std::string field = text.size() >= 40 * count ? text : text + std::string(40 * count - text.size(), ' ');
    call.slots.push_back(PackedCall::kGap);
    call.offsets.push_back(static_cast<int64_t>(call.slots.size()) + 1);
    const std::size_t words = (field.size() + 7) / 8, at = call.slots.size();
    call.slots.resize(at + words, 0.0);
    std::memcpy(&call.slots[at], field.data(), field.size());
  }

  static ThreePhaseReference reference(Context& c, double T, const ThreePhaseState& s) {
    return {rigorous(c, T, s.P, s.x1, s.y), rigorous(c, T, s.P, s.x2, s.y)};
  }

  // The evaluation procedures for liquid `phase` (1 or 2) of a data set.
  std::vector<double> k_values_of(int64_t phase, double T, double P, double ds, int64_t n, int64_t* status = nullptr) {
    std::vector<double> K;
    evaluate(&LM55IF_GPP0KX, {T, P, ds}, nullptr, {}, &phase, status, n, &K);
    return K;
  }
  double liquid_enthalpy_of(int64_t phase, double T, const std::vector<double>& z, double ds) {
    return evaluate(&LM55IF_GPPLEX, {T}, &z, {ds}, &phase);
  }
  double liquid_density_of(int64_t phase, double T, double ds) {
    return evaluate(&LM55IF_GPPLDX, {T, ds}, nullptr, {}, &phase);
  }

  // The data set reproduces the rigorous values of liquid 1 (its phase 1), liquid 2 (its phase 2)
  // and the vapour at the fit point: the platform at the module's kelvin temperature (host degrees
  // + 273.15 in single precision), to round-off.
  void expect_data_set_reproduces(Context& c, const ThreePhaseState& s, double ds) {
    const ThreePhaseReference at = reference(c, s.T - kOffsetDifference, s);
    const double T = s.T;
    const int64_t n = c.n;
    for (int64_t phase : {1, 2}) {
      SCOPED_TRACE(phase == 1 ? "liquid 1" : "liquid 2");
      const RigorousState& l = phase == 1 ? at.l1 : at.l2;
      const std::vector<double>& x = phase == 1 ? s.x1 : s.x2;
      int64_t status = 0;
      const std::vector<double> K = k_values_of(phase, T, s.P, ds, n, &status);
      EXPECT_EQ(status, 0);
      for (std::size_t i = 0; i < K.size(); ++i) EXPECT_NEAR(K[i], l.K[i], 1e-12 * l.K[i]) << i;
      EXPECT_NEAR(liquid_enthalpy_of(phase, T, x, ds), l.HL, 1e-12 * std::fabs(l.HL));
      EXPECT_NEAR(liquid_density_of(phase, T, ds), l.rhoL, 1e-12 * l.rhoL);
      EXPECT_NEAR(molar_weight(x, ds), l.MWL, 1e-12 * l.MWL);
    }
    EXPECT_NEAR(vapour_enthalpy(T, s.P, s.y, ds), at.l1.HV, 1e-12 * std::fabs(at.l1.HV));
    EXPECT_NEAR(vapour_density(T, s.P, ds), at.l1.denV, 1e-12 * at.l1.denV);
  }
};

}  // namespace lp::testing::e2e
