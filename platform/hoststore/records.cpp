// The hoststore's shared records and their defaults.
#include <algorithm>
#include <iterator>

#include "hoststore/store.h"
#include "thermoplatform/platform.h"

int64_t HS_OFFSETS[HS_OFFSETS_WORDS];
int64_t HS_NCOMP;
int64_t HS_GLOBAL[HS_GLOBAL_WORDS];
double HS_USER_CONTROL[HS_USER_CONTROL_WORDS];

namespace tp {

void store_records_reset() {
  std::fill(std::begin(HS_OFFSETS), std::end(HS_OFFSETS), 0);
  HS_NCOMP = 0;
  std::fill(std::begin(HS_GLOBAL), std::end(HS_GLOBAL), 0);
  std::fill(std::begin(HS_USER_CONTROL), std::end(HS_USER_CONTROL), 0.0);
  HS_USER_CONTROL[0] = HS_MISSING_VALUE;
  HS_USER_CONTROL[6] = 1.0;     // lowest flash pressure [Pa]
  HS_USER_CONTROL[7] = 10.0;    // lowest model temperature [K]
  HS_USER_CONTROL[8] = 3000.0;  // highest model temperature [K]
}

namespace {
// The records hold their defaults from the moment the library is loaded.
const bool records_initialised = (store_records_reset(), true);
}  // namespace

}  // namespace tp
