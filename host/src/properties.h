// What the flash-drum equations need from a property method, with derivatives. Implemented by
// the module's local models, by the rigorous platform, and by simple models in the tests.
#pragma once

#include <Eigen/Dense>

namespace lpsim {

using Vec = Eigen::VectorXd;
using Mat = Eigen::MatrixXd;

// A scalar property with its derivatives (dz: by the composition entries).
struct Scalar {
  double value = 0.0;
  double dT = 0.0;
  double dP = 0.0;
  Vec dz;
};

// Residuals r_i of the vapour-liquid equilibrium relation of one stage, with derivatives.
struct EquilibriumRows {
  Vec r;
  Mat dy, dx;  // dr_i / dy_j, dr_i / dx_j
  Vec dT, dP;
};

// A summation row with its derivatives by T, P, x and y.
struct SummationRow {
  double value = 0.0;
  double dT = 0.0;
  double dP = 0.0;
  Vec dx, dy;
};

// The drum state the property methods are refreshed at (host units: degrees C, bar).
struct StageState {
  double T_C = 0.0;
  double P_bar = 0.0;
  Vec x, y;
  double liquid_fraction = 0.0;  // moles of liquid over all moles held
};

// Counters shown in the summary.
struct PropertyCounters {
  long evaluations = 0;        // calls of property procedures during the equations
  long platform_calls = 0;     // rigorous platform evaluations
  long refreshes = 0;          // data-set numbers returned negative
  long parameter_calls = 0;    // parameter-procedure calls
};

class PropertyMethod {
 public:
  virtual ~PropertyMethod() = default;
  virtual const char* name() const = 0;

  // Before the first equation evaluation (local models: the precall).
  virtual void start(const StageState& s) = 0;
  // After a converged step: true when the properties moved beyond tolerance and the step must
  // be solved again with the refreshed ones.
  virtual bool refresh(const StageState& s) = 0;
  // Before each Newton solve.
  virtual void begin_solve() {}

  virtual void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& out) = 0;
  // Second summation row; by default sum(y) - 1.
  virtual void vapour_summation(double T, double P, const Vec& x, const Vec& y, SummationRow& out);
  virtual void liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) = 0;   // GJ/kmol
  // The feed's enthalpy as a liquid (no derivatives needed).
  virtual double feed_enthalpy(double T, double P, const Vec& z);
  virtual void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) = 0;   // GJ/kmol
  virtual void liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) = 0;  // m3/kmol
  virtual void vapour_molar_volume(double T, double P, const Vec& y, Scalar& out) = 0;  // m3/kmol

  PropertyCounters counters;
};

}  // namespace lpsim
