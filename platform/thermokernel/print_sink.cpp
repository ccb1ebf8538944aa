// The print sink: where every platform message and diagnostic print goes.
#include "thermokernel/print_sink.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "thermoplatform/context.h"

namespace tp {
namespace {

// Formatted text is split into lines, and each line goes to the registered host callback or,
// without one, to standard output. The callback and its user pointer share one function-local
// static, which printing reads and registering or resetting replaces. A new sink therefore takes
// effect from the next line emitted.
struct SinkState {
  TpPrintSink* sink = nullptr;
  void* user = nullptr;
};

SinkState& sink_state() {
  static SinkState s;
  return s;
}

void emit_line(std::string_view line) {
  const SinkState& s = sink_state();
  if (s.sink == nullptr) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return;
  }
  const std::string copy(line);  // NUL-terminated for the sink
  s.sink(s.user, copy.c_str(), static_cast<int64_t>(copy.size()));
}

}  // namespace

void print_text(std::string_view text) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    emit_line(text.substr(0, end));
    if (end == std::string_view::npos) break;
    // Skips the line break as well, so "a\nb\n" yields "a" and "b" and then ends on empty text.
    text.remove_prefix(end + 1);
  }
}

void print_format(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  print_text(buffer);
}

void print_sink_reset() { sink_state() = SinkState{}; }

}  // namespace tp

extern "C" void tp_set_print_sink(TpPrintSink* sink, void* user) {
  tp::sink_state().sink = sink;
  tp::sink_state().user = sink == nullptr ? nullptr : user;
}
