/*
 * Sets up the argument lists of four property procedures and runs a binding with timing and a
 * failure check. Each constructor declares its procedure's arguments once and keeps what the call
 * object returns for them as members. evaluate_timed then makes the call through the binding and
 * books its cost in the counters.
 */
#include "column_bindings.h"

#include <chrono>

namespace lpsim {

namespace {

constexpr int64_t kValuesAndDerivatives = 4;
constexpr int64_t kStatusOk = 1, kStatusFailed = 4;
constexpr int64_t kLiquid1 = 1;

}  // namespace

// y, x, E and yin are single reals here, whereas RigorousMurphreeBinding declares vectors of
// length n for them.
LocalMurphreeBinding::LocalMurphreeBinding(const Module& m, const char* why)
    : Binding(m, Entry::SPYKX_MURPHREEL, "pyKx Murphree", why) {
  y = call.real();
  x = call.real();
  E = call.real(1.0);
  s = call.real(0.0);
  yin = call.real();
  T = call.real();
  P = call.real();
  id = call.text("");
  dataset = call.real();
  liquid = call.integer(kLiquid1);
  r = call.out_scalar();
  call.derivatives();
}

RigorousMurphreeBinding::RigorousMurphreeBinding(const Module& m, std::size_t n, const char* why)
    : Binding(m, Entry::SPYKX_MURPHREED, "SPYKX_MURPHREED", why) {
  y = call.vector(n);
  x = call.vector(n);
  E = call.vector(n);
  s = call.real(0.0);
  yin = call.vector(n);
  T = call.real();
  P = call.real();
  option = call.text("");
  r = call.out_vector(n);
  call.derivatives();
}

// The flag picks the entry and its name together; the argument list is the same for both phases.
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
                    double* state) {
  const auto t0 = std::chrono::steady_clock::now();
  int64_t status = kStatusOk;
  b.call.call(b.entry, status, host_record, state, kValuesAndDerivatives);
  // Time and count are booked before the status is looked at, so a call that reports failure is
  // included in both.
  counters.module_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ++counters.evaluations;
  if (status == kStatusFailed) throw_module_failure(b.procedure, sink);
}

}  // namespace lpsim
