// Packed-call bindings of the module's entry points that the column calls besides those of the
// flash drum: the Murphree stage relation with local and with rigorous K-values, the single-phase
// parameter procedures and the phase-fraction product residual.
#pragma once

#include <chrono>

#include "modulelink/module_bindings.h"

namespace lpsim {

// pyKx Murphree form (SPYKX_MURPHREEL): y, x, E, s, yin, T, P, component id, data set, liquid
// index -> residual of one component.
struct LocalMurphreeBinding : LocalStageBinding {
  LocalMurphreeBinding(const Module& m, const char* why);
};

// SPYKX_MURPHREED: y(n), x(n), E(n), s, yin(n), T, P, phase option -> r(n), K-values from the
// platform with their derivatives; SPYKX_MURPHREE (the same arguments) for the values alone.
struct RigorousMurphreeBinding : RigorousStageBinding {
  RigorousMurphreeBinding(const Module& m, std::size_t n, const char* why);
};

// pLiquid_par (GPLLPR) and pVapor_par (GPLVPR): T, P, z(n) -> data-set number.
struct SinglePhaseParBinding : Binding {
  SinglePhaseParBinding(const Module& m, bool vapour, std::size_t n, const char* why);
  RealIn T, P;
  VectorIn z;
  RealOut dataset;
};

// SPPHASEF: a, b -> 1 - a b; its history lives in the procedure state vector.
struct PhaseFractionBinding : Binding {
  PhaseFractionBinding(const Module& m, const char* why);
  RealIn a, b;
  RealOut r;
};

// The words of SPPHASEF's state vector: the time of the last call, a and b at the last two
// derivative evaluations, the initialised marker and the fallback counter.
inline constexpr std::size_t kPhaseFractionStateWords = 7;

// Calls a binding with the host's state vector, in call mode 4 (or without derivatives, as
// call_in_mode), adding the wall time to counters.module_s.
void evaluate_timed(Binding& b, int64_t host_record, const TerminalMessageSink* sink, PropertyCounters& counters,
                    double* state = nullptr, bool derivatives = true);

}  // namespace lpsim
