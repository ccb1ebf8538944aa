// The properties a distillation column asks for beyond those of a drum: per tray the Murphree
// stage relation with its derivatives (by y, x, the entering vapour yin, the K-value correction s,
// T and P), the enthalpies and liquid volume of the tray's phases, the single-phase liquid of the
// reflux drum and vapour of the condenser, and the phase-fraction product residual. Each has a
// local form (the module's data sets) and a rigorous one (the platform at every call); the
// provider of the run decides which.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "modulelink/column_bindings.h"
#include "properties/properties.h"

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

// The product relation a b = 1 of SPPHASEF with its history-based Jacobian, one instance (and
// state vector) per stage.
class PhaseFractionResidual {
 public:
  PhaseFractionResidual(const Module& m, int64_t host_record, const TerminalMessageSink* sink,
                        PropertyCounters& counters);
  // r = 1 - a b and its derivatives; the history moves with every call.
  void evaluate(double a, double b, double& r, double& dr_da, double& dr_db);
  const std::vector<double>& state() const { return state_; }
  // Calls at the corner where both a and b are below SPPHASEF's threshold of 1e-13, where its
  // slopes come from the history.
  long corner_calls() const { return corner_calls_; }

 private:
  PhaseFractionBinding binding_;
  int64_t host_record_;
  const TerminalMessageSink* sink_;
  PropertyCounters& counters_;
  std::vector<double> state_;
  long corner_calls_ = 0;
};

// Instances for the run's provider (local or rigorous); a PropertyError for any other.
std::unique_ptr<TrayProperties> tray_properties(PropertyProvider& p, const std::string& label);
std::unique_ptr<SinglePhaseProperties> single_phase_properties(PropertyProvider& p, bool vapour,
                                                               const std::string& label);
std::unique_ptr<PhaseFractionResidual> phase_fraction_residual(PropertyProvider& p);

}  // namespace lpsim
