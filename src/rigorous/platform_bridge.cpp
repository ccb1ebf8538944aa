#include "rigorous/platform_bridge.h"

#include <algorithm>
#include <cstring>

namespace lp::rigorous {

bool setup_call(const int64_t* host_call_record, CallSetup& s, int64_t* status) {
  TK_SetupCall(host_call_record, &s.settings, &s.components, &s.map, &s.flags, &s.molar_weights, &s.options,
               status);
  return *status != 4;
}

StoreBlocks::~StoreBlocks() {
  for (auto it = overflow_.rbegin(); it != overflow_.rend(); ++it) HS_Release(&*it);
  for (std::size_t k = std::min(held_, kInPlace); k > 0; --k) HS_Release(&in_place_[k - 1]);
}

void StoreBlocks::keep(int64_t handle) {
  if (held_ < kInPlace)
    in_place_[held_] = handle;
  else
    overflow_.push_back(handle);
  ++held_;
}

int64_t StoreBlocks::reserve_real(int64_t count, int64_t& offset) {
  int64_t handle = 0;
  const int64_t code = HS_AllocReal(&count, &handle, &offset);
  if (code == HS_OK) keep(handle);
  return code;
}

int64_t StoreBlocks::reserve_int(int64_t count, int64_t& offset) {
  int64_t handle = 0;
  const int64_t code = HS_AllocInt(&count, &handle, &offset);
  if (code == HS_OK) keep(handle);
  return code;
}

BridgeState& bridge() {
  static BridgeState state;
  return state;
}

void reset_bridge() { bridge() = BridgeState{}; }

namespace {
int64_t length_of(const char* text) { return static_cast<int64_t>(std::strlen(text)); }
}  // namespace

void print_inputs(const char* label, int64_t phase_code, double T_host, double P_host, const CallSetup& setup,
                  const double* composition, int64_t count) {
  TK_PrintInputs(label, &phase_code, &T_host, &P_host, setup.component_list(), setup.component_map(), composition,
                 &count, length_of(label));
}

void print_scalar(const char* label, const char* name, double value) {
  TK_PrintScalar(label, name, &value, length_of(label), length_of(name));
}

void print_vector(const char* label, const CallSetup& setup, const char* name, const double* vector,
                  int64_t count) {
  TK_PrintVector(label, setup.component_list(), setup.component_map(), name, vector, &count, length_of(label),
                 length_of(name));
}

}  // namespace lp::rigorous
