// The variable-order, variable-step integrator: SUNDIALS IDA (BDF of orders 1 to 5 with local
// error control) on the system's residuals F(t, y, y'), with the sparse Jacobian dF/dy + c dF/dy'
// factorised by KLU. IDA steps as its error test allows; the run's output times are where it
// interpolates. Consistent algebraic values and y' come from IDACalcIC at the start and after
// each event, which is a stop time with a re-initialisation across it.
//
// Fitted properties: IDA integrates each output interval with the models as they stand and stops
// at its end, where they are refitted (the system evaluated there first). When the refit asks for
// the equations again (models moved beyond tolerance, or their error beyond its limit), the
// interval is integrated again from its start with the fresh models; either way the models have
// changed at the interval's end, and IDA is re-initialised there (IDACalcIC making the algebraic
// unknowns and y' consistent with the new equations).
#pragma once

#include <memory>
#include <string>

#include "numerics/integrator.h"

namespace lpsim {

class IdaIntegrator final : public Integrator {
 public:
  // refits: whether the system's properties are fitted (after_solve is asked after each step).
  IdaIntegrator(DaeSystem& s, const IntegratorSettings& settings, std::string label, Clock clock, bool refits);
  ~IdaIntegrator() override;
  IdaIntegrator(const IdaIntegrator&) = delete;
  IdaIntegrator& operator=(const IdaIntegrator&) = delete;

  void start(double t, const Vec& y, const Vec& holdups) override;
  StepReport advance(double t_out, Vec& y) override;
  IntegratorCounts counts() const override;

  struct Solver;  // the SUNDIALS objects and the callbacks' state

 private:
  std::unique_ptr<Solver> solver_;
};

// Whether this build has IDA; without it, constructing an IdaIntegrator is an error that says so,
// and a case asking for it is refused when read, both with this text.
bool ida_available();
inline constexpr const char* kIdaNotBuiltIn =
    "this lpsim was built without SUNDIALS IDA (install libsundials-dev and libsuitesparse-dev, e.g. by tools/setup, "
    "and build again)";

}  // namespace lpsim
