// Test doubles of the host's objects and a fixture that starts every test from a freshly loaded
// module. Other suites may include "hostlink/host_doubles.h" to watch the module's messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hostlink/handshake.h"
#include "localprops/host_abi.h"

namespace lp::testing {

// Records every line and every end of message.
struct RecordingSink : MessageSink {
  std::vector<std::string> lines;
  std::vector<int32_t> ends;
  void PrintLine(const char* text) override { lines.emplace_back(text); }
  void EndMessage(int32_t severity) override { ends.push_back(severity); }
  std::string joined() const {
    std::string all;
    for (const std::string& l : lines) all += l;
    return all;
  }
};

struct OptionAnswer {
  int32_t status = 0;
  int32_t integer = 0;
  double real = 0.0;
  const char* text = nullptr;
};

// Answers the codes in its table and returns -1 for every other code; remembers what was asked.
struct TableOptionsHandler : ZRVOptionsHandler {
  std::map<int32_t, OptionAnswer> answers;
  std::vector<int32_t> asked;
  int32_t Request(int32_t code, int32_t* integer_value, double* real_value, const char** text) override {
    asked.push_back(code);
    const auto found = answers.find(code);
    if (found == answers.end()) return -1;
    *integer_value = found->second.integer;
    *real_value = found->second.real;
    if (found->second.text != nullptr) *text = found->second.text;
    return found->second.status;
  }
};

// Every test starts and ends with no handshake, an empty line buffer and the switch off.
class HostlinkTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_hostlink(); }
  void TearDown() override { reset_hostlink(); }

  // A version-3 handshake with the given objects.
  static void attach(MessageSink* sink, ZRVOptionsHandler* handler, ServiceProvider* provider = nullptr,
                     int32_t version = 3) {
    const DLLInitializationData record{version, sink, handler, provider};
    ASSERT_EQ(WXInitialize(&record), 1);
  }
};

}  // namespace lp::testing
