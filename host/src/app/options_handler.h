// The host's answers to the module's solver option requests, from the case's solver settings and
// the current simulation time.
#pragma once

#include <cstdint>

#include "case/case_file.h"
#include "localprops/host_abi.h"

namespace lpsim {

// Answers option codes 18, 30, 31, 33 to 38 and 42 from the case's solver settings and the
// current simulation time; -1 for any other code.
class CaseOptionsHandler final : public ZRVOptionsHandler {
 public:
  explicit CaseOptionsHandler(const SolverSettings& settings);
  int32_t Request(int32_t code, int32_t* integer_value, double* real_value, const char** text) override;

  void set_time(double t_s) { time_s_ = t_s; }
  double time() const { return time_s_; }
  long requests() const { return requests_; }

 private:
  const SolverSettings& settings_;
  int32_t integration_method_;  // of the settings, named by a text: read once, asked on every evaluation
  double time_s_ = 0.0;
  long requests_ = 0;
};

}  // namespace lpsim
