// A fixture for the rigorous bridge and the parameter procedures: a freshly loaded module and
// platform, a host that records messages and answers the solver options, the platform's prints
// kept as lines, and helpers to open a property context.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostlink/host_doubles.h"
#include "procif/allocation_faults.h"
#include "procif/dataset_store.h"
#include "rigorous/platform_bridge.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace lp::testing {

// A property context opened on the platform and set up for a call.
struct Context {
  int64_t record = 0;
  int64_t n = 0;
  rigorous::PlatformCall setup;

  Context(const std::vector<std::string>& ids, const char* method, const char* free_water = nullptr,
          const std::vector<int64_t>& flags = {}) {
    std::vector<const char*> names;
    for (const std::string& s : ids) names.push_back(s.c_str());
    TpContextSpec definition{names.data(), static_cast<int64_t>(names.size()), method, free_water,
                             flags.empty() ? nullptr : flags.data()};
    char text[256] = "";
    EXPECT_EQ(tp_context_open(&definition, &record, text, sizeof text), TP_OK) << text;
    n = static_cast<int64_t>(ids.size());
    set_up();
  }
  void set_up() {
    int64_t status = LP_STATUS_OK;
    EXPECT_TRUE(rigorous::setup_call(&record, setup, &status));
  }
  // The call's component list (kernel numbers).
  std::vector<int64_t> list() const { return std::vector<int64_t>(setup.component_list(), setup.component_list() + n); }
  // Host-order amounts to kernel order.
  std::vector<double> kernel(const std::vector<double>& host) const {
    std::vector<double> k(host.size());
    for (int64_t j = 0; j < n; ++j) k[static_cast<std::size_t>(j)] = host[static_cast<std::size_t>(setup.component_map()[j] - 1)];
    return k;
  }
  // Writes a kernel-order composition into work vector `word`.
  void put(rigorous::Work word, const std::vector<double>& kernel_values) const {
    for (std::size_t i = 0; i < kernel_values.size(); ++i) rigorous::work_vector(word)[i] = kernel_values[i];
  }
};

// Keeps every message: its lines joined by line feeds, and its severity.
struct MessageLog : MessageSink {
  struct Message {
    std::string text;
    int32_t severity;
  };
  std::vector<Message> messages;
  std::string pending;
  void PrintLine(const char* text) override {
    if (!pending.empty()) pending += '\n';
    pending += text;
  }
  void EndMessage(int32_t severity) override {
    messages.push_back({pending, severity});
    pending.clear();
  }
  // How many messages contain text (at this severity, when given).
  int count(const std::string& text, const int32_t* severity = nullptr) const {
    int found = 0;
    for (const Message& m : messages)
      if (m.text.find(text) != std::string::npos && (!severity || m.severity == *severity)) ++found;
    return found;
  }
};

class RigorousTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_all();
    options.answers = {{LP_OPTION_PROCEDURE_TEARING, {0, 1}},
                       {LP_OPTION_TEAR_UPDATE, {0, 1}},
                       {LP_OPTION_INTEGRATION_METHOD, {0, 1}},
                       {LP_OPTION_TIME, {0, 0, 0.0}},
                       {LP_OPTION_RELATIVE_TOLERANCE_INITIAL, {0, 0, 1e-5}},
                       {LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL, {0, 0, 1e-5}},
                       {LP_OPTION_SOLUTION_MODE, {0, 0}},
                       {LP_OPTION_ABSOLUTE_TOLERANCE, {0, 0, 1e-5}},
                       {LP_OPTION_RELATIVE_TOLERANCE, {0, 0, 1e-5}}};
    const DLLInitializationData host{3, &sink, &options, nullptr};
    ASSERT_EQ(WXInitialize(&host), 1);
    tp_set_print_sink(&keep_print, &platform_lines);
  }
  void TearDown() override { reset_all(); }

  static void reset_all() {
    reset_hostlink();
    datasets::reset_store();
    reset_allocation_faults();
    rigorous::reset_bridge();
    tp_platform_reset();
    TK_PRINT_LEVEL = 0;
  }

  // Tolerances of the tolerance test (time 0: codes 33 and 34).
  void tolerances(double relative, double absolute) {
    options.answers[LP_OPTION_RELATIVE_TOLERANCE_INITIAL] = {0, 0, relative};
    options.answers[LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL] = {0, 0, absolute};
  }

  // Messages of the module that contain text (at this severity).
  int printed(const std::string& text) const { return sink.count(text); }
  int printed(const std::string& text, int32_t severity) const { return sink.count(text, &severity); }
  bool platform_printed(const std::string& text) const {
    for (const std::string& l : platform_lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  static void keep_print(void* user, const char* line, int64_t) {
    static_cast<std::vector<std::string>*>(user)->push_back(line);
  }

  MessageLog sink;
  TableOptionsHandler options;
  std::vector<std::string> platform_lines;
};

// Relative difference, safe at 0.
inline double relative(double a, double b) { return std::fabs(a - b) / std::max({std::fabs(a), std::fabs(b), 1e-300}); }

}  // namespace lp::testing
