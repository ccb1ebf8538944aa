// Test fixture for the platform's services: a freshly reset platform whose print sink is
// captured, and a helper that opens property contexts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace tp_test {

struct Offsets {
  int64_t settings = 0, list = 0, map = 0, flags = 0, mw = 0, options = 0;
};

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tp_platform_reset();
    tp_set_print_sink(&PlatformTest::capture, this);
  }
  void TearDown() override { tp_platform_reset(); }

  // Opens a context and expects it to open.
  int64_t open(const std::vector<const char*>& ids, const char* method = "PENG-ROB", const char* water = nullptr,
               const std::vector<int64_t>& flags = {}) {
    int64_t record = 0;
    char message[512] = "";
    const TpContextSpec definition{ids.data(), static_cast<int64_t>(ids.size()), method, water,
                             flags.empty() ? nullptr : flags.data()};
    EXPECT_EQ(tp_context_open(&definition, &record, message, sizeof message), TP_OK) << message;
    return record;
  }

  // TK_SetupCall for the record; expects success.
  Offsets setup(int64_t record) {
    Offsets o;
    int64_t status = TP_STATUS_OK;
    TK_SetupCall(&record, &o.settings, &o.list, &o.map, &o.flags, &o.mw, &o.options, &status);
    EXPECT_EQ(status, TP_STATUS_OK);
    return o;
  }

  // Every captured line joined with line breaks.
  std::string printed() const {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  }

  std::vector<std::string> lines;

 private:
  static void capture(void* user, const char* line, int64_t length) {
    static_cast<PlatformTest*>(user)->lines.emplace_back(line, static_cast<size_t>(length));
  }
};

}  // namespace tp_test
