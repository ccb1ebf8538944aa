/*
 * Keeps one process-wide tally of counted calls and their wall time. Nested CountedCall objects
 * just raise and lower the depth, so an inner call adds neither a count nor seconds of its own.
 */
#include "thermokernel/call_count.h"

#include "thermoplatform/context.h"

namespace tp {

namespace {

struct Tally {
  int64_t calls = 0;
  double seconds = 0.0;
  int depth = 0;  // counted calls in progress
};

Tally& tally() {
  static Tally t;
  return t;
}

}  // namespace

CountedCall::CountedCall() : outermost_(tally().depth++ == 0) {
  if (outermost_) start_ = std::chrono::steady_clock::now();
}

CountedCall::~CountedCall() {
  Tally& t = tally();
  --t.depth;
  if (!outermost_) return;
  ++t.calls;
  t.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// Depth is left alone, so calls in progress still unwind to 0.
void call_count_reset() {
  Tally& t = tally();
  t.calls = 0;
  t.seconds = 0.0;
}

}  // namespace tp

extern "C" int64_t tp_platform_call_count(double* seconds) {
  const tp::Tally& t = tp::tally();
  if (seconds != nullptr) *seconds = t.seconds;
  return t.calls;
}
