// The one guard every export body runs inside: nothing throws across the host boundary, and the
// host's floating-point exception flags are left as the module found them.
#pragma once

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

// Runs body(). An exception is reported through the message call and sets *status to 4 (when a
// status is given); the result is then a value-initialised Result. Kept names the flag registers
// the body may change.
template <FpRegisters Kept = FpRegisters::sse_and_x87, class Body>
auto guarded(const char* where, int64_t* status, Body&& body) noexcept -> decltype(body()) {
  using Result = decltype(body());
  FpFlagsKeeper<Kept> keep_host_flags;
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

}  // namespace lp
