#include "modulelink/host_services.h"

#include <cstdio>

#include "case/case_file.h"

namespace lpsim {

void TerminalMessageSink::PrintLine(const char* text) { lines_.emplace_back(text ? text : ""); }

void TerminalMessageSink::EndMessage(int32_t severity) {
  const bool error = severity == -1;
  ++messages_;
  if (error) {
    ++errors_;
    last_error_.clear();
    for (const auto& l : lines_) last_error_ += (last_error_.empty() ? "" : " ") + l;
  }
  if (!quiet_ || error) {
    if (before_print) before_print();
    for (const auto& l : lines_) std::fprintf(stderr, "%s %s\n", error ? "module ERROR:" : "module:      ", l.c_str());
  }
  lines_.clear();
}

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

LpHResult NoServicesProvider::QueryInterface(const LpGuid* iid, void** out) {
  (void)iid;
  if (out) *out = nullptr;
  return static_cast<LpHResult>(0x80004002u);  // no such interface
}

}  // namespace lpsim
