#include "modulelink/host_services.h"

#include <cctype>

#include <cstdio>


namespace lpsim {

std::string joined_message(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    // A long line the module wrapped goes on with the blank or punctuation it was cut at; a line
    // of its own starts with a letter and is set off by one blank.
    const bool continues = !line.empty() && !std::isalnum(static_cast<unsigned char>(line.front())) && line.front() != '"';
    if (!text.empty() && !continues && text.back() != ' ') text += ' ';
    text += line;
  }
  return text;
}

void TerminalMessageSink::PrintLine(const char* text) { lines_.emplace_back(text ? text : ""); }

void TerminalMessageSink::EndMessage(int32_t severity) {
  const bool error = severity == -1;
  ++messages_;
  if (error) {
    ++errors_;
    last_error_.clear();
    last_error_ = joined_message(lines_);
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
