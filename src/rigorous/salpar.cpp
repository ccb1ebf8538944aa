#include "rigorous/salpar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>

#include "hostlink/messages.h"
#include "rigorous/platform_bridge.h"

namespace lp::rigorous {

void SalparResult::reset(int64_t n) {
  const auto size = static_cast<std::size_t>(n > 0 ? n : 0);
  for (auto* v : {&hl1_a, &hl1_b, &hl2_a, &hl2_b, &hv_c, &hv_d, &hv_e, &k1_A, &k1_B, &k1_C, &k2_A, &k2_B, &k2_C,
                  &kd_I, &kd_J, &sl1_a, &sl1_b, &sv_a, &sv_b, &sv_c, &mw})
    v->assign(size, 0.0);
  for (double* x : {&vl1_a, &vl1_b, &vl2_a, &vl2_b, &vv_0, &vv_T, &vv_P, &sw_a, &sw_b}) *x = 0.0;
}

SalparResult& reused_salpar_result(int64_t n) {
  static SalparResult result;
  result.reset(n);
  return result;
}

KFit fit_k_value(double T, double P, double dP, double phi_a, double phi_a_dP, double dphi_a_dT, double phi_b,
                 double phi_b_dP, double dphi_b_dT) {
  const double K = phi_a / phi_b;
  const double Km = std::max(K, kKFloor);
  double C = 1.0 / P + ((phi_a_dP - phi_a) - K * (phi_b_dP - phi_b)) / (phi_b * dP) / Km;
  C = std::min(C, kCCeiling_perPa);
  double B = -T * T * (dphi_a_dT - K * dphi_b_dT) / phi_b / Km;
  B = std::min(B, kBHighest_K);
  B = std::max(B, kBLowest_K);
  const double A = std::log(std::min(Km, kKCeiling) * P) - B / T - C * P;
  return {A, B, C};
}

KFit fixed_k_value(double P) { return {std::log(kKFloor * P), 0.0, 0.0}; }

namespace {

// The four quantities of the residual rule: word of the monitor's result records and of the
// ideal-gas mixture record.
enum Quantity { kEnthalpy, kEnthalpyDT, kEntropy, kEntropyDT };
constexpr int kRecordWord[4] = {0, 1, 6, 7};
constexpr int kIdealGasWord[4] = {0, 1, 3, 4};

double marker() { return HS_USER_CONTROL[0]; }

// HS_OFFSETS word holding the offset of the component molar weights, by kernel number.
constexpr int kMolarWeightsWord = 305;

// Per-component ideal-gas properties, one vector per quantity of the rule.
struct IdealGas {
  std::vector<double> q[4];  // H, Cp, S, dS/dT
};

// Before a phase's monitor calls: the marker into the ideal-gas mixture words and into the first
// `words` quantities of the phase's departure record.
void write_markers(double* departure, int words) {
  for (int w : kIdealGasWord) TM_IG_MIX[w] = marker();
  for (int k = 0; k < words; ++k) departure[kRecordWord[k]] = marker();
}

// The residual of quantity k after a monitor call: the departure record's word when the monitor
// wrote it; otherwise the mixture's word less the ideal-gas mixture value (the ideal-gas mixture
// record's word when written, else the mole-fraction sum of the per-component values over z).
double residual(Quantity k, const double* departure, const double* mixture, const IdealGas& ig, const double* z,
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
double ideal_gas_part(Quantity k, const IdealGas& ig, const double* z, int64_t n) {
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

FitVectors& fit_vectors() {
  static FitVectors v;
  return v;
}

// Mass-fraction weights w_i = M_i / Mz. A phase without composition (Mz zero, negative or not a
// number) shares its residual equally, w_i = 1, instead of dividing by zero.
const std::vector<double>& mass_weights(const double* z, const std::vector<double>& M, int64_t n, double* Mz_out) {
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

// Property-option words 0 and 5 as found, and a fresh ideal-gas cache, on every way out.
class OptionWordsGuard {
 public:
  explicit OptionWordsGuard(int64_t options)
      : options_(options), word0_(*HS_Int(options)), word5_(*HS_Int(options + 5)) {}
  ~OptionWordsGuard() {
    *HS_Int(options_) = word0_;
    *HS_Int(options_ + 5) = word5_;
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

void fail(int64_t& status, const char* text, const int64_t* value = nullptr) {
  message(kSeverityError, text, value);
  status = 4;
}

bool Fit::reserve_work() {
  // Eight integer and four real vectors of n words, carved from one block of each kind: the
  // reduced lists and maps of the three phases, the fixed-K flags, the solids list; the reduced
  // compositions and the true-species liquid composition.
  int64_t* ints[8] = {&liq1_.components, &liq1_.map, &liq2_.components, &liq2_.map,
                      &vap_.components,  &vap_.map,  &fixed_k_,          &solids_};
  int64_t* reals[4] = {&liq1_.x, &liq2_.x, &vap_.x, &x_true_};
  return reserve_vectors(ints, n_, false) && reserve_vectors(reals, n_, true);
}

// One block holding a vector of `words` words for every offset given; each offset is set to its
// vector's first word. A refusal is reported and ends the fit.
template <std::size_t N>
bool Fit::reserve_vectors(int64_t* (&offsets)[N], int64_t words, bool real) {
  int64_t base = 0;
  // A count whose total does not even fit in 64 bits is refused as the store refuses one too big.
  const int64_t total = words > std::numeric_limits<int64_t>::max() / static_cast<int64_t>(N)
                            ? std::numeric_limits<int64_t>::max()
                            : static_cast<int64_t>(N) * words;
  if (int64_t code = real ? blocks_.reserve_real(total, base) : blocks_.reserve_int(total, base); code != HS_OK) {
    fail(status_, "SALPAR-F-Work space allocation failure. System Error Code = %d.", &code);
    return false;
  }
  for (std::size_t k = 0; k < N; ++k) *offsets[k] = base + static_cast<int64_t>(k) * words;
  return true;
}

void Fit::molar_weights() {
  for (int64_t i = 0; i < n_; ++i) out_.mw[static_cast<std::size_t>(i)] = *HS_Real(HS_OFFSETS[kMolarWeightsWord] + components()[i]);
}

bool Fit::chemistry_sort() {
  int64_t status = 1;
  TK_ChemistrySort(&n_, components(), in_.flags.word.data(), full(in_.x1), full(in_.x2), full(in_.y), options(),
                   HS_Real(liq1_.x), &liq1_.count, HS_Int(liq1_.components), HS_Int(liq1_.map), HS_Real(liq2_.x),
                   &liq2_.count, HS_Int(liq2_.components), HS_Int(liq2_.map), HS_Real(vap_.x), &vap_.count,
                   HS_Int(vap_.components), HS_Int(vap_.map), HS_Real(x_true_), &differs_, HS_Int(fixed_k_),
                   HS_Int(solids_), &nsolids_, &status);
  if (status == 4) {
    status_ = 4;
    return false;
  }
  if (nsolids_ > 0 && !bridge().solid_warning_given) {
    if (print_level_at_least(1)) {
      message(kSeverityInfo,
              "SALPAR-W-Simulation contains the following solid components\\n         which are not salts:");
      for (int64_t j = 0; j < nsolids_; ++j) {
        char line[19] = "          ";  // ten blanks and the 8-character name
        TK_GetComponentInfo(HS_Int(solids_) + j, line + 10, 8);
        const int32_t severity = kSeverityInfo;
        const int64_t zero = 0;
        message_call(&severity, line, &zero, &zero, &zero, &zero, &zero, 18);
      }
      message(kSeverityInfo, "This is not supported, and may cause a failure in KINETRA.\\n");
      status_ = 2;
    }
    bridge().solid_warning_given = true;
  }
  return true;
}

void Fit::ideal_gas() {
  for (auto& v : ig_.q) v.assign(static_cast<std::size_t>(n_), 0.0);
  const int64_t code_h = TM_CODE_VALUE_AND_DT;
  const int64_t code_s = in_.flags.any_entropy() ? TM_CODE_VALUE_AND_DT : TM_CODE_NONE;
  int64_t error = 0;
  TM_IG_SAVE[1] = 0;
  bridge().monitors.ideal_gas(&T_, full(in_.y), &n_, components(), user_control(), &in_.context_number, &code_h, &code_s,
                              ig_.q[0].data(), ig_.q[1].data(), ig_.q[2].data(), ig_.q[3].data(), &error);
}

void Fit::expand(const ReducedSet& set, Work work_word, int64_t full_offset) const {
  TK_ChemistryVerify(&differs_, &n_, &set.count, HS_Int(set.map), work_vector(work_word), HS_Real(full_offset));
}

void Fit::call_vapour(double T, double P, Codes c, double* phi, double* dphi, Scalars& r) const {
  int64_t error = 0;
  bridge().monitors.vapour(&T, &P, HS_Real(vap_.x), &vap_.count, HS_Int(vap_.components), options(),
                           user_control(), &in_.context_number, &c.phi, &c.h, &c.s, &c.g, &c.v, phi, &r.h, &r.s, &r.g, &r.v,
                           dphi, &r.dh, &r.ds, &r.dg, &r.dv, &error);
}

void Fit::call_liquid(const ReducedSet& set, int64_t x_second, double T, double P, Codes c, double* phi,
                      double* dphi, Scalars& r) const {
  int64_t error = 0;
  bridge().monitors.liquid(&T, &P, HS_Real(set.x), HS_Real(x_second), &set.count, HS_Int(set.components),
                           options(), user_control(), &in_.context_number, &c.phi, &c.h, &c.s, &c.g, &c.v, phi, &r.h, &r.s,
                           &r.g, &r.v, dphi, &r.dh, &r.ds, &r.dg, &r.dv, &error);
}

void Fit::fit_pair(const Fugacities& a, const Fugacities& b, std::vector<double>& A, std::vector<double>& B,
                   std::vector<double>& C) const {
  for (int64_t i = 0; i < n_; ++i) {
    const KFit k = fixed(i) ? fixed_k_value(P_)
                            : fit_k_value(T_, P_, dP_, a.p()[i], a.p_dP()[i], a.p_dT()[i], b.p()[i], b.p_dP()[i],
                                          b.p_dT()[i]);
    const auto u = static_cast<std::size_t>(i);
    A[u] = k.A;
    B[u] = k.B;
    C[u] = k.C;
  }
}

void Fit::vapour() {
  const int64_t flag = in_.flags.vapour();
  const int64_t entropy = flag == 2;
  const double* y = full(in_.y);
  write_markers(TD_PURE_VAP, 4);

  Scalars up;  // at P + dP
  call_vapour(T_, P_ + dP_, {1, 1, entropy ? 1 : 0, 0, 1}, work_vector(Work::kResultRaisedP), scratch_.data(), up);
  expand(vap_, Work::kResultRaisedP, phi_v_.at_dP);
  const double Hres_dP = residual(kEnthalpy, TD_PURE_VAP, TD_MIX_VAP, ig_, y, n_);
  const double Sres_dP = entropy ? residual(kEntropy, TD_PURE_VAP, TD_MIX_VAP, ig_, y, n_) : 0.0;

  Scalars at;  // at P
  call_vapour(T_, P_, {3, 3, entropy ? 3 : 0, 0, 3}, work_vector(Work::kResult), work_vector(Work::kResultSlope), at);
  expand(vap_, Work::kResult, phi_v_.value);
  expand(vap_, Work::kResultSlope, phi_v_.dT);
  const double Hres = residual(kEnthalpy, TD_PURE_VAP, TD_MIX_VAP, ig_, y, n_);
  const double Cres = residual(kEnthalpyDT, TD_PURE_VAP, TD_MIX_VAP, ig_, y, n_);

  const std::vector<double>& w = mass_weights(y, out_.mw, n_, nullptr);
  if (flag == 1) {
    const double V0 = at.v, V1 = up.v;
    out_.vv_P = (V1 + (V1 - V0) * P_ / dP_) / T_;
    out_.vv_T = (at.dv * T_ - V0) * P_ / (T_ * T_);
    out_.vv_0 = V0 * P_ / T_ - out_.vv_P * P_ - out_.vv_T * T_;
    for (std::size_t i = 0; i < w.size(); ++i) {
      out_.hv_d[i] = ig_.q[kEnthalpyDT][i] + w[i] * Cres;
      out_.hv_e[i] = w[i] * (Hres_dP - Hres) / dP_;
      out_.hv_c[i] = ig_.q[kEnthalpy][i] + w[i] * Hres - out_.hv_d[i] * T_ - out_.hv_e[i] * P_;
    }
  } else if (flag == 2) {
    const double Sres = residual(kEntropy, TD_PURE_VAP, TD_MIX_VAP, ig_, y, n_);
    const double dSres = residual(kEntropyDT, TD_PURE_VAP, TD_MIX_VAP, ig_, y, n_);
    for (std::size_t i = 0; i < w.size(); ++i) {
      out_.sv_b[i] = (ig_.q[kEntropyDT][i] + w[i] * dSres) * T_;
      out_.sv_c[i] = w[i] * (Sres_dP - Sres) / dP_ * P_;
      out_.sv_a[i] = ig_.q[kEntropy][i] + w[i] * Sres - out_.sv_b[i] * std::log(T_) - out_.sv_c[i] * std::log(P_);
    }
  }
}

// Liquid 1 (which = 1) or liquid 2 (which = 2).
void Fit::liquid(int which) {
  const bool first = which == 1;
  const int64_t flag = first ? in_.flags.liquid1() : in_.flags.liquid2();
  const bool entropy = first && flag == 2;
  const ReducedSet& set = first ? liq1_ : liq2_;
  const int64_t x_second = first ? x_true_ : liq2_.x;
  const Fugacities& phi = first ? phi_l1_ : phi_l2_;
  const double* x = full(first ? in_.x1 : in_.x2);
  const double s = first ? in_.s1 : in_.s2;
  const bool others = (first ? in_.flags.liquid2() : in_.flags.liquid1()) != 0 || in_.flags.free_water() != 0 ||
                      in_.flags.vapour() != 0;
  write_markers(TD_PURE_LIQ, first ? 4 : 2);

  Scalars up;
  call_liquid(set, x_second, T_, P_ + dP_, {1, 0, 0, 0, 0}, work_vector(Work::kResultRaisedP), scratch_.data(), up);
  expand(set, Work::kResultRaisedP, phi.at_dP);
  const bool forward_difference = options()[2] != 0 && options()[3] == 0;
  Scalars warmer;
  if (forward_difference)
    call_liquid(set, x_second, T_ + kTemperatureStep_K, P_, {0, 1, 0, 0, 0}, scratch_.data(), scratch_.data(),
                warmer);
  Scalars at;
  call_liquid(set, x_second, T_, P_, {others ? 3 : 0, 3, entropy ? 3 : 0, 0, 3}, work_vector(Work::kResult),
              work_vector(Work::kResultSlope), at);
  expand(set, Work::kResult, phi.value);
  expand(set, Work::kResultSlope, phi.dT);

  double Mx = 0.0;
  const std::vector<double>& w = mass_weights(x, out_.mw, n_, &Mx);
  // A liquid without composition has no molar weight of its own; it gets the empty phase's.
  if (!(Mx > 0.0) || !std::isfinite(Mx)) Mx = kEmptyPhaseMolarWeight;
  const double D = Mx * s + std::max(1.0 - s, 0.0) * kEmptyPhaseMolarWeight;
  const double b = at.dv / D;
  (first ? out_.vl1_b : out_.vl2_b) = b;
  (first ? out_.vl1_a : out_.vl2_a) = at.v / D - b * T_;

  const double Hres = residual(kEnthalpy, TD_PURE_LIQ, TD_MIX_LIQ, ig_, x, n_);
  const double Cres = forward_difference
                          ? (warmer.h - at.h) / kTemperatureStep_K - ideal_gas_part(kEnthalpyDT, ig_, x, n_)
                          : residual(kEnthalpyDT, TD_PURE_LIQ, TD_MIX_LIQ, ig_, x, n_);
  std::vector<double>& ha = first ? out_.hl1_a : out_.hl2_a;
  std::vector<double>& hb = first ? out_.hl1_b : out_.hl2_b;
  for (std::size_t i = 0; i < w.size(); ++i) {
    hb[i] = ig_.q[kEnthalpyDT][i] + w[i] * Cres;
    ha[i] = ig_.q[kEnthalpy][i] - hb[i] * T_ + w[i] * Hres;
  }

  if (in_.flags.vapour() != 0) {
    if (first)
      fit_pair(phi_l1_, phi_v_, out_.k1_A, out_.k1_B, out_.k1_C);
    else
      fit_pair(phi_l2_, phi_v_, out_.k2_A, out_.k2_B, out_.k2_C);
  } else if (!first && in_.flags.liquid1() != 0) {
    for (int64_t i = 0; i < n_; ++i) {
      const auto u = static_cast<std::size_t>(i);
      if (fixed(i)) {
        out_.kd_I[u] = 1.0;
        out_.kd_J[u] = 0.0;
        continue;
      }
      const double p1 = phi_l1_.p()[i], p2 = phi_l2_.p()[i];
      const double Kd = std::max(p1 / p2, kKFloor);
      out_.kd_J[u] = (phi_l1_.p_dT()[i] - Kd * phi_l2_.p_dT()[i]) / p2;
      out_.kd_I[u] = Kd - out_.kd_J[u] * T_;
    }
  }

  if (entropy) {
    const double Sres = residual(kEntropy, TD_PURE_LIQ, TD_MIX_LIQ, ig_, x, n_);
    const double dSres = residual(kEntropyDT, TD_PURE_LIQ, TD_MIX_LIQ, ig_, x, n_);
    for (std::size_t i = 0; i < w.size(); ++i) {
      out_.sl1_b[i] = (ig_.q[kEntropyDT][i] + w[i] * dSres) * T_;
      out_.sl1_a[i] = ig_.q[kEntropy][i] + w[i] * Sres - out_.sl1_b[i] * std::log(T_);
    }
  }
}

int64_t Fit::full_position(int64_t kernel_number) const {
  for (int64_t i = 0; i < n_; ++i)
    if (components()[i] == kernel_number) return i;
  return -1;
}

int64_t Fit::position_in(const ReducedSet& set, int64_t kernel_number) {
  for (int64_t j = 0; j < set.count; ++j)
    if (HS_Int(set.components)[j] == kernel_number) return j + 1;
  return 0;
}

void Fit::free_water() {
  const int64_t flag = in_.flags.free_water();
  const bool with_vapour = in_.flags.vapour() != 0;
  const bool with_liquid1 = in_.flags.liquid1() != 0;
  const int64_t w_full = full_position(water_);
  const auto w = static_cast<std::size_t>(w_full);
  int64_t* opt = options();
  const int64_t word0 = restore_.word0(), word5 = restore_.word5();  // as the caller left them

  // Pure water as a liquid of its own, under the free-water method.
  write_markers(TD_PURE_LIQ, 4);
  opt[0] = opt[4];
  opt[5] = TK_PHASES_VLL;
  {
    const double one = 1.0;
    const int64_t count = 1;
    int64_t error = 0;
    double phi = 0.0, dphi = 0.0;
    auto pure_water = [&](double T, Codes c, Scalars& r) {
      bridge().monitors.liquid(&T, &P_, &one, &one, &count, &water_, options(), user_control(), &in_.context_number, &c.phi,
                               &c.h, &c.s, &c.g, &c.v, &phi, &r.h, &r.s, &r.g, &r.v, &dphi, &r.dh, &r.ds, &r.dg,
                               &r.dv, &error);
    };
    Scalars r;
    r.dh = marker();  // left so when the free-water method gives no temperature derivative
    pure_water(T_, {0, 3, flag == 2 ? 3 : 0, 0, 3}, r);

    // Free-water volume and enthalpy; the ideal-gas part is water's own.
    std::vector<double>& unit = fit_vectors().unit;
    unit.assign(static_cast<std::size_t>(n_), 0.0);
    unit[w] = 1.0;
    const double Hres = residual(kEnthalpy, TD_PURE_LIQ, TD_MIX_LIQ, ig_, unit.data(), n_);
    double Cres = residual(kEnthalpyDT, TD_PURE_LIQ, TD_MIX_LIQ, ig_, unit.data(), n_);
    if (flag == 2) {
      const double Sres = residual(kEntropy, TD_PURE_LIQ, TD_MIX_LIQ, ig_, unit.data(), n_);
      const double dSres = residual(kEntropyDT, TD_PURE_LIQ, TD_MIX_LIQ, ig_, unit.data(), n_);
      out_.sw_b = (ig_.q[kEntropyDT][w] + dSres) * T_;
      out_.sw_a = ig_.q[kEntropy][w] + Sres - out_.sw_b * std::log(T_);
    }
    if (r.dh == marker()) {
      // Without the derivative the records hold none either: the heat capacity over 1 K, as for
      // the liquids in the forward-difference case.
      const double ideal_cp = ideal_gas_part(kEnthalpyDT, ig_, unit.data(), n_);
      Scalars warmer;
      pure_water(T_ + kTemperatureStep_K, {0, 1, 0, 0, 0}, warmer);
      Cres = (warmer.h - r.h) / kTemperatureStep_K - ideal_cp;
    }
    opt = options();
    opt[0] = word0;
    out_.vl2_b = r.dv / kWaterMolarWeight;
    out_.vl2_a = r.v / kWaterMolarWeight - out_.vl2_b * T_;
    out_.hl2_b[0] = ig_.q[kEnthalpyDT][w] + Cres;
    out_.hl2_a[0] = ig_.q[kEnthalpy][w] + Hres - out_.hl2_b[0] * T_;
  }

  // The vapour's fugacity coefficients again, under the phase set as found.
  opt[5] = word5;
  if (with_vapour) {
    Scalars r;
    call_vapour(T_, P_, {3, 0, 0, 0, 0}, work_vector(Work::kResult), work_vector(Work::kResultSlope), r);
    expand(vap_, Work::kResult, phi_v_.value);
    expand(vap_, Work::kResultSlope, phi_v_.dT);
    call_vapour(T_, P_ + dP_, {1, 0, 0, 0, 0}, work_vector(Work::kResultRaisedP), scratch_.data(), r);
    expand(vap_, Work::kResultRaisedP, phi_v_.at_dP);
  }
  // Liquid 1's, with water as a phase of its own (kept reduced until water's entries are set).
  options()[5] = TK_PHASES_VLL;
  if (with_liquid1) {
    Scalars r;
    call_liquid(liq1_, x_true_, T_, P_, {3, 0, 0, 0, 0}, work_vector(Work::kResult), work_vector(Work::kResultSlope), r);
    if (with_vapour)
      call_liquid(liq1_, x_true_, T_, P_ + dP_, {1, 0, 0, 0, 0}, work_vector(Work::kResultRaisedP), scratch_.data(), r);
  }
  const int64_t w_liquid = position_in(liq1_, water_);
  options()[5] = word5;

  double phi_w = 0.0, dphi_w = 0.0, phi_w_dP = 0.0;
  if (with_vapour || with_liquid1) {
    const int64_t code3 = 3, code1 = 1;
    int64_t error = 0;
    const int64_t n_liquid = with_liquid1 ? liq1_.count : 0;
    const int64_t w_pos = with_liquid1 ? w_liquid : 0;
    bridge().monitors.water(&T_, &P_, HS_Real(liq1_.x), &n_liquid, HS_Int(liq1_.components), &w_pos, options(),
                            user_control(), &in_.context_number, &code3, &phi_w, &dphi_w, work_vector(Work::kResult), work_vector(Work::kResultSlope),
                            &error);
    if (with_vapour) {
      double scratch_dT = 0.0;
      const double P_up = P_ + dP_;
      bridge().monitors.water(&T_, &P_up, HS_Real(liq1_.x), &n_liquid, HS_Int(liq1_.components), &w_pos,
                              options(), user_control(), &in_.context_number, &code1, &phi_w_dP, &scratch_dT, work_vector(Work::kResultRaisedP),
                              scratch_.data(), &error);
    }
  }
  if (with_liquid1) {
    expand(liq1_, Work::kResult, phi_l1_.value);
    expand(liq1_, Work::kResultSlope, phi_l1_.dT);
    if (with_vapour) expand(liq1_, Work::kResultRaisedP, phi_l1_.at_dP);
  }

  if (with_vapour) {
    const KFit k = fixed(w_full) ? fixed_k_value(P_)
                                 : fit_k_value(T_, P_, dP_, phi_w, phi_w_dP, dphi_w, phi_v_.p()[w_full],
                                               phi_v_.p_dP()[w_full], phi_v_.p_dT()[w_full]);
    out_.k2_A[0] = k.A;
    out_.k2_B[0] = k.B;
    out_.k2_C[0] = k.C;
    if (with_liquid1) {
      const KFit kl = fixed(w_full) ? fixed_k_value(P_)
                                    : fit_k_value(T_, P_, dP_, phi_l1_.p()[w_full], phi_l1_.p_dP()[w_full],
                                                  phi_l1_.p_dT()[w_full], phi_v_.p()[w_full],
                                                  phi_v_.p_dP()[w_full], phi_v_.p_dT()[w_full]);
      out_.k1_A[w] = kl.A;
      out_.k1_B[w] = kl.B;
      out_.k1_C[w] = kl.C;
    }
  } else if (with_liquid1) {
    const double Kd = std::max(phi_l1_.p()[w_full] / phi_w, kKFloor);
    out_.kd_J[0] = (phi_l1_.p_dT()[w_full] - Kd * dphi_w) / phi_w;
    out_.kd_I[0] = Kd - out_.kd_J[0] * T_;
  }
}

void Fit::run() {
  n_ = in_.n;
  if (n_ < 1) {
    fail(status_, "SALPAR-F-No components to evaluate (count %d).", &in_.n);
    return;
  }
  T_ = in_.T_K;
  P_ = in_.P_Pa;
  // A state that is not a number would give parameters of NaN that the tolerance test lets
  // through unnoticed (it skips NaN deviations) into the data set.
  if (!std::isfinite(T_) || !std::isfinite(P_)) {
    fail(status_, "SALPAR-F-Temperature and pressure must be finite numbers.");
    return;
  }
  // No model is fitted at or below absolute zero: the logarithms and 1/T of the fit have no value
  // there, and the parameters would come out as NaN.
  if (T_ <= 0.0) {
    message(kSeverityError, "SALPAR-F-Temperature %g K is at or below absolute zero.", &T_);
    status_ = 4;
    return;
  }

  // Work blocks first (before any memory of the module's own, so a count beyond the store's room is
  // refused there); water.
  if (!reserve_work()) return;
  if (static_cast<int64_t>(out_.mw.size()) != n_) out_ = SalparResult(n_);
  scratch_.assign(static_cast<std::size_t>(n_), 0.0);
  water_ = TU_WaterIndex(components(), &n_);
  if (in_.flags.free_water() != 0 && (water_ == 0 || full_position(water_) < 0)) {
    fail(status_, "SALPAR-F-Free water requested, but water is not among the components.");
    return;
  }

  // The phase set for a second liquid or free water (restore_ puts words 0 and 5 back).
  if (in_.flags.liquid2() == 1 || in_.flags.free_water() == 1) options()[5] = TK_PHASES_VLL;

  // The pressure floor.
  if (P_ < kPressureFloorTest_Pa) {
    P_ = kPressureFloor_Pa;
    if (print_level_at_least(2)) {
      message(kSeverityInfo,
              "SALPAR-W-Input pressure < 10 Pa, local property\\n         parameters evaluated at 10 Pa.\\n");
      status_ = 2;
    }
  }

  // Molar weights; the chemistry reduction and the solids warning.
  molar_weights();
  if (!chemistry_sort()) return;

  // The pressure step of the differences; the full-list fugacity vectors of the three phases.
  dP_ = std::max(kRelativePressureStep * P_, kMinPressureStep_Pa);
  int64_t* vectors[9] = {&phi_v_.at_dP,  &phi_v_.value,  &phi_v_.dT,  &phi_l1_.at_dP, &phi_l1_.value,
                         &phi_l1_.dT,    &phi_l2_.at_dP, &phi_l2_.value, &phi_l2_.dT};
  if (!reserve_vectors(vectors, std::max(HS_NCOMP, n_), true)) return;

  // Ideal-gas properties, then the phases.
  ideal_gas();
  if (in_.flags.vapour() != 0) vapour();
  if (in_.flags.liquid1() != 0) liquid(1);
  if (in_.flags.liquid2() != 0) liquid(2);
  if (in_.flags.free_water() != 0) free_water();
  // On return the guards release the blocks and restore the option words and the ideal-gas cache.
}

}  // namespace

void salpar(const SalparInput& in, SalparResult& out, int64_t& status) {
  Fit(in, out, status).run();
}

}  // namespace lp::rigorous
