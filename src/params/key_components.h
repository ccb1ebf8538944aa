// The labelling of two liquids by key components (flash3_par, llekc_par): the host names the
// components that gather in liquid 2, or asks for the labels by density.
#pragma once

#include <cstdint>
#include <vector>

#include "params/liquid_split_state.h"
#include "rigorous/platform_bridge.h"

namespace lp::params {

// The labelling criterion: the first seven characters are "Density" (as written).
bool labels_by_density(const char* criterion, int64_t length);

// Where each key component of the host's list sits: its index in the kernel-order vectors and
// in the host vectors (0-based; -1 when no component of the call has the key's name). Keys are
// fields of key_length characters compared, blank-padded, with the components' 8-character names
// from the platform; a component goes to the first key equal to it.
struct KeyComponents {
  std::vector<int64_t> kernel, host;
  double sum(const double* x, bool kernel_order) const;
};
KeyComponents key_components(const rigorous::PlatformCall& setup, int64_t n, const char* keys, int64_t count,
                             int64_t key_length);

// The key-component labelling: flip two liquids when liquid 1 holds more of the keys, a lone
// liquid 1 holding more than half of them, a lone liquid 2 holding at most half.
bool key_components_flip(int s, double keys_in_liquid1, double keys_in_liquid2);

// The same rule on the host compositions X1, X2 of split state s: a lone liquid that flips
// changes label (s becomes -s).
FlipDecision label_liquids_by_keys(const KeyComponents& keys, int s, const double* X1, const double* X2);

// After a split: the two liquids found (kernel order, Work::kLiquid1 and kLiquid2) are exchanged when
// liquid 1 holds more of the keys than liquid 2.
bool keys_call_for_exchange(const KeyComponents& keys);

}  // namespace lp::params
