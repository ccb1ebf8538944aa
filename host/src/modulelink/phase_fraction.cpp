/*
 * Evaluates the phase-fraction residual by setting both inputs in the binding, calling the module
 * with this object's own history array and reading the result back. The provider decides at each
 * call whether slopes are wanted.
 */
#include "modulelink/phase_fraction.h"

namespace lpsim {

namespace {

constexpr double kCorner = 1e-13;  // SPPHASEF's threshold below which both count as vanished

}  // namespace

ModulePhaseFraction::ModulePhaseFraction(const Module& m, int64_t host_record, const TerminalMessageSink* sink,
                                         const PropertyProvider& provider)
    : binding_(m, "the column's phase-fraction residual"), host_record_(host_record), sink_(sink),
      provider_(provider), state_(kPhaseFractionStateWords, 0.0) {}

void ModulePhaseFraction::evaluate(double a, double b, double& r, double& dr_da, double& dr_db) {
  PackedCall& c = binding_.call;
  c.set(binding_.a, a);
  c.set(binding_.b, b);
  const bool derivatives = provider_.needs_all();
  evaluate_timed(binding_, host_record_, sink_, provider_.tally().counters, state_.data(), derivatives);
  // Both must be tiny: a = 1e-14 with b = 1 is not counted. Residual-only calls count too.
  if (a < kCorner && b < kCorner) ++corner_calls_;
  r = c.get(binding_.r);
  // The call does not clear the derivative array, so slopes from an earlier call could still be
  // there.
  dr_da = derivatives ? c.d(binding_.r, binding_.a) : 0.0;
  dr_db = derivatives ? c.d(binding_.r, binding_.b) : 0.0;
}

}  // namespace lpsim
