/*
 * Finds the host's key names among the components of the call and decides from the summed key
 * fractions which liquid should be called liquid 2. key_components does the name search once and
 * keeps positions for both orderings, so the later sums work on kernel vectors right after a split
 * and on host vectors when the final labels are set.
 */
#include "params/key_components.h"

#include <algorithm>
#include <cstring>

namespace lp::params {

using rigorous::PlatformCall;

bool labels_by_density(const char* criterion, int64_t length) {
  return length >= 7 && std::memcmp(criterion, "Density", 7) == 0;
}

// Keys without a component (-1) add nothing, so a list with no match sums to 0.
double KeyComponents::sum(const double* x, bool kernel_order) const {
  const std::vector<int64_t>& at = kernel_order ? kernel : host;
  double s = 0.0;
  for (int64_t i : at)
    if (i >= 0) s += x[i];
  return s;
}

namespace {

constexpr int64_t kNameLength = 8;

// Two blank-padded texts are equal.
bool same_name(const char* a, int64_t la, const char* b, int64_t lb) {
  for (int64_t j = 0; j < std::max(la, lb); ++j)
    if ((j < la ? a[j] : ' ') != (j < lb ? b[j] : ' ')) return false;
  return true;
}

}  // namespace

KeyComponents key_components(const PlatformCall& setup, int64_t n, const char* keys, int64_t count,
                             int64_t key_length) {
  KeyComponents k;
  const auto entries = static_cast<std::size_t>(std::max<int64_t>(count, 0));
  // Entries stay at -1 until a component claims them, which is also the answer for a key length of
  // 0 or less.
  k.kernel.assign(entries, -1);
  k.host.assign(entries, -1);
  if (key_length <= 0) return k;
  for (int64_t i = 0; i < n; ++i) {
    char name[kNameLength];
    TK_GetComponentInfo(&setup.component_list()[i], name, kNameLength);
    for (std::size_t e = 0; e < entries; ++e)
      if (k.kernel[e] < 0 && same_name(name, kNameLength, keys + static_cast<int64_t>(e) * key_length, key_length)) {
        k.kernel[e] = i;
        // The component map counts from 1, the stored index from 0.
        k.host[e] = setup.component_map()[i] - 1;
        // Stopping here leaves a repeated key at -1, so the component is not summed twice.
        break;
      }
  }
  return k;
}

bool key_components_flip(int s, double keys_in_liquid1, double keys_in_liquid2) {
  // Ties keep the labels: equal sums for two liquids, or exactly 0.5 in a lone one. With no key
  // matched, both sums are 0 and only a lone liquid 2 flips.
  return (s == kTwoLiquids && keys_in_liquid2 < keys_in_liquid1) || (s == kLiquid1Only && keys_in_liquid1 > 0.5) ||
         (s == kLiquid2Only && keys_in_liquid2 < 0.5);
}

FlipDecision label_liquids_by_keys(const KeyComponents& keys, int s, const double* X1, const double* X2) {
  FlipDecision d{key_components_flip(s, keys.sum(X1, false), keys.sum(X2, false)), s};
  // Two liquids keep their state even when flipped, since both are still present.
  if (d.flip && (s == kLiquid1Only || s == kLiquid2Only)) d.state = -s;
  return d;
}

bool keys_call_for_exchange(const KeyComponents& keys) {
  return keys.sum(rigorous::work_vector(rigorous::Work::kLiquid2), true) < keys.sum(rigorous::work_vector(rigorous::Work::kLiquid1), true);
}

}  // namespace lp::params
