// TU_WaterIndex: which entry of a component list is water.
#include "thermokernel/contexts.h"
#include "thermoplatform/platform.h"

extern "C" int64_t TU_WaterIndex(const int64_t* components, const int64_t* count) {
  const tp::Context* c = tp::current_context();
  if (c == nullptr || c->water == 0 || components == nullptr || count == nullptr) return 0;
  for (int64_t j = 0; j < *count; ++j)
    if (components[j] == c->water) return c->water;
  return 0;
}
