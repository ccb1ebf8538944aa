// The module as a host uses it: liblocalprops.so loaded with dlopen and initialised by the example
// host's session, on a property context of the platform. Local-model values come from a
// pFlash2_par data set through the evaluation procedures; rigorous values at the same state from
// the platform; both in host units (degrees C, bar, GJ/kmol, kmol/m3).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "case/case_file.h"
#include "properties/local/local_properties.h"
#include "properties/properties.h"
#include "platform_calls.h"
#include "properties/rigorous/rigorous_properties.h"
#include "app/session.h"

namespace validation {

// The properties the local models stand in for, at one state and phase compositions.
struct PhaseProperties {
  std::vector<double> K;     // vapour over liquid, host order
  double HL = 0.0, HV = 0.0;  // GJ/kmol
  double rhoL = 0.0, rhoV = 0.0;  // kmol/m3
};

class ModuleCase {
 public:
  ModuleCase(const std::vector<std::string>& ids, const std::string& method, const std::string& module_path);
  ~ModuleCase();

  int64_t call_record() const { return session_->call_record(); }

  // pFlash2_par's first call on a liquid with the pressure left unspecified (the bubble-pressure
  // marker): the bubble pressure and the vapour it writes into the host's P and y.
  BubblePoint bubble_point(double T_C, const std::vector<double>& x);

  // A pFlash2_par data set fitted at this state (precall and first call); replaces the last one.
  void fit(double T_C, double P_bar, const std::vector<double>& x, const std::vector<double>& y, double L);
  // The fitted local models and the platform at a state, for the fit's compositions.
  PhaseProperties local(double T_C, double P_bar);
  PhaseProperties rigorous(double T_C, double P_bar);

 private:
  // Enthalpies and densities of both phases at the fit's compositions.
  void phase_values(lpsim::StageProperties& stage, double T_C, double P_bar, PhaseProperties& p);

  lpsim::Case case_;
  std::unique_ptr<lpsim::Session> session_;
  std::unique_ptr<lpsim::LocalProvider> local_provider_;
  std::unique_ptr<lpsim::StageProperties> local_;
  std::unique_ptr<lpsim::RigorousProvider> rigorous_provider_;
  std::unique_ptr<lpsim::StageProperties> rigorous_;
  lpsim::Vec x_, y_;
};

}  // namespace validation
