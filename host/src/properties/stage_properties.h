// What a holdup stage with a vapour and a liquid needs from a property method, with derivatives:
// the values a property returns and the interface of one stage's properties. Each instance owns
// what its stage's properties need between calls (local models: a data set, the procedure's state
// vector and the packed-call bindings).
#pragma once

#include <stdexcept>
#include <string>

#include <Eigen/Dense>

#include "properties/tally.h"

namespace lpsim {

using Vec = Eigen::VectorXd;
using Mat = Eigen::MatrixXd;

class PropertyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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
  // Set by a provider whose row i depends on y_i and x_i alone (dy and dx diagonal), so that
  // the Jacobian holds only those entries.
  bool diagonal = false;
};

// A summation row with its derivatives by T, P, x and y.
struct SummationRow {
  double value = 0.0;
  double dT = 0.0;
  double dP = 0.0;
  Vec dx, dy;
};

// The state of a stage that its properties are fitted at (host units: degrees C, bar).
struct StageState {
  double T_C = 0.0;
  double P_bar = 0.0;
  Vec x, y;
  double liquid_fraction = 0.0;  // moles of liquid over all moles held
  // A stage with a second liquid: its composition and moles over all moles held (free water:
  // the free water's fraction; x2 is then not read).
  Vec x2;
  double liquid2_fraction = 0.0;
};

// The properties of one stage with a vapour and a liquid.
class StageProperties {
 public:
  virtual ~StageProperties() = default;

  // Before the first equation evaluation (local models: the precall and first call).
  virtual void start(const StageState& s) = 0;
  // After a converged solve: true when the properties moved beyond tolerance and the equations
  // must be solved again with the refreshed ones.
  virtual bool refresh(const StageState& s) = 0;
  // Before a time step's solve, at the state predicted for its end: fitted models are refitted
  // there, so that the solve uses models fitted near its solution (the check after the solve,
  // refresh, compares the fit at the solution with them). True when the models in use had moved
  // there as far as the check refuses: the refit saved a re-solve.
  virtual bool prefit(const StageState& s) {
    (void)s;
    return false;
  }
  // How strictly the check after a solve holds property p's local-model error: to the limit
  // divided by strictness; 0 when the unit's equations never read p (a column tray's vapour
  // density: its vapour holds nothing), whose error is then neither measured nor a reason to
  // solve again.
  virtual void check(ModelProperty p, double strictness) {
    (void)p;
    (void)strictness;
  }
  // Before each Newton solve.
  virtual void begin_solve() {}
  // The data-set number the stage's local models are in, as the evaluation procedures are given
  // it; 0 for properties without one.
  virtual double dataset() const { return 0.0; }

  virtual void equilibrium(double T, double P, const Vec& x, const Vec& y, EquilibriumRows& out) = 0;
  // Second summation row; by default sum(y) - 1.
  virtual void vapour_summation(double T, double P, const Vec& x, const Vec& y, SummationRow& out);
  virtual void liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) = 0;      // GJ/kmol
  virtual void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) = 0;      // GJ/kmol
  virtual void liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) = 0;  // m3/kmol
  virtual void vapour_molar_volume(double T, double P, const Vec& y, Scalar& out) = 0;  // m3/kmol
};

}  // namespace lpsim
