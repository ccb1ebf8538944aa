// The packed-vector arguments of one host entry point, laid out once and reused for every call:
// input slots with their offsets and sizes, outputs, and the column-major derivative array.
// Each input and output added returns a typed handle that knows its slot and its row or column
// of the derivative array, so a binding declares its arguments in order once and never counts
// offsets by hand.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <Eigen/Dense>

#include "localprops/host_abi.h"
#include "numerics/index.h"

namespace lpsim {

// A scalar real input: its slot in the input vector and its column of the derivative array.
struct RealIn {
  std::size_t slot = 0, column = 0;
};
// A vector input of n reals: first slot and first column.
struct VectorIn {
  std::size_t slot = 0, column = 0, n = 0;
};
// An integer or text input: a slot and a column that is always 0.
struct FixedIn {
  std::size_t slot = 0;
};
struct RealOut {
  std::size_t index = 0, row = 0;
};
struct VectorOut {
  std::size_t index = 0, row = 0, n = 0;
};

class PackedCall {
 public:
  // Layout, in the procedure's argument order.
  RealIn real(double value = 0.0);
  FixedIn integer(int64_t value);
  VectorIn vector(std::size_t n);  // also adds the input-size entry n
  FixedIn text(std::string_view s, std::size_t width = 40);
  // An input-size entry that sizes no vector (the count of a list of texts).
  void size_entry(int64_t n) { in_sizes_.push_back(n); }
  RealOut out_scalar();
  VectorOut out_vector(std::size_t n);  // also adds the output-size entry n
  // Sizes the derivative array for every output row and input column laid out so far.
  void derivatives();

  // Values for one call.
  void set(RealIn a, double v) { in_[a.slot] = v; }
  void set(VectorIn a, const Eigen::VectorXd& v) {
    for (std::size_t i = 0; i < a.n; ++i) in_[a.slot + i] = v[idx(i)];
  }
  void set(VectorIn a, std::size_t i, double v) { in_[a.slot + i] = v; }
  void set_integer(FixedIn a, int64_t value) { std::memcpy(&in_[a.slot], &value, sizeof value); }
  void set_text(FixedIn a, std::string_view s, std::size_t width = 40);
  // An input as the procedure left it (the parameter procedures overwrite some of theirs with
  // their fresh models' values at the state).
  double get(RealIn a) const { return in_[a.slot]; }
  double get(VectorIn a, std::size_t i) const { return in_[a.slot + i]; }
  double get(RealOut o) const { return out_[o.index]; }
  double get(VectorOut o, std::size_t i) const { return out_[o.index + i]; }
  // Every input slot, as laid out.
  const std::vector<double>& inputs() const { return in_; }
  // Derivative of an output (or its entry i) by an input (or its entry j).
  double d(RealOut o, RealIn a) const { return at(o.row, a.column); }
  double d(RealOut o, VectorIn a, std::size_t j) const { return at(o.row, a.column + j); }
  double d(VectorOut o, std::size_t i, RealIn a) const { return at(o.row + i, a.column); }
  double d(VectorOut o, std::size_t i, VectorIn a, std::size_t j) const { return at(o.row + i, a.column + j); }

  // Calls the entry point; status in and out.
  void call(LM55IF_Procedure* entry, int64_t& status, int64_t host_record, double* state, int64_t call_phase);

 private:
  double at(std::size_t row, std::size_t column) const { return derivs_[column * static_cast<std::size_t>(ld_) + row]; }
  std::size_t add_slots(std::size_t words, std::size_t columns);

  std::vector<double> in_;
  std::vector<int64_t> in_sizes_, in_offsets_, out_sizes_, out_offsets_;
  std::vector<double> out_;
  std::vector<double> derivs_{0.0};
  std::size_t columns_ = 0, rows_ = 0;
  int64_t ld_ = 1;
};

}  // namespace lpsim
