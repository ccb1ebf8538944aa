// A value with its derivatives by unknowns, sparse: the one form in which streams carry their
// flows, compositions, enthalpies and pressures between units, and units carry their own
// intermediate quantities. Whose unknowns the columns number is the holder's to say (a stream's:
// the flowsheet's; a unit's work values: its own).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace lpsim {

// (column, derivative) pairs; a column may repeat (the entries are summed).
using Derivatives = std::vector<std::pair<std::size_t, double>>;

struct Value {
  double value = 0.0;
  Derivatives d;

  // A constant: the value without derivatives (the storage of the derivatives is kept).
  void set(double v) {
    value = v;
    d.clear();
  }
  // The value and its derivatives, reusing the storage of the derivatives.
  void set(double v, std::initializer_list<std::pair<std::size_t, double>> derivatives) {
    value = v;
    d.assign(derivatives.begin(), derivatives.end());
  }
  // Adds factor times the derivatives of other.
  void add_derivatives(const Value& other, double factor) {
    for (const auto& [c, v] : other.d) d.emplace_back(c, factor * v);
  }
};

}  // namespace lpsim
