/*
 * Sets up the equations of a dynamic flash drum: scaled residuals and their analytic Jacobian. For
 * n components there are 2n + 4 rows: n component balances, the energy balance, n equilibrium
 * rows, two summations and the volume. inputs_at supplies the feed and duty for a time,
 * initial_guess a starting vector, and evaluate the system at a given vector. Property results
 * land in member buffers that evaluate and initial_guess both overwrite, so one drum must not be
 * evaluated from two threads at once.
 */
#include "flash_drum.h"

#include <algorithm>

namespace lpsim {

// This row asks only that y sums to 1, so its derivatives with respect to T, P and x are zero.
void PropertyMethod::vapour_summation(double T, double P, const Vec& x, const Vec& y, SummationRow& out) {
  (void)T, (void)P;
  out.value = y.sum() - 1.0;
  out.dT = out.dP = 0.0;
  out.dx = Vec::Zero(x.size());
  out.dy = Vec::Ones(y.size());
}

// Treats the feed as a liquid and drops the derivatives, since the feed's state does not depend on
// the drum's unknowns.
double PropertyMethod::feed_enthalpy(double T, double P, const Vec& z) {
  Scalar h;
  liquid_enthalpy(T, P, z, h);
  return h.value;
}

// The scales bring the balance residuals to order one: a feed of 3600 kmol/h gives a flow scale of
// 1 kmol/s and an energy scale of 0.01 GJ/s. Both divide residuals, so the feed flow must not be
// zero.
FlashDrum::FlashDrum(const Case& c, PropertyMethod& props)
    : case_(c), props_(props), n_(c.n()), flow_scale_(c.feed_kmol_per_h / 3600.0) {
  // Vaporisation enthalpies of light hydrocarbons are about 0.01 to 0.03 GJ/kmol.
  energy_scale_ = flow_scale_ * 0.01;
}

DrumInputs FlashDrum::inputs_at(double t_s) {
  DrumInputs in;
  in.feed_kmol_per_s = case_.feed_kmol_per_h / 3600.0;
  const auto& z = case_.feed_composition(t_s);
  in.feed_z = Eigen::Map<const Vec>(z.data(), static_cast<Eigen::Index>(z.size()));
  // Computed anew on each call because the composition may have stepped since the last one.
  in.feed_h_GJ_per_kmol = props_.feed_enthalpy(case_.feed_T_C, case_.feed_P_bar, in.feed_z);
  // 1 kW is 1e-6 GJ/s, so 500 kW becomes 5e-4 GJ/s.
  in.duty_GJ_per_s = case_.duty_at_kW(t_s) * 1e-6;
  return in;
}

StageState FlashDrum::stage(const Vec& u) const {
  StageState s;
  s.T_C = u[iT()];
  s.P_bar = u[iP()];
  s.x = u.segment(ix(0), n_);
  s.y = u.segment(iy(0), n_);
  s.liquid_fraction = 1.0 - vapour_fraction(u);
  return s;
}

// The same kind of state as stage() gives, but taken straight from the case, so it needs no
// unknown vector and no property call.
StageState FlashDrum::guess_stage() const {
  StageState s;
  s.T_C = case_.guess_T_C;
  s.P_bar = case_.guess_P_bar;
  s.x = Eigen::Map<const Vec>(case_.guess_x.data(), static_cast<Eigen::Index>(n_));
  s.y = Eigen::Map<const Vec>(case_.guess_y.data(), static_cast<Eigen::Index>(n_));
  s.liquid_fraction = 1.0 - case_.guess_vapour_fraction;
  return s;
}

Vec FlashDrum::initial_guess() {
  Vec u(size());
  u[iT()] = case_.guess_T_C;
  u[iP()] = case_.guess_P_bar;
  for (std::size_t i = 0; i < n_; ++i) {
    u[ix(i)] = case_.guess_x[i];
    u[iy(i)] = case_.guess_y[i];
  }
  const Vec x = u.segment(ix(0), n_), y = u.segment(iy(0), n_);
  props_.liquid_molar_volume(u[iT()], u[iP()], x, vL_);
  props_.vapour_molar_volume(u[iT()], u[iP()], y, vV_);
  const double beta = case_.guess_vapour_fraction;
  // Total moles are the drum volume over the mean molar volume, so the guess already fills the
  // drum. With 10 m3, beta = 0.05 and molar volumes of 0.1 and 2 m3/kmol, the mean is 0.195 and
  // the total about 51.3 kmol.
  const double total = case_.volume_m3 / ((1.0 - beta) * vL_.value + beta * vV_.value);
  u[iML()] = (1.0 - beta) * total;
  u[iMV()] = beta * total;
  return u;
}

void FlashDrum::evaluate(const Vec& u, const DrumInputs& in, const Accumulation& acc, Vec& R, Mat& J,
                         Holdup& held) {
  const std::size_t n = n_, m = size();
  // Clears as well as sizes both; the code below writes only the nonzero entries of J.
  R.setZero(m);
  J.setZero(m, m);
  const double T = u[iT()], P = u[iP()], ML = u[iML()], MV = u[iMV()];
  const Vec x = u.segment(ix(0), n), y = u.segment(iy(0), n);
  const double kL = case_.liquid_outflow_per_s, kV = case_.vapour_valve_kmol_per_s_bar;
  const double L = kL * ML, V = kV * (P - case_.outlet_pressure_bar);
  const double Vd = case_.volume_m3;
  // Derivative of an accumulation term with respect to the holdup. It is zero in steady state, so
  // the same Jacobian lines serve both cases and dt_s is not used there.
  const double a = acc.steady ? 0.0 : acc.alpha / acc.dt_s;

  props_.liquid_enthalpy(T, P, x, hL_);
  props_.vapour_enthalpy(T, P, y, hV_);
  props_.liquid_molar_volume(T, P, x, vL_);
  props_.vapour_molar_volume(T, P, y, vV_);
  props_.equilibrium(T, P, x, y, eq_);
  props_.vapour_summation(T, P, x, y, sum_);

  held.N = ML * x + MV * y;
  // Internal energy is enthalpy minus pressure times volume, taken over the whole drum.
  held.U = ML * hL_.value + MV * hV_.value - kGJ_per_bar_m3 * P * Vd;

  // Component balances: accumulation = feed - liquid - vapour.
  for (std::size_t i = 0; i < n; ++i) {
    // With alpha = 1 and the previous holdup as base, this is the implicit Euler difference.
    const double accum = acc.steady ? 0.0 : (acc.alpha * held.N[i] - acc.base.N[i]) / acc.dt_s;
    R[i] = (accum - in.feed_kmol_per_s * in.feed_z[i] + L * x[i] + V * y[i]) / flow_scale_;
    J(i, ix(i)) = (a * ML + L) / flow_scale_;
    J(i, iy(i)) = (a * MV + V) / flow_scale_;
    J(i, iML()) = (a + kL) * x[i] / flow_scale_;
    // MV acts through accumulation alone, because the vapour outflow is set by pressure; that is
    // why kV appears in the P column and kL in the ML column.
    J(i, iMV()) = a * y[i] / flow_scale_;
    J(i, iP()) = kV * y[i] / flow_scale_;
  }

  // Energy balance: accumulation of U = feed + duty - liquid - vapour enthalpy flows.
  const std::size_t e = n;
  const double accumU = acc.steady ? 0.0 : (acc.alpha * held.U - acc.base.U) / acc.dt_s;
  R[e] = (accumU - in.feed_kmol_per_s * in.feed_h_GJ_per_kmol - in.duty_GJ_per_s + L * hL_.value + V * hV_.value) /
         energy_scale_;
  J(e, iT()) = (a * (ML * hL_.dT + MV * hV_.dT) + L * hL_.dT + V * hV_.dT) / energy_scale_;
  // The kV term comes from the outflow's own dependence on P, and the term with Vd from the
  // pressure part of U.
  J(e, iP()) = (a * (ML * hL_.dP + MV * hV_.dP - kGJ_per_bar_m3 * Vd) + L * hL_.dP + kV * hV_.value + V * hV_.dP) /
               energy_scale_;
  for (std::size_t j = 0; j < n; ++j) {
    J(e, ix(j)) = (a * ML + L) * hL_.dz[j] / energy_scale_;
    J(e, iy(j)) = (a * MV + V) * hV_.dz[j] / energy_scale_;
  }
  J(e, iML()) = (a + kL) * hL_.value / energy_scale_;
  J(e, iMV()) = a * hV_.value / energy_scale_;

  // Phase equilibrium, one row per component.
  for (std::size_t i = 0; i < n; ++i) {
    // Rows n + 1 to 2n, after the component balances and the energy row.
    const std::size_t r = n + 1 + i;
    R[r] = eq_.r[i];
    J(r, iT()) = eq_.dT[i];
    J(r, iP()) = eq_.dP[i];
    for (std::size_t j = 0; j < n; ++j) {
      J(r, ix(j)) = eq_.dx(i, j);
      J(r, iy(j)) = eq_.dy(i, j);
    }
  }

  // Summations: the liquid's mole fractions, then the property method's vapour row.
  const std::size_t sx = 2 * n + 1, sy = 2 * n + 2;
  R[sx] = x.sum() - 1.0;
  for (std::size_t j = 0; j < n; ++j) J(sx, ix(j)) = 1.0;
  // The whole row is copied, since a property method's summation may depend on T, P and x as well
  // as y.
  R[sy] = sum_.value;
  J(sy, iT()) = sum_.dT;
  J(sy, iP()) = sum_.dP;
  for (std::size_t j = 0; j < n; ++j) {
    J(sy, ix(j)) = sum_.dx[j];
    J(sy, iy(j)) = sum_.dy[j];
  }

  // The two phases fill the drum.
  const std::size_t v = 2 * n + 3;
  // Dividing by the drum volume makes this a relative error: 0.01 means the phases take up 1 % too
  // much.
  R[v] = (ML * vL_.value + MV * vV_.value - Vd) / Vd;
  J(v, iT()) = (ML * vL_.dT + MV * vV_.dT) / Vd;
  J(v, iP()) = (ML * vL_.dP + MV * vV_.dP) / Vd;
  for (std::size_t j = 0; j < n; ++j) {
    J(v, ix(j)) = ML * vL_.dz[j] / Vd;
    J(v, iy(j)) = MV * vV_.dz[j] / Vd;
  }
  J(v, iML()) = vL_.value / Vd;
  J(v, iMV()) = vV_.value / Vd;
}

}  // namespace lpsim
