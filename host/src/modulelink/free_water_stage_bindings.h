// Packed-call binding of the rigorous Murphree relation with free water for water.
#pragma once

#include "modulelink/module_bindings.h"

namespace lpsim {

// SPYKX_MURPHREEW: y(n), x(n), E(n), yin(n), T, P -> r(n), values only; water's K-value is the
// platform's free-water one, so its row is the relation of water with free water when x holds 1
// for water.
struct FreeWaterMurphreeBinding : Binding {
  FreeWaterMurphreeBinding(const Module& m, std::size_t n, const char* why);
  VectorIn y, x, E, yin;
  RealIn T, P;
  VectorOut r;
};

// Calls a binding for its values only (call mode 0), counting the call and its time in the
// module's seconds; a failure is a PropertyError with the module's message.
void evaluate_values(Binding& b, int64_t host_record, const TerminalMessageSink* sink, PropertyCounters& counters);

}  // namespace lpsim
