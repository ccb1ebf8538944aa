// Test helper: a property context opened on the platform, with its call record, h1, component
// list and property-option record as TK_SetupCall hands them out. Components are named in host
// order; kernel order is the database order.
#ifndef TESTS_PLATFORM_THERMOMODELS_PLATFORM_CONTEXT_H
#define TESTS_PLATFORM_THERMOMODELS_PLATFORM_CONTEXT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace testctx {

struct OpenContext {
  int64_t record = 0, h1 = 0, n = 0;
  int64_t settings = 0, list = 0, map = 0, options = 0;

  OpenContext(std::vector<std::string> ids, const char* method, const char* free_water = nullptr) {
    std::vector<const char*> names;
    for (const std::string& s : ids) names.push_back(s.c_str());
    TpContextSpec definition{names.data(), static_cast<int64_t>(names.size()), method, free_water, nullptr};
    char message[256] = "";
    EXPECT_EQ(tp_context_open(&definition, &record, message, sizeof message), TP_OK) << message;
    setup();
    n = static_cast<int64_t>(ids.size());
  }
  ~OpenContext() { tp_platform_reset(); }

  void setup() {
    int64_t flags = 0, mw = 0, status = TP_STATUS_OK;
    TK_SetupCall(&record, &settings, &list, &map, &flags, &mw, &options, &status);
    ASSERT_EQ(status, TP_STATUS_OK);
    h1 = *HS_Int(settings + 1);
  }
  int64_t* option_words() { return HS_Int(options); }
  std::vector<int64_t> components() const { return std::vector<int64_t>(HS_Int(list), HS_Int(list) + n); }
  // Kernel number of the component with this host position (1-based).
  int64_t kernel_of_host(int64_t host) const {
    for (int64_t k = 0; k < n; ++k)
      if (HS_Int(map)[k] == host) return k + 1;
    return 0;
  }
};

}  // namespace testctx

#endif
