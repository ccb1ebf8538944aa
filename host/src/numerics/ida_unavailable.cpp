// The build without SUNDIALS: a case asking for IDA is refused when it is read (ida_available),
// and an IdaIntegrator made anyway says why it cannot run.
#include "numerics/ida_integrator.h"

#include "numerics/newton.h"

namespace lpsim {

bool ida_available() { return false; }

struct IdaIntegrator::Solver {};

IdaIntegrator::IdaIntegrator(DaeSystem&, const IntegratorSettings&, std::string label, Clock, bool) {
  throw SolveError(label + " mode: " + kIdaNotBuiltIn);
}

IdaIntegrator::~IdaIntegrator() = default;
void IdaIntegrator::start(double, const Vec&, const Vec&) {}
StepReport IdaIntegrator::advance(double, Vec&) { return {}; }
IntegratorCounts IdaIntegrator::counts() const { return {}; }

}  // namespace lpsim
