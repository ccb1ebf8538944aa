// Solver option requests, the local-property prerequisite check and the tolerance test.
#pragma once

#include <cmath>
#include <cstdint>

#include "hostlink/host_calls.h"
#include "localprops/host_abi.h"

namespace lp {

// The option codes the module asks for and the answers it tells apart are the LP_OPTION_... and
// answer constants of host_abi.h, which hosts answer by.

// Module-wide option state.
struct OptionState {
  int64_t builtin_answers = 0;  // non-zero: answer from the built-in table, never ask the host
};
OptionState& option_state();
void reset_option_state();

// Procedure-side request to the host's options handler (code read as 32-bit). Without a handler
// the request is refused: status -1, answers 0 and a message.
void ZRV_RQST_F(const int64_t* code, int64_t* integer_answer, double* real_answer, char* text, int64_t* status,
                int64_t text_length);

// The same request for callers holding plain 32-bit integers and a text pointer. For a result
// of 3 or more, *text (when text is given) receives a malloc'ed copy of the handler's text, or
// null; the caller frees it. Returns the handler's result, -1 without a handler.
int32_t ZRV_Rqst(const int32_t* code, int32_t* integer_answer, double* real_answer, char** text);

// Procedure-side option request; text is a field of 10 characters.
void option_request(const int64_t* code, int64_t* integer_answer, double* real_answer, char* text, int64_t* status);

// One request to a handler as ZRV_RQST_F makes it: the integer answer through a local 32-bit
// integer set to 0 first, the text through a local pointer set to null, the real answer where the
// caller's points.
struct HandlerAnswer {
  int32_t result;
  int32_t integer;
  const char* text;
};
inline HandlerAnswer ask_handler(ZRVOptionsHandler* handler, int32_t code, double* real_answer) {
  HandlerAnswer answer{0, 0, nullptr};
  answer.result = host::request(handler, code, &answer.integer, real_answer, &answer.text);
  return answer;
}

// The module's own requests, which read only the numeric answers: where they go (the built-in
// answers, the host's handler, or the refusal when there is none) is read once, when the object is
// made, so that a caller making several requests in one call (the prerequisite check) pays for
// each only the handler's call. The answers are those of option_request with a null text field.
class OptionRequests {
 public:
  OptionRequests();
  int64_t integer(int64_t code) const {
    if (!handler_) return without_handler(code).integer;
    double real = 0.0;
    return ask_handler(handler_, static_cast<int32_t>(code), &real).integer;
  }
  double real(int64_t code) const {
    if (!handler_) return without_handler(code).real;
    double real = 0.0;
    ask_handler(handler_, static_cast<int32_t>(code), &real);
    return real;
  }

 private:
  struct Numbers {
    int64_t integer;
    double real;
  };
  // The built-in answers, or the refusal without a handler: through option_request.
  static Numbers without_handler(int64_t code);

  ZRVOptionsHandler* handler_;  // null while the built-in answers are on or there is no handler
};

// Convenience forms for module code (answers only), one request each.
inline int64_t option_integer(int64_t code) { return OptionRequests().integer(code); }
inline double option_real(int64_t code) { return OptionRequests().real(code); }

// True when local properties may be used; otherwise prints why not and returns false.
bool prerequisites_ok();

// The tolerances of the tolerance test as the host gives them now: code 31 for the time, then
// codes 42 and 36 while it is above 0, else 33 and 34.
struct Tolerances {
  double relative;
  double absolute;
};
Tolerances current_tolerances();

// Running maximum of |fresh - stored| / (|stored|*rel + abs, at least 1e-10); NaN leaves it.
// This form asks the host for the tolerances on every call.
void tolerance_test(const double* stored, const double* fresh, double* running_max);
// The same test against tolerances already read, for a caller testing many parameters at once
// (inline: it runs for every parameter of every refit).
inline void tolerance_test(const Tolerances& tolerances, double stored, double fresh, double* running_max) {
  constexpr double kMinScale = 1e-10;  // keeps a zero stored value with zero tolerances finite
  double scale = std::fabs(stored) * tolerances.relative + tolerances.absolute;
  if (scale < kMinScale) scale = kMinScale;
  const double change = std::fabs(fresh - stored);
  // A deviation change/scale above the running maximum M needs change > M·scale; a change short of
  // it by more than the rounding of that product cannot raise M, and needs no division. (For M
  // above kMinScale the product is a normal number, so its rounding is relative.)
  constexpr double kShortOfOne = 1.0 - 0x1p-40;
  if (*running_max > kMinScale && change < *running_max * scale * kShortOfOne) return;
  const double deviation = change / scale;
  // As fmax: a deviation that is not a number leaves the maximum, which (were it not a number
  // itself) the deviation replaces.
  if (deviation > *running_max || std::isnan(*running_max)) *running_max = deviation;
}

}  // namespace lp
