#include "rigorous/salpar.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>

#include "hostlink/messages.h"
#include "localprops/host_abi.h"
#include "rigorous/platform_bridge.h"
#include "rigorous/salpar_fit.h"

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

namespace salpar_fit {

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
  int64_t status = LP_STATUS_OK;
  TK_ChemistrySort(&n_, components(), in_.flags.word.data(), full(in_.x1), full(in_.x2), full(in_.y), options(),
                   HS_Real(liq1_.x), &liq1_.count, HS_Int(liq1_.components), HS_Int(liq1_.map), HS_Real(liq2_.x),
                   &liq2_.count, HS_Int(liq2_.components), HS_Int(liq2_.map), HS_Real(vap_.x), &vap_.count,
                   HS_Int(vap_.components), HS_Int(vap_.map), HS_Real(x_true_), &differs_, HS_Int(fixed_k_),
                   HS_Int(solids_), &nsolids_, &status);
  if (status == LP_STATUS_FAILED) {
    status_ = LP_STATUS_FAILED;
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
      status_ = LP_STATUS_WARNING;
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
    status_ = LP_STATUS_FAILED;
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
  if (in_.flags.liquid2() == 1 || in_.flags.free_water() == 1) options()[kPhaseSetWord] = TK_PHASES_VLL;

  // The pressure floor.
  if (P_ < kPressureFloorTest_Pa) {
    P_ = kPressureFloor_Pa;
    if (print_level_at_least(2)) {
      message(kSeverityInfo,
              "SALPAR-W-Input pressure < 10 Pa, local property\\n         parameters evaluated at 10 Pa.\\n");
      status_ = LP_STATUS_WARNING;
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

}  // namespace salpar_fit

void salpar(const SalparInput& in, SalparResult& out, int64_t& status) {
  salpar_fit::Fit(in, out, status).run();
}

}  // namespace lp::rigorous
