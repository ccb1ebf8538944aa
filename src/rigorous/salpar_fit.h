// The inside of one SALPAR call, shared by its files: salpar.cpp sets the call up (work blocks,
// chemistry reduction, ideal-gas properties) and salpar_phases.cpp holds the fits of each phase.
// Not for use outside SALPAR.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "hostlink/messages.h"
#include "localprops/host_abi.h"
#include "rigorous/platform_bridge.h"
#include "rigorous/salpar.h"

namespace lp::rigorous::salpar_fit {

// The four quantities of the residual rule: word of the monitor's result records and of the
// ideal-gas mixture record.
enum Quantity { kEnthalpy, kEnthalpyDT, kEntropy, kEntropyDT };
inline constexpr int kRecordWord[4] = {0, 1, 6, 7};
inline constexpr int kIdealGasWord[4] = {0, 1, 3, 4};

inline double marker() { return HS_USER_CONTROL[0]; }

// HS_OFFSETS word holding the offset of the component molar weights, by kernel number.
inline constexpr int kMolarWeightsWord = 305;

// Per-component ideal-gas properties, one vector per quantity of the rule.
struct IdealGas {
  std::vector<double> q[4];  // H, Cp, S, dS/dT
};

// Before a phase's monitor calls: the marker into the ideal-gas mixture words and into the first
// `words` quantities of the phase's departure record.
inline void write_markers(double* departure, int words) {
  for (int w : kIdealGasWord) TM_IG_MIX[w] = marker();
  for (int k = 0; k < words; ++k) departure[kRecordWord[k]] = marker();
}

// The residual of quantity k after a monitor call: the departure record's word when the monitor
// wrote it; otherwise the mixture's word less the ideal-gas mixture value (the ideal-gas mixture
// record's word when written, else the mole-fraction sum of the per-component values over z).
inline double residual(Quantity k, const double* departure, const double* mixture, const IdealGas& ig, const double* z,
                int64_t n) {
  if (departure[kRecordWord[k]] != marker()) return departure[kRecordWord[k]];
  double ideal = TM_IG_MIX[kIdealGasWord[k]];
  if (ideal == marker()) {
    ideal = 0.0;
    for (int64_t i = 0; i < n; ++i) ideal += z[i] * ig.q[k][static_cast<std::size_t>(i)];
  }
  return mixture[kRecordWord[k]] - ideal;
}

// The ideal-gas part alone (the forward-difference heat capacity needs it).
inline double ideal_gas_part(Quantity k, const IdealGas& ig, const double* z, int64_t n) {
  if (TM_IG_MIX[kIdealGasWord[k]] != marker()) return TM_IG_MIX[kIdealGasWord[k]];
  double sum = 0.0;
  for (int64_t i = 0; i < n; ++i) sum += z[i] * ig.q[k][static_cast<std::size_t>(i)];
  return sum;
}

// The fit's own per-component vectors, kept from call to call (calls never overlap), so that a
// refit allocates none of them again while the component count does not grow.
struct FitVectors {
  IdealGas ig;
  std::vector<double> scratch;  // for per-component outputs a call does not request
  std::vector<double> weights;  // the mass-fraction weights of the phase being fitted
  std::vector<double> unit;     // pure water's composition over the full list
};

inline FitVectors& fit_vectors() {
  static FitVectors v;
  return v;
}

// Mass-fraction weights w_i = M_i / Mz. A phase without composition (Mz zero, negative or not a
// number) shares its residual equally, w_i = 1, instead of dividing by zero.
inline const std::vector<double>& mass_weights(const double* z, const std::vector<double>& M, int64_t n, double* Mz_out) {
  double Mz = 0.0;
  for (int64_t i = 0; i < n; ++i) Mz += z[i] * M[static_cast<std::size_t>(i)];
  if (Mz_out) *Mz_out = Mz;
  std::vector<double>& w = fit_vectors().weights;
  w.assign(static_cast<std::size_t>(n), 1.0);
  if (Mz > 0.0 && std::isfinite(Mz))
    for (int64_t i = 0; i < n; ++i) w[static_cast<std::size_t>(i)] = M[static_cast<std::size_t>(i)] / Mz;
  return w;
}

// Request codes of one monitor call: fugacity coefficients, enthalpy, entropy, Gibbs energy,
// volume.
struct Codes {
  int64_t phi, h, s, g, v;
};

// Scalar results of one monitor call (0 where not requested).
struct Scalars {
  double h = 0, s = 0, g = 0, v = 0, dh = 0, ds = 0, dg = 0, dv = 0;
};

// A phase's reduced component set from the chemistry reduction (offsets into the store).
struct ReducedSet {
  int64_t x = 0;  // reduced composition
  int64_t count = 0;
  int64_t components = 0;
  int64_t map = 0;
};

// Full-list fugacity coefficients of one phase: at P + dP, at P, and the T derivative at P.
struct Fugacities {
  int64_t at_dP = 0, value = 0, dT = 0;  // offsets of HS_NCOMP reals
  double* p_dP() const { return HS_Real(at_dP); }
  double* p() const { return HS_Real(value); }
  double* p_dT() const { return HS_Real(dT); }
};

// Words of the property-option record SALPAR reads and changes for a while.
enum OptionWord : int {
  kMethodWord = 0,               // the property method of the evaluation
  kLiquidEnthalpyRouteWord = 2,  // 0 the departure function, else the vaporisation route
  kEnthalpySlopeGivenWord = 3,   // 1 when the liquid monitor gives dH/dT on that route
  kFreeWaterMethodWord = 4,      // the method free water is evaluated by
  kPhaseSetWord = 5,             // TK_PHASES_VL or TK_PHASES_VLL
};

// Water's fugacity coefficient as free water: at P, its temperature derivative, at P + dP.
struct WaterFugacities {
  double phi = 0.0, dphi_dT = 0.0, phi_dP = 0.0;
};

// Property-option words 0 and 5 as found, and a fresh ideal-gas cache, on every way out.
class OptionWordsGuard {
 public:
  explicit OptionWordsGuard(int64_t options)
      : options_(options), word0_(*HS_Int(options + kMethodWord)), word5_(*HS_Int(options + kPhaseSetWord)) {}
  ~OptionWordsGuard() {
    *HS_Int(options_ + kMethodWord) = word0_;
    *HS_Int(options_ + kPhaseSetWord) = word5_;
    TM_IG_SAVE[1] = 0;
  }
  OptionWordsGuard(const OptionWordsGuard&) = delete;
  OptionWordsGuard& operator=(const OptionWordsGuard&) = delete;
  int64_t word0() const { return word0_; }
  int64_t word5() const { return word5_; }

 private:
  int64_t options_;
  int64_t word0_, word5_;
};

// Everything one SALPAR call works with.
class Fit {
 public:
  Fit(const SalparInput& in, SalparResult& out, int64_t& status)
      : in_(in), out_(out), status_(status) {}
  void run();

 private:
  int64_t* options() const { return HS_Int(in_.options); }
  const int64_t* components() const { return HS_Int(in_.components); }
  const double* full(int64_t offset) const { return HS_Real(offset); }
  const double* user_control() const { return &HS_USER_CONTROL[7]; }

  bool reserve_work();
  template <std::size_t N>
  bool reserve_vectors(int64_t* (&offsets)[N], int64_t words, bool real);
  void molar_weights();
  bool chemistry_sort();
  void ideal_gas();
  void vapour();
  void liquid(int which);
  void free_water();
  void pure_water(std::size_t w);
  WaterFugacities water_fugacities();
  void water_k_values(int64_t w_full, const WaterFugacities& f);
  void expand(const ReducedSet& set, Work work_word, int64_t full_offset) const;
  void call_vapour(double T, double P, Codes c, double* phi, double* dphi, Scalars& r) const;
  void call_liquid(const ReducedSet& set, int64_t x_second, double T, double P, Codes c, double* phi,
                   double* dphi, Scalars& r) const;
  void fit_pair(const Fugacities& a, const Fugacities& b, std::vector<double>& A, std::vector<double>& B,
                std::vector<double>& C) const;
  bool fixed(int64_t i) const { return HS_Int(fixed_k_)[i] != 0; }
  int64_t full_position(int64_t kernel_number) const;
  static int64_t position_in(const ReducedSet& set, int64_t kernel_number);

  const SalparInput& in_;
  SalparResult& out_;
  int64_t& status_;

  int64_t n_ = 0;
  double T_ = 0, P_ = 0, dP_ = 0;
  int64_t water_ = 0;  // water's kernel number, 0 when absent
  std::vector<double>& scratch_ = fit_vectors().scratch;
  StoreBlocks blocks_;
  OptionWordsGuard restore_{in_.options};  // destroyed before the blocks are released
  IdealGas& ig_ = fit_vectors().ig;
  ReducedSet liq1_, liq2_, vap_;
  int64_t x_true_ = 0, fixed_k_ = 0, solids_ = 0;
  int64_t differs_ = 0, nsolids_ = 0;
  Fugacities phi_v_, phi_l1_, phi_l2_;
};

inline void fail(int64_t& status, const char* text, const int64_t* value = nullptr) {
  message(kSeverityError, text, value);
  status = LP_STATUS_FAILED;
}


}  // namespace lp::rigorous::salpar_fit
