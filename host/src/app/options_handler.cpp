/*
 * Answers a request by a switch on its code, which puts the setting or the current time into one
 * of two locals, and copies both to the caller's pointers at the end.
 */
#include "app/options_handler.h"

namespace lpsim {

// The settings are held by reference, so the caller's object must outlive the handler; the
// integration method alone is copied here.
CaseOptionsHandler::CaseOptionsHandler(const SolverSettings& settings)
    : settings_(settings), integration_method_(settings.integration_method()) {}

int32_t CaseOptionsHandler::Request(int32_t code, int32_t* integer_value, double* real_value, const char** text) {
  (void)text;
  ++requests_;
  int32_t i = 0;
  double r = 0.0;
  switch (code) {
    case LP_OPTION_INTEGRATOR_VARIANT: i = settings_.integrator_variant; break;
    case LP_OPTION_PROCEDURE_TEARING: i = settings_.procedure_tearing; break;
    case LP_OPTION_TIME: r = time_s_; break;
    case LP_OPTION_RELATIVE_TOLERANCE_INITIAL: r = settings_.initial_refresh_relative; break;
    case LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL: r = settings_.initial_refresh_absolute; break;
    case LP_OPTION_SOLUTION_MODE: i = settings_.solution_mode; break;
    case LP_OPTION_ABSOLUTE_TOLERANCE: r = settings_.refresh_absolute; break;
    case LP_OPTION_INTEGRATION_METHOD: i = integration_method_; break;
    case LP_OPTION_TEAR_UPDATE: i = settings_.tear_update; break;
    case LP_OPTION_RELATIVE_TOLERANCE: r = settings_.refresh_relative; break;
    // Leaves before the writes below, so the caller's variables stay as they were, though the
    // request was counted.
    default: return LP_OPTION_NOT_ANSWERED;
  }
  if (integer_value) *integer_value = i;
  if (real_value) *real_value = r;
  return LP_OPTION_ANSWERED;
}

}  // namespace lpsim
