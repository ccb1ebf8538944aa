// What a data set holds, kept to compare with later: every present member's extents and values,
// bit for bit (a NaN that was stored compares equal to itself).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "procif/dataset_store.h"

namespace lp::testing {

struct DataSetSnapshot {
  std::vector<std::vector<int64_t>> extents;
  std::vector<std::vector<uint64_t>> bits;

  bool operator==(const DataSetSnapshot&) const = default;
};

// Empty for a number that names no data set.
inline DataSetSnapshot snapshot(double number) {
  DataSetSnapshot s;
  const datasets::Record* set = datasets::record(datasets::record_number(number));
  if (!set) return s;
  for (int m = 0; m < datasets::kMemberCount; ++m) {
    const datasets::Array& a = set->member(static_cast<datasets::Member>(m));
    if (!a.present()) {
      s.extents.push_back({});
      s.bits.push_back({});
      continue;
    }
    s.extents.push_back({a.rank(), a.extent(1), a.extent(2), a.extent(3)});
    std::vector<uint64_t> bits(static_cast<std::size_t>(a.size()));
    std::memcpy(bits.data(), a.data(), bits.size() * sizeof(double));
    s.bits.push_back(std::move(bits));
  }
  return s;
}

}  // namespace lp::testing
