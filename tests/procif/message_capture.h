// A message sink for tests: installed once through the handshake, it keeps every message the
// module prints (its lines and severity) until cleared.
#pragma once

#include <string>
#include <vector>

#include "localprops/host_abi.h"

namespace lp::testing {

struct CapturedMessage {
  std::vector<std::string> lines;
  int32_t severity = 0;
  std::string text() const {
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : "\n") + line;
    return joined;
  }
};

class MessageCapture final : public MessageSink {
 public:
  void PrintLine(const char* text) override { pending_.push_back(text); }
  void EndMessage(int32_t severity) override {
    messages.push_back({std::move(pending_), severity});
    pending_.clear();
  }
  void clear() {
    messages.clear();
    pending_.clear();
  }

  std::vector<CapturedMessage> messages;

 private:
  std::vector<std::string> pending_;
};

// The program's one capture sink, handed to the module on first use (it lives as long as the
// program, so the module never holds a dangling sink).
inline MessageCapture& captured_messages() {
  static MessageCapture sink;
  static const bool installed = [] {
    DLLInitializationData record{};
    record.version = 1;
    record.printSink = &sink;
    return WXInitialize(&record) == 1;
  }();
  (void)installed;
  return sink;
}

}  // namespace lp::testing
