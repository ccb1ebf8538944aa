// Driving the parameter procedures as a host does: packed calls of their entry points, the
// evaluation procedures on the data sets they make, and the platform's rigorous values at the
// same state to compare with.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "params/host_call.h"
#include "procif/dataset_store.h"
#include "rigorous/rigorous_fixture.h"

namespace lp::testing::e2e {

// The platform's kelvin offset is 273.15; the module's local models take the host's degrees
// Celsius with 273.1499938964844 (273.15f). Rigorous references for the evaluation procedures are
// taken at the host temperature that names the same kelvin temperature.
inline constexpr double kOffsetDifference = 273.15 - 273.1499938964844;

// Runs body once per host state (T, P), with the fixture's T and P set to it, under a trace and
// with no data set left from the state before (numbered from 1 again).
template <class Body>
void for_each_state(double& T, double& P, std::initializer_list<std::pair<double, double>> states, Body body) {
  for (const auto& [T_state, P_state] : states) {
    T = T_state;
    P = P_state;
    SCOPED_TRACE(::testing::Message() << T << " C, " << P << " bar");
    datasets::reset_store();
    body();
  }
}

// The platform's rigorous properties of a context at a host state (T in degrees C, P in bar,
// compositions in host order), in host units.
struct RigorousState {
  std::vector<double> K;    // vapour over liquid, host order
  double HL = 0, HV = 0;    // GJ/kmol
  double rhoL = 0;          // kg/m3
  double denV = 0;          // kmol/m3
  double MWL = 0, MWV = 0;  // kg/kmol
};

class EndToEndTest : public RigorousTest {
 protected:
  static std::vector<double> normalised(std::vector<double> z) {
    double s = 0;
    for (double v : z) s += v;
    for (double& v : z) v /= s;
    return z;
  }

  // One phase from the platform's monitor: enthalpy [J/kmol], volume [m3/kmol].
  static void monitor(const Context& c, bool liquid, double T_K, double P_Pa, const std::vector<double>& kernel_z,
                      double& H, double& V) {
    const int64_t n = c.n, one = 1, none = 0, h1 = c.setup.context_number();
    std::vector<double> f(static_cast<std::size_t>(n)), df(static_cast<std::size_t>(n));
    double s = 0, g = 0, dh = 0, ds = 0, dg = 0, dv = 0;
    int64_t error = 0;
    if (liquid)
      TM_LiquidThermo(&T_K, &P_Pa, kernel_z.data(), kernel_z.data(), &n, c.setup.component_list(),
                      c.setup.option_record(), &HS_USER_CONTROL[7], &h1, &one, &one, &none, &none, &one, f.data(), &H,
                      &s, &g, &V, df.data(), &dh, &ds, &dg, &dv, &error);
    else
      TM_VaporThermo(&T_K, &P_Pa, kernel_z.data(), &n, c.setup.component_list(), c.setup.option_record(),
                     &HS_USER_CONTROL[7], &h1, &one, &one, &none, &none, &one, f.data(), &H, &s, &g, &V, df.data(),
                     &dh, &ds, &dg, &dv, &error);
    EXPECT_EQ(error, 0);
  }

  static RigorousState rigorous(Context& c, double T, double P, const std::vector<double>& x,
                                const std::vector<double>& y) {
    c.set_up();
    RigorousState r;
    const int64_t n = c.n;
    r.K.assign(static_cast<std::size_t>(n), 0.0);
    int64_t status = LP_STATUS_OK;
    TK_KValues(&T, &P, x.data(), &n, y.data(), &n, r.K.data(), &n, &status, &c.record);
    EXPECT_EQ(status, LP_STATUS_OK);
    const auto xk = c.kernel(normalised(x)), yk = c.kernel(normalised(y));
    double VL = 0, VV = 0;
    monitor(c, true, T + 273.15, P * 1e5, xk, r.HL, VL);
    monitor(c, false, T + 273.15, P * 1e5, yk, r.HV, VV);
    for (std::size_t k = 0; k < xk.size(); ++k) {
      const double M = *HS_Real(HS_OFFSETS[305] + static_cast<int64_t>(k) + 1);
      r.MWL += xk[k] * M;
      r.MWV += yk[k] * M;
    }
    r.HL = TK_EnthalpyToHost(&r.HL);
    r.HV = TK_EnthalpyToHost(&r.HV);
    r.rhoL = r.MWL / VL;
    r.denV = 1.0 / VV;
    return r;
  }

  // pFlash2_par's packed call: T, P, x, y, L, K, HL, HV, rhoL, rhoV, MWL, MWV, relaxation switch.
  static PackedCall flash2(const Context& c, double T, double P, const std::vector<double>& x,
                           const std::vector<double>& y, double L, int64_t relaxation = 0) {
    PackedCall call;
    call.record = c.record;
    call.add(T);
    call.add(P);
    call.add(x);
    call.add(y);
    call.add(L);
    call.add(std::vector<double>(x.size(), -1.0));
    for (int k = 0; k < 6; ++k) call.add(-1.0);
    call.add_integer(relaxation);
    return call;
  }
  enum Flash2Input { kT = 1, kP, kX, kY, kL, kK, kHL, kHV, kRhoL, kRhoV, kMWL, kMWV, kRelax };

  // The evaluation procedures on a data set, through their entry points (values only).
  double evaluate(LM55IF_Procedure* entry, std::initializer_list<double> reals_before,
                  const std::vector<double>* z, std::initializer_list<double> reals_after, const int64_t* phase,
                  int64_t* status_out = nullptr, int64_t rows = 1, std::vector<double>* vector_out = nullptr) {
    PackedCall call;
    for (double v : reals_before) call.add(v);
    if (z) call.add(*z);
    for (double v : reals_after) call.add(v);
    if (phase) call.add_integer(*phase);
    call.output(rows);
    call.status = 0;
    call.call(entry, LP_ICALL_NORMAL);
    if (status_out) *status_out = call.status;
    EXPECT_TRUE(call.gaps_intact());
    if (vector_out) *vector_out = call.result();
    return call.result()[0];
  }
  std::vector<double> k_values(double T, double P, double ds, int64_t n, int64_t* status = nullptr) {
    const int64_t phase = 1;
    std::vector<double> K;
    evaluate(&LM55IF_GPP0KX, {T, P, ds}, nullptr, {}, &phase, status, n, &K);
    return K;
  }
  double liquid_enthalpy(double T, const std::vector<double>& z, double ds, int64_t* status = nullptr) {
    const int64_t phase = 1;
    return evaluate(&LM55IF_GPPLEX, {T}, &z, {ds}, &phase, status);
  }
  double vapour_enthalpy(double T, double P, const std::vector<double>& z, double ds, int64_t* status = nullptr) {
    return evaluate(&LM55IF_GPPVEX, {T, P}, &z, {ds}, nullptr, status);
  }
  double liquid_density(double T, double ds, int64_t* status = nullptr) {
    const int64_t phase = 1;
    return evaluate(&LM55IF_GPPLDX, {T, ds}, nullptr, {}, &phase, status);
  }
  double vapour_density(double T, double P, double ds, int64_t* status = nullptr) {
    return evaluate(&LM55IF_GPPVMX, {T, P, ds}, nullptr, {}, nullptr, status);
  }
  double molar_weight(const std::vector<double>& z, double ds, int64_t* status = nullptr) {
    return evaluate(&LM55IF_GPP0WX, {}, &z, {ds}, nullptr, status);
  }
  double water_enthalpy(double T, double ds, int64_t* status = nullptr) {
    return evaluate(&LM55IF_GPPWEX, {T, ds}, nullptr, {}, nullptr, status);
  }
  double water_density(double T, double ds, int64_t* status = nullptr) {
    return evaluate(&LM55IF_GPPWDX, {T, ds}, nullptr, {}, nullptr, status);
  }
};

}  // namespace lp::testing::e2e
