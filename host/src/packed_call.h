// The packed-vector arguments of one host entry point, laid out once and reused for every call:
// input slots with their offsets and sizes, outputs, and the column-major derivative array.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "localprops/host_abi.h"

namespace lpsim {

class PackedCall {
 public:
  // Layout. Each returns the 0-based slot (or output index) of what it added.
  std::size_t real();
  std::size_t integer(int64_t value);
  std::size_t vector(std::size_t n);  // also adds the input-size entry n
  std::size_t text(std::string_view s, std::size_t width = 40);
  std::size_t out_scalar();
  std::size_t out_vector(std::size_t n);  // also adds the output-size entry n
  void derivatives(std::size_t rows, std::size_t columns);

  // Values for one call.
  double& in(std::size_t slot) { return in_[slot]; }
  void set_integer(std::size_t slot, int64_t value) { std::memcpy(&in_[slot], &value, sizeof value); }
  void set_text(std::size_t slot, std::string_view s, std::size_t width = 40);
  double out(std::size_t i) const { return out_[i]; }
  double deriv(std::size_t row, std::size_t column) const {
    return derivs_[column * static_cast<std::size_t>(ld_) + row];
  }

  // Calls the entry point; status in and out.
  void call(LM55IF_Procedure* entry, int64_t& status, int64_t host_record, double* state, int64_t call_phase);

 private:
  std::vector<double> in_;
  std::vector<int64_t> in_sizes_, in_offsets_, out_sizes_, out_offsets_;
  std::vector<double> out_;
  std::vector<double> derivs_{0.0};
  int64_t ld_ = 1;
};

}  // namespace lpsim
