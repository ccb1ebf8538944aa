// The one guard every export body runs inside: nothing throws across the host boundary, and the
// host's floating-point exception flags are left as the module found them.
#pragma once

#include <cfenv>
#include <cstdint>
#include <exception>
#include <type_traits>

#include "hostlink/messages.h"

namespace lp {

// Restores the floating-point exception flags on scope exit.
class FpFlagsKeeper {
 public:
  FpFlagsKeeper() noexcept : raised_(std::fetestexcept(FE_ALL_EXCEPT)) {
    std::fegetexceptflag(&flags_, FE_ALL_EXCEPT);
  }
  // Writing the flags back is far dearer than reading them, so it is done only when they changed.
  ~FpFlagsKeeper() {
    if (std::fetestexcept(FE_ALL_EXCEPT) != raised_) std::fesetexceptflag(&flags_, FE_ALL_EXCEPT);
  }
  FpFlagsKeeper(const FpFlagsKeeper&) = delete;
  FpFlagsKeeper& operator=(const FpFlagsKeeper&) = delete;

 private:
  int raised_;
  std::fexcept_t flags_;
};

// Runs body(). An exception is reported through the message call and sets *status to 4 (when a
// status is given); the result is then a value-initialised Result.
template <class Body>
auto guarded(const char* where, int64_t* status, Body&& body) noexcept -> decltype(body()) {
  using Result = decltype(body());
  FpFlagsKeeper keep_host_flags;
  try {
    return body();
  } catch (const std::exception& e) {
    report_exception(where, e.what());
  } catch (...) {
    report_exception(where, "unknown exception");
  }
  if (status) *status = 4;
  if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace lp
