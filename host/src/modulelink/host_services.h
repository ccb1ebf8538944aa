// The host objects handed to the module at the handshake: where its messages go and who answers
// its solver option requests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "localprops/host_abi.h"

namespace lpsim {

// Prints the module's messages to the terminal, errors (severity -1) marked, and keeps the last
// error so a failure can be explained.
class TerminalMessageSink final : public MessageSink {
 public:
  void PrintLine(const char* text) override;
  void EndMessage(int32_t severity) override;

  int errors() const { return errors_; }
  int messages() const { return messages_; }
  const std::string& last_error() const { return last_error_; }
  void set_quiet(bool quiet) { quiet_ = quiet; }
  // Called before a message is printed (clears a progress line).
  std::function<void()> before_print;

 private:
  std::vector<std::string> lines_;
  std::string last_error_;
  int errors_ = 0;
  int messages_ = 0;
  bool quiet_ = false;
};

// A service provider that offers no interfaces (the host has none to give).
class NoServicesProvider final : public ServiceProvider {
 public:
  LpHResult QueryInterface(const LpGuid* iid, void** out) override;
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
};

}  // namespace lpsim
