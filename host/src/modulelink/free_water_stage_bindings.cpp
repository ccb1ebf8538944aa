/*
 * Lays out the free-water Murphree call as four component vectors, T, P and n residuals, and runs
 * bindings for values alone under the module's timer.
 */
#include "modulelink/free_water_stage_bindings.h"

namespace lpsim {

FreeWaterMurphreeBinding::FreeWaterMurphreeBinding(const Module& m, std::size_t n, const char* why)
    : Binding(m, Entry::SPYKX_MURPHREEW, "SPYKX_MURPHREEW", why) {
  y = call.vector(n);
  x = call.vector(n);
  E = call.vector(n);
  yin = call.vector(n);
  T = call.real();
  P = call.real();
  r = call.out_vector(n);
}

void evaluate_values(Binding& b, int64_t host_record, const TerminalMessageSink* sink, PropertyCounters& counters) {
  const Timed timed(counters.module_s);
  int64_t status = LP_STATUS_OK;
  b.call.call(b.entry, status, host_record, nullptr, LP_MODE_VALUES);
  // Counted before the status is looked at, so a failed call is included.
  ++counters.evaluations;
  if (status == LP_STATUS_FAILED) throw_module_failure(b.procedure, sink);
}

}  // namespace lpsim
