// Solver option requests: to the host's options handler, or from the built-in answers when
// GPLSETAH has switched them on.
#include "hostlink/host_calls.h"
#include "hostlink/options.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "hostlink/export_guard.h"
#include "hostlink/handshake.h"
#include "hostlink/messages.h"
#include "localprops/host_abi.h"

namespace lp {

namespace {

constexpr int64_t kOptionTextLength = 10;  // the text answer field of an option request

// One row answers one option code. With these rows prerequisites_ok passes: tearing is 1, the tear
// update is 1, and integration method 1 is not 5, so the integrator variant is not asked for.
struct BuiltinAnswer {
  int64_t code;
  int64_t integer;
  double real;
  bool processor_time;  // the real answer is the processor time used so far
};

// Answers for running without a host; every other code is answered 0 with status 4.
constexpr BuiltinAnswer kBuiltinAnswers[] = {
    {LP_OPTION_INTEGRATOR_VARIANT, LP_INTEGRATOR_VARIANT_GEAR_11_1, 0.0, false},
    {LP_OPTION_PROCEDURE_TEARING, LP_TEARING_UPDATE, 0.0, false},
    {LP_OPTION_TIME, 0, 0.0, true},
    {LP_OPTION_RELATIVE_TOLERANCE_INITIAL, 0, 1e-5, false},
    {LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL, 0, 1e-5, false},
    {LP_OPTION_SOLUTION_MODE, LP_SOLUTION_MODE_NO_RELAXATION, 0.0, false},
    {LP_OPTION_ABSOLUTE_TOLERANCE, 0, 1e-5, false},
    {LP_OPTION_INTEGRATION_METHOD, LP_INTEGRATION_IMPLICIT_EULER, 0.0, false},
    {LP_OPTION_TEAR_UPDATE, LP_TEAR_UPDATE_DIRECT, 0.0, false},
    {LP_OPTION_RELATIVE_TOLERANCE, 0, 1e-5, false},
};

double processor_time_s() {
  const std::clock_t used = std::clock();
  // clock() gives -1 when no processor time is available. The 0 returned then makes
  // current_tolerances take the steady codes, as it tests for a time above 0.
  return used == static_cast<std::clock_t>(-1) ? 0.0 : static_cast<double>(used) / CLOCKS_PER_SEC;
}

void builtin_answer(int64_t code, int64_t* integer_answer, double* real_answer, int64_t* status) {
  *real_answer = 0.0;
  for (const BuiltinAnswer& a : kBuiltinAnswers) {
    if (a.code != code) continue;
    *integer_answer = a.integer;
    *real_answer = a.processor_time ? processor_time_s() : a.real;
    *status = LP_OPTION_ANSWERED;
    return;
  }
  *integer_answer = 0;
  *status = LP_STATUS_FAILED;  // the built-in table's "not answered"
}

char* copy_text(const char* text) {
  const size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(std::malloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

}  // namespace

OptionState& option_state() {
  static OptionState state;
  return state;
}

void reset_option_state() { option_state() = OptionState{}; }

void ZRV_RQST_F(const int64_t* code, int64_t* integer_answer, double* real_answer, char* text, int64_t* status,
                int64_t text_length) {
  const auto code32 = static_cast<int32_t>(*code);
  if (ZRVOptionsHandler* handler = host_link().options) {
    const HandlerAnswer answer = ask_handler(handler, code32, real_answer);
    *status = answer.result;
    *integer_answer = answer.integer;
    if (answer.text != nullptr && text != nullptr && text_length > 0) {
      std::strncpy(text, answer.text, static_cast<size_t>(text_length));
    }
    return;
  }
  *status = LP_OPTION_NOT_ANSWERED;
  *integer_answer = 0;
  *real_answer = 0.0;
  LmPrint(LP_SEVERITY_OPTION_REFUSED, "ZRV Solver options not available, ZRV_RQST_F %d refused\n", &code32);
}

int32_t ZRV_Rqst(const int32_t* code, int32_t* integer_answer, double* real_answer, char** text) {
  if (ZRVOptionsHandler* handler = host_link().options) {
    const char* answer = nullptr;
    const int32_t result = host::request(handler, *code, integer_answer, real_answer, &answer);
    if (text != nullptr && result >= 3) *text = answer != nullptr ? copy_text(answer) : nullptr;
    return result;
  }
  *integer_answer = 0;
  *real_answer = 0.0;
  LmPrint(LP_SEVERITY_OPTION_REFUSED, "ZRV Solver options not available, ZRV_Rqst %d refused\n", code);
  return LP_OPTION_NOT_ANSWERED;
}

void option_request(const int64_t* code, int64_t* integer_answer, double* real_answer, char* text, int64_t* status) {
  if (option_state().builtin_answers != 0) {
    // The text field stays untouched on this path, and a handler that is present is not asked.
    builtin_answer(*code, integer_answer, real_answer, status);
    return;
  }
  ZRV_RQST_F(code, integer_answer, real_answer, text, status, kOptionTextLength);
}

// A null handler_ sends requests through option_request, which reads the switch again and picks
// the table or the refusal. An object that holds a handler keeps it, so a later GPLSETAH does not
// reach that object.
OptionRequests::OptionRequests()
    : handler_(option_state().builtin_answers != 0 ? nullptr : host_link().options) {}

// The module's own requests read only the numeric answers, so the text is copied nowhere (a
// null text field).
OptionRequests::Numbers OptionRequests::without_handler(int64_t code) {
  Numbers answer{0, 0.0};
  // The status is dropped here, so an unknown code or a refusal reads as a plain 0.
  int64_t status = 0;
  option_request(&code, &answer.integer, &answer.real, nullptr, &status);
  return answer;
}

}  // namespace lp

extern "C" void GPLSETAH(const int64_t* use_builtin_answers) {
  lp::guarded("GPLSETAH", nullptr, [&] {
    if (use_builtin_answers == nullptr) {
      lp::message(lp::kSeverityError, "GPLSETAH-F-Switch argument missing, built-in answers left unchanged");
      return;
    }
    // Non-zero turns the table on and 0 turns it off, until the next GPLSETAH or
    // reset_option_state.
    lp::option_state().builtin_answers = *use_builtin_answers;
  });
}
