// The properties a distillation column asks for beyond those of a drum: per tray the Murphree
// stage relation with its derivatives (by y, x, the entering vapour yin, the K-value correction s,
// T and P), the enthalpies and liquid volume of the tray's phases, the single-phase liquid of the
// reflux drum and vapour of the condenser, and the phase-fraction product residual. Each has a
// local form (the module's data sets) and a rigorous one (the platform at every call); the
// provider of the run decides which.
#pragma once

#include <vector>

#include "properties/stage_properties.h"

namespace lpsim {

// Residuals r_i of y_i = (1 - E) yin_i + E (1 + s) K_i x_i with their derivatives.
struct MurphreeRows {
  Vec r, dT, dP, ds;
  Mat dy, dx, dyin;
};

// One tray (or the reboiler, with E = 1): the two-phase properties of the provider's stage,
// timed, and the Murphree relation.
class TrayProperties {
 public:
  virtual ~TrayProperties() = default;
  virtual void start(const StageState& s) = 0;
  virtual bool refresh(const StageState& s) = 0;
  // At the state predicted for a step's end, before its solve (see StageProperties::prefit).
  virtual bool prefit(const StageState& s) {
    (void)s;
    return false;
  }
  virtual void begin_solve() = 0;
  virtual void murphree(double T, double P, const Vec& x, const Vec& y, const Vec& yin, double E, double s,
                        MurphreeRows& out) = 0;
  virtual void liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) = 0;
  virtual void vapour_enthalpy(double T, double P, const Vec& y, Scalar& out) = 0;
  virtual void liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) = 0;
};

// One phase known to be alone: enthalpy with derivatives (local: pLiquid_par or pVapor_par).
class SinglePhaseProperties {
 public:
  virtual ~SinglePhaseProperties() = default;
  virtual void start(double T, double P, const Vec& z) = 0;
  // After a converged solve: true when the solve must be repeated with the refitted models.
  virtual bool refresh(double T, double P, const Vec& z) = 0;
  virtual void enthalpy(double T, double P, const Vec& z, Scalar& out) = 0;
};

// The product relation a b = 1 of one tray's phase fractions (a complementarity of its vapour and
// its liquid), one instance per tray.
class PhaseFractionRelation {
 public:
  virtual ~PhaseFractionRelation() = default;
  // r = 1 - a b and its derivatives.
  virtual void evaluate(double a, double b, double& r, double& dr_da, double& dr_db) = 0;
  // What the relation keeps from call to call (a history its slopes come from), and how many
  // calls met the corner where a and b both vanish; nothing and 0 for a relation without history.
  virtual std::vector<double> history() const { return {}; }
  virtual long corner_calls() const { return 0; }
};

}  // namespace lpsim
