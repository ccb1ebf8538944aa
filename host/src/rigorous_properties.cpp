/*
 * Evaluates a stage's properties directly on the platform instead of through fitted local models.
 * The constructor lays out one packed call for the equilibrium residuals; equilibrium then only
 * fills in the state, calls the module and copies out residuals and derivatives. Enthalpies and
 * volumes take another path: phase gets them from the platform's monitors, forms the pressure and
 * composition derivatives by forward differences, and keeps the last result for each phase.
 * Because of that stored state and the shared work arrays, one instance must not be used by two
 * threads at once.
 */
#include "rigorous_properties.h"

#include <cmath>

#include "thermoplatform/platform.h"

namespace lpsim {

namespace {

constexpr int64_t kValuesAndDerivatives = 4;
constexpr int64_t kStatusOk = 1, kStatusFailed = 4;
constexpr double kCompositionStep = 1e-6;  // forward difference in a mole fraction
constexpr double kRelativePressureStep = 1e-5;
constexpr double kTemperatureStep_K = 1e-2;

}  // namespace

// The order of the calls on st_ is the procedure's argument order, so none may be moved. The
// offsets of y, x, T, P and the output are kept for equilibrium; E and s are set here once and
// stay constant.
RigorousProperties::RigorousProperties(const Module& module, int64_t host_record, std::size_t n,
                                       const TerminalMessageSink* sink, bool reuse_derivatives)
    : sink_(sink), record_(host_record), n_(n), zk_(n), phi_(n), dphi_(n), reuse_derivatives_(reuse_derivatives) {
  stage_ = module.entry(Entry::SPYKXD, "rigorous mode");
  // SPYKXD: y(n), x(n), E(n), s, T, P, phase option -> r(n); derivative columns y, x, E, s, T, P.
  st_at_.y = st_.vector(n_);
  st_at_.x = st_.vector(n_);
  const std::size_t E = st_.vector(n_);
  for (std::size_t i = 0; i < n_; ++i) st_.in(E + i) = 1.0;  // equilibrium stage
  st_.real();                                                 // s = 0
  st_at_.T = st_.real();
  st_at_.P = st_.real();
  st_.text("");  // blank: vapour-liquid K-values
  st_at_.out = st_.out_vector(n_);
  // One column for each scalar input: y takes 0 to n-1, x n to 2n-1, E 2n to 3n-1, then s, T and
  // P. With n = 3 there are 12 columns, T being 10 and P 11; equilibrium reads by these positions.
  st_.derivatives(n_, 3 * n_ + 3);
}

void RigorousProperties::equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& out) {
  for (std::size_t i = 0; i < n_; ++i) {
    st_.in(st_at_.y + i) = y[static_cast<Eigen::Index>(i)];
    st_.in(st_at_.x + i) = x[static_cast<Eigen::Index>(i)];
  }
  st_.in(st_at_.T) = T;
  st_.in(st_at_.P) = P;
  int64_t status = kStatusOk;
  st_.call(stage_, status, record_, nullptr, kValuesAndDerivatives);
  ++counters.evaluations;
  ++counters.platform_calls;
  // Checked before any output is read, so a failed call leaves the caller's rows untouched. The
  // call is already counted by then.
  if (status == kStatusFailed) throw_module_failure("SPYKXD (LM55IF_SPYKXD)", sink_);
  const auto n = static_cast<Eigen::Index>(n_);
  out.r.resize(n);
  out.dT.resize(n);
  out.dP.resize(n);
  out.dy.resize(n, n);
  out.dx.resize(n, n);
  for (std::size_t i = 0; i < n_; ++i) {
    const auto r = static_cast<Eigen::Index>(i);
    out.r[r] = st_.out(st_at_.out + i);
    for (std::size_t j = 0; j < n_; ++j) {
      out.dy(r, static_cast<Eigen::Index>(j)) = st_.deriv(i, j);
      out.dx(r, static_cast<Eigen::Index>(j)) = st_.deriv(i, n_ + j);
    }
    out.dT[r] = st_.deriv(i, 3 * n_ + 1);
    out.dP[r] = st_.deriv(i, 3 * n_ + 2);
  }
}

// Fetches the offsets of this record's data in the platform's store. phase and feed_enthalpy ask
// for them anew each time they need the monitors, and a failed status becomes a PropertyError.
RigorousProperties::Setup RigorousProperties::setup() {
  Setup o;
  int64_t status = kStatusOk;
  TK_SetupCall(&record_, &o.settings, &o.components, &o.map, &o.flags, &o.weights, &o.options, &status);
  if (status == kStatusFailed) throw PropertyError("the platform refused the property context (TK_SetupCall)");
  return o;
}

// monitor_call with dh_dT guaranteed to be filled, at the price of a second platform call for
// methods that return none. Callers that need only h and v use monitor_call directly and avoid
// that cost.
RigorousProperties::Monitor RigorousProperties::monitor(const Setup& o, bool vapour, double T_C, double P_bar,
                                                        const Vec& z) {
  Monitor m = monitor_call(o, vapour, T_C, P_bar, z);
  if (!m.has_dh_dT) {
    // This method gives no heat capacity with the liquid enthalpy: take it from a nearby point.
    const Monitor up = monitor_call(o, vapour, T_C + kTemperatureStep_K, P_bar, z);
    m.dh_dT = (up.h - m.h) / kTemperatureStep_K;
  }
  return m;
}

RigorousProperties::Monitor RigorousProperties::monitor_call(const Setup& o, bool vapour, double T_C, double P_bar,
                                                             const Vec& z) {
  // Everything in the store is read through its offset at each call: the store may move.
  const int64_t h1 = *HS_Int(o.settings + 1);
  const int64_t* map = HS_Int(o.map);
  const double sum = z.sum();
  // Written as a negated comparison so that a NaN sum is refused too, before it is used as a
  // divisor.
  if (!(sum > 0.0)) throw PropertyError("rigorous properties asked for a phase with no composition");
  // map holds, for each platform position, the component's number in the host's order counted from
  // 1. With map {2, 1}, z = {0.3, 0.7} is passed as {0.7, 0.3}. Dividing by the sum lets callers
  // pass compositions that do not add up to 1, as the perturbed ones in phase do not.
  for (std::size_t k = 0; k < n_; ++k) zk_[k] = z[static_cast<Eigen::Index>(map[k] - 1)] / sum;

  const double T_K = TK_TempToKelvin(&T_C), P_Pa = TK_PresToPascal(&P_bar);
  const int64_t n = static_cast<int64_t>(n_);
  const int64_t none = TM_CODE_NONE, with_dT = TM_CODE_VALUE_AND_DT;
  // dh starts as the missing-value mark, so it still reads as missing if the monitor leaves it
  // unset; monitor then takes the difference instead.
  double h = 0.0, s = 0.0, g = 0.0, v = 0.0, dh = HS_MISSING_VALUE, ds = 0.0, dg = 0.0, dv = 0.0;
  int64_t error = 0;
  if (vapour)
    TM_VaporThermo(&T_K, &P_Pa, zk_.data(), &n, HS_Int(o.components), HS_Int(o.options), &HS_USER_CONTROL[7], &h1, &none, &with_dT,
                   &none, &none, &with_dT, phi_.data(), &h, &s, &g, &v, dphi_.data(), &dh, &ds, &dg, &dv, &error);
  else
    TM_LiquidThermo(&T_K, &P_Pa, zk_.data(), zk_.data(), &n, HS_Int(o.components), HS_Int(o.options), &HS_USER_CONTROL[7], &h1,
                    &none, &with_dT, &none, &none, &with_dT, phi_.data(), &h, &s, &g, &v, dphi_.data(), &dh, &ds,
                    &dg, &dv, &error);
  ++counters.platform_calls;
  if (error != 0) throw PropertyError(std::string("the platform's ") + (vapour ? "vapour" : "liquid") +
                                      " monitor failed at T = " + std::to_string(T_C) + " C, P = " +
                                      std::to_string(P_bar) + " bar");
  Monitor m;
  // Enthalpy and its temperature derivative are converted to host units; volume is passed on as
  // the platform gives it.
  m.h = TK_EnthalpyToHost(&h);
  m.v = v;
  m.dv_dT = dv;
  m.has_dh_dT = dh != HS_MISSING_VALUE;
  if (m.has_dh_dT) m.dh_dT = TK_EnthalpyToHost(&dh);
  return m;
}

// Enthalpy and volume at one state come from the same platform calls, so the second request is
// answered from the store. The match is exact, with no tolerance, and sizes are compared before
// entries because Eigen requires equal sizes. The reference returned is overwritten by the next
// evaluation of the same phase.
const RigorousProperties::PhaseProps& RigorousProperties::phase(bool vapour, double T, double P, const Vec& z) {
  PhaseProps& p = vapour ? vapour_ : liquid_;
  if (p.valid && p.T == T && p.P == P && p.z.size() == z.size() && p.z == z) return p;
  const Setup o = setup();
  const Monitor base = monitor(o, vapour, T, P, z);
  const auto n = z.size();
  // With reuse allowed, the pressure and composition derivatives of an earlier state are kept
  // while values and temperature derivatives are renewed. That saves n + 1 monitor calls: for 5
  // components, 6. A change in the number of components forces new differences.
  const bool keep = reuse_derivatives_ && p.differences_current && p.h.dz.size() == n;
  p.h.value = base.h;
  p.h.dT = base.dh_dT;
  p.v.value = base.v;
  p.v.dT = base.dv_dT;
  if (!keep) {
    p.h.dz.resize(n);
    p.v.dz.resize(n);
    // The step scales with pressure but has a floor: 5 bar gives 5e-5 bar, and below 0.1 bar the
    // floor of 1e-6 bar applies, so the divisor cannot vanish at zero pressure.
    const double dP = std::max(kRelativePressureStep * P, 1e-6);
    const Monitor up = monitor_call(o, vapour, T, P + dP, z);
    p.h.dP = (up.h - base.h) / dP;
    p.v.dP = (up.v - base.v) / dP;
    Vec zs = z;
    for (Eigen::Index j = 0; j < n; ++j) {
      // One entry is raised at a time and restored afterwards. monitor_call normalises the result,
      // so these are derivatives with the other amounts held fixed: {0.5, 0.5} is evaluated at
      // 0.500001/1.000001 and 0.5/1.000001.
      zs[j] = z[j] + kCompositionStep;
      const Monitor upz = monitor_call(o, vapour, T, P, zs);
      p.h.dz[j] = (upz.h - base.h) / kCompositionStep;
      p.v.dz[j] = (upz.v - base.v) / kCompositionStep;
      zs[j] = z[j];
    }
    p.differences_current = true;
  }
  p.T = T;
  p.P = P;
  p.z = z;
  p.valid = true;
  return p;
}

// Copies the stored result, so out stays valid when the phase is next evaluated. A volume request
// at the same T, P and x then needs no platform call.
void RigorousProperties::liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) {
  out = phase(false, T, P, x).h;
}

void RigorousProperties::liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) {
  out = phase(false, T, P, x).v;
}

void RigorousProperties::vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) {
  out = phase(true, T, P, y).h;
}

void RigorousProperties::vapour_molar_volume(double T, double P, const Vec& y, Scalar& out) {
  out = phase(true, T, P, y).v;
}

// Treats the feed as liquid. Only the value is needed, so it makes a single monitor call and
// leaves the stored liquid state alone.
double RigorousProperties::feed_enthalpy(double T, double P, const Vec& z) {
  return monitor_call(setup(), false, T, P, z).h;
}

}  // namespace lpsim
