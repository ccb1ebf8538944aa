// Positions in Eigen vectors from the std::size_t positions the host counts unknowns in.
#pragma once

#include <cstddef>

#include <Eigen/Core>

namespace lpsim {

// The Eigen index of position k.
constexpr Eigen::Index idx(std::size_t k) { return static_cast<Eigen::Index>(k); }

// The count entries of v from first on.
template <class V>
auto segment(V&& v, std::size_t first, std::size_t count) {
  return v.segment(idx(first), idx(count));
}

}  // namespace lpsim
