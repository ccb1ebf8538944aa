// A flash drum of fixed volume with liquid and vapour holdup: the feed enters, the heat duty is
// added, liquid leaves in proportion to the liquid holdup, vapour through a valve to the outlet
// pressure. The unknowns of one time step are T, P, x, y and the two phase holdups; the holdups
// of the components and the energy are the states that the integrator carries.
#pragma once

#include "case_file.h"
#include "properties.h"

namespace lpsim {

// Energy of 1 bar * 1 m3 in GJ.
inline constexpr double kGJ_per_bar_m3 = 1e-4;

// What enters the drum over the step.
struct DrumInputs {
  double feed_kmol_per_s = 0.0;
  Vec feed_z;
  double feed_h_GJ_per_kmol = 0.0;  // the feed's enthalpy (liquid at its temperature)
  double duty_GJ_per_s = 0.0;
};

// The states the integrator carries: component holdups (kmol) and internal energy (GJ).
struct Holdup {
  Vec N;
  double U = 0.0;
};

// Time derivative of the holdup as the integrator forms it: d(N)/dt = (alpha * N - base.N) / dt.
// steady: no accumulation (the steady-state equations).
struct Accumulation {
  bool steady = true;
  double alpha = 1.0;
  double dt_s = 1.0;
  Holdup base;
};

class FlashDrum {
 public:
  FlashDrum(const Case& c, PropertyMethod& props);

  std::size_t n() const { return n_; }
  std::size_t size() const { return 2 * n_ + 4; }
  // Positions in the unknown vector.
  std::size_t iT() const { return 0; }
  std::size_t iP() const { return 1; }
  std::size_t ix(std::size_t i) const { return 2 + i; }
  std::size_t iy(std::size_t i) const { return 2 + n_ + i; }
  std::size_t iML() const { return 2 + 2 * n_; }
  std::size_t iMV() const { return 3 + 2 * n_; }

  // The inputs at time t; evaluates the feed enthalpy with the current properties.
  DrumInputs inputs_at(double t_s);
  // Scaled residuals R and their Jacobian J at u; also the holdup that u stands for.
  void evaluate(const Vec& u, const DrumInputs& in, const Accumulation& acc, Vec& R, Mat& J, Holdup& held);
  // The case's initial guess as a stage state, for the property method's start.
  StageState guess_stage() const;
  // The unknowns from the case's initial guess (holdups filling the volume); evaluates the
  // volumes, so the property method must have started.
  Vec initial_guess();
  StageState stage(const Vec& u) const;
  double vapour_fraction(const Vec& u) const { return u[iMV()] / (u[iML()] + u[iMV()]); }
  double liquid_flow(const Vec& u) const { return case_.liquid_outflow_per_s * u[iML()]; }
  double vapour_flow(const Vec& u) const {
    return case_.vapour_valve_kmol_per_s_bar * (u[iP()] - case_.outlet_pressure_bar);
  }
  PropertyMethod& properties() { return props_; }
  const Case& case_definition() const { return case_; }

 private:
  const Case& case_;
  PropertyMethod& props_;
  std::size_t n_;
  double flow_scale_;    // kmol/s
  double energy_scale_;  // GJ/s
  // Work storage reused by every evaluation.
  EquilibriumRows eq_;
  SummationRow sum_;
  Scalar hL_, hV_, vL_, vV_;
};

}  // namespace lpsim
