// A host's packed call of a parameter procedure: inputs in 8-byte slots with a gap before each
// (so only the offsets can find them), one output, the host call record and a state vector that
// lives from call to call, as the host keeps it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "localprops/host_abi.h"

namespace lp::testing::e2e {

struct PackedCall {
  static constexpr double kGap = -7.25e31;

  std::vector<double> slots;
  std::vector<int64_t> offsets, sizes;
  std::vector<double> outputs = {kGap, 0.0, kGap};
  std::vector<int64_t> output_offsets = {2}, output_sizes = {1};
  int64_t status = LP_STATUS_OK;
  int64_t record = 0;
  std::vector<double> state = std::vector<double>(24, 0.0);

  int add(double v) {
    slots.push_back(kGap);
    slots.push_back(v);
    offsets.push_back(static_cast<int64_t>(slots.size()));
    return static_cast<int>(offsets.size());
  }
  int add(const std::vector<double>& v) {
    slots.push_back(kGap);
    offsets.push_back(static_cast<int64_t>(slots.size()) + 1);
    slots.insert(slots.end(), v.begin(), v.end());
    sizes.push_back(static_cast<int64_t>(v.size()));
    return static_cast<int>(offsets.size());
  }
  int add_integer(int64_t v) {
    const int k = add(0.0);
    std::memcpy(&slots[static_cast<std::size_t>(offsets.back() - 1)], &v, sizeof v);
    return k;
  }

  // Input k (1-based) and its elements.
  double& in(int k, int element = 0) { return slots[static_cast<std::size_t>(offsets[k - 1] - 1 + element)]; }
  std::vector<double> vec(int k, int64_t n) {
    return std::vector<double>(&in(k), &in(k) + n);
  }
  double dataset() const { return outputs[1]; }
  // One output of `rows` values (a vector output when rows > 1).
  void output(int64_t rows) {
    outputs.assign(static_cast<std::size_t>(rows) + 2, 0.0);
    outputs.front() = outputs.back() = kGap;
    output_sizes = {rows};
  }
  std::vector<double> result() const { return std::vector<double>(outputs.begin() + 1, outputs.end() - 1); }
  bool gaps_intact() const {
    if (outputs.front() != kGap || outputs.back() != kGap) return false;
    for (std::size_t k = 0; k < offsets.size(); ++k)
      if (slots[static_cast<std::size_t>(offsets[k] - 2)] != kGap) return false;
    return true;
  }

  // icall: ICALL of a parameter procedure, or the call mode of an evaluation procedure.
  void call(LM55IF_Procedure* entry, int64_t icall) {
    const int64_t reserved = 0, leading_dim = 1;
    double derivs = 0.0;  // mode 0 writes no derivative
    entry(slots.data(), sizes.data(), outputs.data(), output_sizes.data(), offsets.data(), output_offsets.data(),
          &status, &record, state.data(), &reserved, &derivs, &leading_dim, &reserved, &icall);
  }
};

}  // namespace lp::testing::e2e
