// SALPAR: the one road from the rigorous platform to the parameters of the local models.
//
// At T and P it calls the phase-property monitors for the requested phases, at the state and at
// slightly perturbed states, and returns in kernel units (K, Pa, J/kmol, m3, kg, kmol), per
// component in kernel order:
//   K-values          ln(K*P) = A + B/T + C*P
//   liquid enthalpy   h_i = a_i + b_i*T;   vapour enthalpy h_i = c_i + d_i*T + e_i*P
//   liquid volume     v [m3/kg] = a + b*T; vapour P*V/T = u0 + uT*T + uP*P
//   entropies         s_i = a_i + b_i*ln T (+ c_i*ln P for the vapour)
//   distribution coefficients Kd = I + J*T (two liquids, no vapour)
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "procif/local_models.h"

namespace lp::rigorous {

// Which phases to evaluate: 0 off, 1 on, 2 on with entropy.
struct RequestFlags {
  std::array<int64_t, 4> word{};  // liquid 1, liquid 2, free water, vapour (the platform's order)
  int64_t liquid1() const { return word[0]; }
  int64_t liquid2() const { return word[1]; }
  int64_t free_water() const { return word[2]; }
  int64_t vapour() const { return word[3]; }
  bool any_entropy() const { return word[0] == 2 || word[1] == 2 || word[2] == 2 || word[3] == 2; }
};

inline constexpr RequestFlags request(int64_t liquid1, int64_t liquid2, int64_t free_water, int64_t vapour) {
  return RequestFlags{{liquid1, liquid2, free_water, vapour}};
}

// What SALPAR is given. Vectors are named by their offsets in the shared store (which may move
// while SALPAR reserves its work blocks).
struct SalparInput {
  double T_K = 0;
  double P_Pa = 0;
  int64_t n = 0;
  RequestFlags flags;
  int64_t components = 0;  // offset of the component list (kernel numbers)
  int64_t x1 = 0;          // offsets of the liquid-1, liquid-2 and vapour mole fractions
  int64_t x2 = 0;
  int64_t y = 0;
  double s1 = 1.0;  // volume weights of liquid 1 and liquid 2
  double s2 = 1.0;
  int64_t options = 0;  // offset of the property-option record
  int64_t context_number = 0;  // the property context (the monitors' h1)
};

// What SALPAR returns; every element the request did not compute stays 0.
struct SalparResult {
  explicit SalparResult(int64_t n = 0) { reset(n); }
  // Every member zero, the vectors n long; their storage is kept when it is large enough.
  void reset(int64_t n);

  std::vector<double> hl1_a, hl1_b;        // liquid-1 enthalpy
  std::vector<double> hl2_a, hl2_b;        // liquid-2 (or, in element 1, free-water) enthalpy
  std::vector<double> hv_c, hv_d, hv_e;    // vapour enthalpy
  double vl1_a = 0, vl1_b = 0;             // liquid-1 specific volume
  double vl2_a = 0, vl2_b = 0;             // liquid-2 or free-water specific volume
  double vv_0 = 0, vv_T = 0, vv_P = 0;     // vapour P*V/T
  std::vector<double> k1_A, k1_B, k1_C;    // liquid 1 over vapour
  std::vector<double> k2_A, k2_B, k2_C;    // liquid 2 over vapour (element 1: free water)
  std::vector<double> kd_I, kd_J;          // liquid 1 over liquid 2 (element 1: over free water)
  std::vector<double> sl1_a, sl1_b;        // liquid-1 entropy
  double sw_a = 0, sw_b = 0;               // free-water entropy
  std::vector<double> sv_a, sv_b, sv_c;    // vapour entropy
  std::vector<double> mw;                  // molar weights [kg/kmol]
};

// The module's one result record, reset for n components: the parameter procedures fit into it
// on every call without allocating its vectors again. Calls do not overlap, and no procedure
// holds it across another's call.
SalparResult& reused_salpar_result(int64_t n);

// Clamps and constants of the fit.
inline constexpr double kPressureFloorTest_Pa = 10.01;
inline constexpr double kPressureFloor_Pa = 10.0;
inline constexpr double kRelativePressureStep = 0.001;
inline constexpr double kMinPressureStep_Pa = 10.0;
inline constexpr double kTemperatureStep_K = 1.0;
inline constexpr double kKFloor = 1e-10;
inline constexpr double kKCeiling = 1e10;
inline constexpr double kCCeiling_perPa = 1e-5;
inline constexpr double kBLowest_K = -1e5;
inline constexpr double kBHighest_K = -100.0;
using models::kEmptyPhaseMolarWeight;
inline constexpr double kWaterMolarWeight = 18.01527976989746;

// Runs the fit. status: set to 2 when a warning is printed, to 4 when the call cannot be made
// (no components, a temperature or pressure that is not finite, a temperature at or below 0 K, no room for the work blocks, the
// chemistry reduction failed, free water asked for without water). Property-option words 0 and 5 and TM_IG_SAVE word 1 are as before on
// return, and every work block is released, whichever way the call ends.
void salpar(const SalparInput& in, SalparResult& out, int64_t& status);

// One K-value fit of phase alpha over phase beta for one component (kernel units).
struct KFit {
  double A, B, C;
};
KFit fit_k_value(double T_K, double P_Pa, double dP_Pa, double phi_a, double phi_a_dP, double dphi_a_dT,
                 double phi_b, double phi_b_dP, double dphi_b_dT);
KFit fixed_k_value(double P_Pa);

}  // namespace lp::rigorous
