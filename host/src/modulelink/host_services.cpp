/*
 * Collects the module's messages line by line until EndMessage closes them, then prints them and
 * keeps the text of an error for later exceptions.
 */
#include "modulelink/host_services.h"

#include <cstdio>


namespace lpsim {

void TerminalMessageSink::PrintLine(const char* text) { lines_.emplace_back(text ? text : ""); }

void TerminalMessageSink::EndMessage(int32_t severity) {
  const bool error = severity == -1;
  ++messages_;
  // Only severity -1 replaces last_error_, so later notices leave the reason for a failure
  // readable; lines "a" and "b" become "a b".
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

LpHResult NoServicesProvider::QueryInterface(const LpGuid* iid, void** out) {
  (void)iid;
  if (out) *out = nullptr;
  return static_cast<LpHResult>(0x80004002u);  // no such interface
}

}  // namespace lpsim
