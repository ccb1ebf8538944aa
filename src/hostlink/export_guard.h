// The one guard every export body runs inside: nothing throws across the host boundary, and the
// host's floating-point exception flags are left as the module found them.
#pragma once

#include <atomic>
#include <cfenv>
#include <cstdint>
#include <exception>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "hostlink/messages.h"
#include "localprops/host_abi.h"

namespace lp {

// The floating-point registers whose exception flags a guard keeps. Every body may change the SSE
// flags. Only x87 instructions change the x87 flags, and on x86-64 the compilers emit them for
// long double alone: a body that runs only the module's own double arithmetic and the C library's
// exp and log (the evaluation procedures) leaves them alone, and its guard need not read them (a
// read of each register on entry and on exit costs more than the arithmetic of a short
// evaluation). Bodies that call the rigorous platform keep both.
enum class FpRegisters { sse_and_x87, sse_only };

#if defined(__x86_64__) || defined(__i386__)

// Restores the floating-point exception flags on scope exit. The flags live in two registers,
// the SSE control/status register and the x87 status word. The SSE register is read once on entry
// and written back as it was on exit: no code of the module changes its control bits, so only the
// flags can differ, and a write costs less than the read that would tell whether they did (a read
// waits for every floating-point operation before it). The x87 status word, when kept, is read on
// entry and on exit and written back only when its flags changed (writing it means reading and
// loading the whole x87 environment).
template <FpRegisters Kept = FpRegisters::sse_and_x87>
class FpFlagsKeeper {
 public:
  FpFlagsKeeper() noexcept : sse_(_mm_getcsr()), x87_(keeps_x87 ? x87_status() : 0) {}
  ~FpFlagsKeeper() {
    _mm_setcsr(sse_);
    if (keeps_x87 && ((x87_status() ^ x87_) & kFlagBits)) restore_x87_flags(x87_);
  }
  FpFlagsKeeper(const FpFlagsKeeper&) = delete;
  FpFlagsKeeper& operator=(const FpFlagsKeeper&) = delete;

 private:
  static constexpr bool keeps_x87 = Kept == FpRegisters::sse_and_x87;
  // The six exception flags occupy the low bits of both registers.
  static constexpr unsigned kFlagBits = 0x3F;

  static unsigned x87_status() noexcept {
    unsigned short word;
    __asm__ volatile("fnstsw %0" : "=am"(word));
    return word;
  }
  // The x87 flags can only be set through the whole environment (28 bytes, status word third).
  static void restore_x87_flags(unsigned saved) noexcept {
    unsigned short environment[14];
    __asm__ volatile("fnstenv %0" : "=m"(environment));
    environment[2] = static_cast<unsigned short>((environment[2] & ~kFlagBits) | (saved & kFlagBits));
    __asm__ volatile("fldenv %0" : : "m"(environment));
  }

  unsigned sse_;
  unsigned x87_;
};

#else

// Restores the floating-point exception flags on scope exit; the flags are written back only
// when they changed.
template <FpRegisters = FpRegisters::sse_and_x87>
class FpFlagsKeeper {
 public:
  FpFlagsKeeper() noexcept : raised_(std::fetestexcept(FE_ALL_EXCEPT)) {
    std::fegetexceptflag(&flags_, FE_ALL_EXCEPT);
  }
  ~FpFlagsKeeper() {
    if (std::fetestexcept(FE_ALL_EXCEPT) != raised_) std::fesetexceptflag(&flags_, FE_ALL_EXCEPT);
  }
  FpFlagsKeeper(const FpFlagsKeeper&) = delete;
  FpFlagsKeeper& operator=(const FpFlagsKeeper&) = delete;

 private:
  int raised_;
  std::fexcept_t flags_;
};

#endif

// The body of guarded(): the exception barrier.
template <class Result, class Body>
Result run_guarded(const char* where, int64_t* status, Body& body) noexcept {
  try {
    return body();
  } catch (const std::exception& e) {
    report_exception(where, e.what());
  } catch (...) {
    report_exception(where, "unknown exception");
  }
  if (status) *status = LP_STATUS_FAILED;
  if constexpr (!std::is_void_v<Result>) return Result{};
}

// Whether an export may run while another call of the module is in progress. The module's state
// (the data-set store, the handshake, the formatter, the parameter work storage, the caches of
// the stage procedures, the platform's shared store) has no locks, so a call made from a callback
// of a running call (the options handler, the message sink) or from another thread is refused.
// Only the exports that touch no module state allow it: the unit conversions and the look-up of
// the stored handshake record.
enum class Overlap { refused, allowed };

// Held by the call in progress. One flag for the whole module: taking it is one atomic exchange.
inline constinit std::atomic<bool> g_call_in_progress{false};

class CallInProgress {
 public:
  CallInProgress() noexcept : held_(!g_call_in_progress.exchange(true, std::memory_order_acquire)) {}
  ~CallInProgress() {
    if (held_) g_call_in_progress.store(false, std::memory_order_release);
  }
  CallInProgress(const CallInProgress&) = delete;
  CallInProgress& operator=(const CallInProgress&) = delete;
  // False when another call holds the flag: this one must not run.
  bool held() const { return held_; }

 private:
  bool held_;
};

// "<where>-F-Another call of the module is in progress ...", at severity -1. The line goes
// straight to the host's sink (or standard output), past the formatter, whose buffers belong to
// the call in progress.
void report_overlap(const char* where) noexcept;

// Runs body(). An exception is reported through the message call and sets *status to 4 (when a
// status is given); the result is then a value-initialised Result. Kept names the flag registers
// the body may change. A call made while another is in progress is refused in the same way
// (report_overlap), unless the export allows it.
template <FpRegisters Kept = FpRegisters::sse_and_x87, Overlap overlap = Overlap::refused, class Body>
auto guarded(const char* where, int64_t* status, Body&& body) noexcept -> decltype(body()) {
  using Result = decltype(body());
  FpFlagsKeeper<Kept> keep_host_flags;
  if constexpr (overlap == Overlap::refused) {
    const CallInProgress call;
    if (!call.held()) {
      report_overlap(where);
      if (status) *status = LP_STATUS_FAILED;
      if constexpr (!std::is_void_v<Result>) return Result{};
      else return;
    }
    return run_guarded<Result>(where, status, body);
  } else {
    return run_guarded<Result>(where, status, body);
  }
}

}  // namespace lp
