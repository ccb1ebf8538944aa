/*
 * Argument layouts for the column's further entry points, and a timed call for them. The two
 * Murphree constructors only choose an entry, its printed name and the Murphree flag, and the
 * shared stage bindings do the layout. The others add their arguments here, in the procedure's
 * order, and keep the handles through which inputs and results are reached.
 */
#include "modulelink/column_bindings.h"

namespace lpsim {

LocalMurphreeBinding::LocalMurphreeBinding(const Module& m, const char* why)
    : LocalStageBinding(m, Entry::SPYKX_MURPHREEL, "pyKx Murphree", true, why) {}

RigorousMurphreeBinding::RigorousMurphreeBinding(const Module& m, std::size_t n, const char* why)
    : RigorousStageBinding(m, Entry::SPYKX_MURPHREED, Entry::SPYKX_MURPHREE, "SPYKX_MURPHREED", "SPYKX_MURPHREE",
                           true, n, why) {}

SinglePhaseParBinding::SinglePhaseParBinding(const Module& m, bool vapour, std::size_t n, const char* why)
    : Binding(m, vapour ? Entry::GPLVPR : Entry::GPLLPR, vapour ? "pVapor_par" : "pLiquid_par", why) {
  T = call.real();
  P = call.real();
  z = call.vector(n);
  dataset = call.out_scalar();
}

PhaseFractionBinding::PhaseFractionBinding(const Module& m, const char* why)
    : Binding(m, Entry::SPPHASEF, "SPPHASEF", why) {
  a = call.real();
  b = call.real();
  r = call.out_scalar();
  call.derivatives();
}

void evaluate_timed(Binding& b, int64_t host_record, const TerminalMessageSink* sink, PropertyCounters& counters,
                    double* state, bool derivatives) {
  // The time goes to the module's counter also when the call fails.
  const Timed timed(counters.module_s);
  // A failure leaves this call as an exception, and timed's destructor still runs on the way out.
  call_in_mode(b, derivatives, host_record, sink, counters, state);
}

}  // namespace lpsim
