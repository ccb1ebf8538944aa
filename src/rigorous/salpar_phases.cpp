#include "rigorous/salpar_fit.h"

namespace lp::rigorous::salpar_fit {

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
  const bool forward_difference = options()[kLiquidEnthalpyRouteWord] != 0 && options()[kEnthalpySlopeGivenWord] == 0;
  Scalars warmer;
  if (forward_difference)
    call_liquid(set, x_second, T_ + kTemperatureStep_K, P_, {0, 1, 0, 0, 0}, scratch_.data(), scratch_.data(), warmer);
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


// Free water: pure water as a liquid of its own (its volume, enthalpy and entropy), then the
// fugacity coefficients of water in the vapour, in liquid 1 and as free water, and from them
// free water's K-value over the vapour, liquid 1's K-value of water, or water's distribution
// between liquid 1 and free water.
void Fit::free_water() {
  const int64_t w_full = full_position(water_);
  pure_water(static_cast<std::size_t>(w_full));
  const WaterFugacities f = water_fugacities();
  water_k_values(w_full, f);
}

// Pure water under the free-water method (option word 0 := the free-water method, the phase set
// vapour-liquid-liquid), the ideal-gas part water's own. The method word goes back to the caller's
// value at the end; the phase set stays vapour-liquid-liquid.
void Fit::pure_water(std::size_t w) {
  const int64_t flag = in_.flags.free_water();
  int64_t* opt = options();
  write_markers(TD_PURE_LIQ, 4);
  opt[kMethodWord] = opt[kFreeWaterMethodWord];
  opt[kPhaseSetWord] = TK_PHASES_VLL;
  const double one = 1.0;
  const int64_t count = 1;
  int64_t error = 0;
  double phi = 0.0, dphi = 0.0;
  auto monitor = [&](double T, Codes c, Scalars& r) {
    bridge().monitors.liquid(&T, &P_, &one, &one, &count, &water_, options(), user_control(), &in_.context_number,
                             &c.phi, &c.h, &c.s, &c.g, &c.v, &phi, &r.h, &r.s, &r.g, &r.v, &dphi, &r.dh, &r.ds, &r.dg,
                             &r.dv, &error);
  };
  Scalars r;
  r.dh = marker();  // left so when the free-water method gives no temperature derivative
  monitor(T_, {0, 3, flag == 2 ? 3 : 0, 0, 3}, r);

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
    monitor(T_ + kTemperatureStep_K, {0, 1, 0, 0, 0}, warmer);
    Cres = (warmer.h - r.h) / kTemperatureStep_K - ideal_cp;
  }
  options()[kMethodWord] = restore_.word0();
  out_.vl2_b = r.dv / kWaterMolarWeight;
  out_.vl2_a = r.v / kWaterMolarWeight - out_.vl2_b * T_;
  out_.hl2_b[0] = ig_.q[kEnthalpyDT][w] + Cres;
  out_.hl2_a[0] = ig_.q[kEnthalpy][w] + Hres - out_.hl2_b[0] * T_;
}

// The vapour's fugacity coefficients again under the phase set as the caller left it; liquid 1's
// with water as a phase of its own (vapour-liquid-liquid, kept reduced until water's entries are
// set); water's own from the water monitor; then liquid 1's expanded to the full list. The phase
// set is the caller's again at the end.
WaterFugacities Fit::water_fugacities() {
  const bool with_vapour = in_.flags.vapour() != 0;
  const bool with_liquid1 = in_.flags.liquid1() != 0;
  const int64_t phase_set = restore_.word5();
  options()[kPhaseSetWord] = phase_set;
  if (with_vapour) {
    Scalars r;
    call_vapour(T_, P_, {3, 0, 0, 0, 0}, work_vector(Work::kResult), work_vector(Work::kResultSlope), r);
    expand(vap_, Work::kResult, phi_v_.value);
    expand(vap_, Work::kResultSlope, phi_v_.dT);
    call_vapour(T_, P_ + dP_, {1, 0, 0, 0, 0}, work_vector(Work::kResultRaisedP), scratch_.data(), r);
    expand(vap_, Work::kResultRaisedP, phi_v_.at_dP);
  }
  options()[kPhaseSetWord] = TK_PHASES_VLL;
  if (with_liquid1) {
    Scalars r;
    call_liquid(liq1_, x_true_, T_, P_, {3, 0, 0, 0, 0}, work_vector(Work::kResult), work_vector(Work::kResultSlope),
                r);
    if (with_vapour)
      call_liquid(liq1_, x_true_, T_, P_ + dP_, {1, 0, 0, 0, 0}, work_vector(Work::kResultRaisedP), scratch_.data(),
                  r);
  }
  const int64_t w_liquid = position_in(liq1_, water_);
  options()[kPhaseSetWord] = phase_set;

  WaterFugacities f;
  if (with_vapour || with_liquid1) {
    const int64_t code3 = 3, code1 = 1;
    int64_t error = 0;
    const int64_t n_liquid = with_liquid1 ? liq1_.count : 0;
    const int64_t w_pos = with_liquid1 ? w_liquid : 0;
    bridge().monitors.water(&T_, &P_, HS_Real(liq1_.x), &n_liquid, HS_Int(liq1_.components), &w_pos, options(),
                            user_control(), &in_.context_number, &code3, &f.phi, &f.dphi_dT,
                            work_vector(Work::kResult), work_vector(Work::kResultSlope), &error);
    if (with_vapour) {
      double scratch_dT = 0.0;
      const double P_up = P_ + dP_;
      bridge().monitors.water(&T_, &P_up, HS_Real(liq1_.x), &n_liquid, HS_Int(liq1_.components), &w_pos,
                              options(), user_control(), &in_.context_number, &code1, &f.phi_dP, &scratch_dT,
                              work_vector(Work::kResultRaisedP), scratch_.data(), &error);
    }
  }
  if (with_liquid1) {
    expand(liq1_, Work::kResult, phi_l1_.value);
    expand(liq1_, Work::kResultSlope, phi_l1_.dT);
    if (with_vapour) expand(liq1_, Work::kResultRaisedP, phi_l1_.at_dP);
  }
  return f;
}

// Free water's K-value over the vapour (and liquid 1's K-value of water), or, without a vapour,
// water's distribution coefficient between liquid 1 and free water.
void Fit::water_k_values(int64_t w_full, const WaterFugacities& f) {
  const bool with_vapour = in_.flags.vapour() != 0;
  const bool with_liquid1 = in_.flags.liquid1() != 0;
  const auto w = static_cast<std::size_t>(w_full);
  if (with_vapour) {
    const KFit k = fixed(w_full) ? fixed_k_value(P_)
                                 : fit_k_value(T_, P_, dP_, f.phi, f.phi_dP, f.dphi_dT, phi_v_.p()[w_full],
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
    const double Kd = std::max(phi_l1_.p()[w_full] / f.phi, kKFloor);
    out_.kd_J[0] = (phi_l1_.p_dT()[w_full] - Kd * f.dphi_dT) / f.phi;
    out_.kd_I[0] = Kd - out_.kd_J[0] * T_;
  }
}

}  // namespace lp::rigorous::salpar_fit
