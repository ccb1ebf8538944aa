#include "app/options_handler.h"

namespace lpsim {

CaseOptionsHandler::CaseOptionsHandler(const SolverSettings& settings)
    : settings_(settings), integration_method_(settings.integration_method()) {}

int32_t CaseOptionsHandler::Request(int32_t code, int32_t* integer_value, double* real_value, const char** text) {
  (void)text;
  ++requests_;
  int32_t i = 0;
  double r = 0.0;
  switch (code) {
    case 18: i = settings_.integrator_variant; break;
    case 30: i = settings_.procedure_tearing; break;
    case 31: r = time_s_; break;
    case 33: r = settings_.initial_refresh_relative; break;
    case 34: r = settings_.initial_refresh_absolute; break;
    case 35: i = settings_.solution_mode; break;
    case 36: r = settings_.refresh_absolute; break;
    case 37: i = integration_method_; break;
    case 38: i = settings_.tear_update; break;
    case 42: r = settings_.refresh_relative; break;
    default: return -1;
  }
  if (integer_value) *integer_value = i;
  if (real_value) *real_value = r;
  return 0;
}

}  // namespace lpsim
