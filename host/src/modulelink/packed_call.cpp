/*
 * Lays out the argument arrays of a procedure call, then makes the call. Each argument added grows
 * a value vector and records its offset, while running row and column totals fix its place in the
 * derivative array. Handles hold indices, not pointers, so they survive the vectors' growth. The
 * layout must be complete before derivatives() sizes its array.
 */
#include "modulelink/packed_call.h"

#include <algorithm>

namespace lpsim {

std::size_t PackedCall::add_slots(std::size_t words, std::size_t columns) {
  const std::size_t first = in_.size();
  // Offsets count from 1, the returned slot from 0: a real, then a vector of 3, get offsets 1 and
  // 2, and the next argument 5.
  in_offsets_.push_back(static_cast<int64_t>(first) + 1);
  // An empty vector still takes one slot, so its offset stays inside the array, but it adds no
  // columns.
  in_.resize(first + std::max<std::size_t>(words, 1), 0.0);
  columns_ += columns;
  return first;
}

RealIn PackedCall::real(double value) {
  const std::size_t column = columns_;
  const std::size_t slot = add_slots(1, 1);
  in_[slot] = value;
  return {slot, column};
}

FixedIn PackedCall::integer(int64_t value) {
  const FixedIn a{add_slots(1, 1)};
  set_integer(a, value);
  return a;
}

VectorIn PackedCall::vector(std::size_t n) {
  const std::size_t column = columns_;
  in_sizes_.push_back(static_cast<int64_t>(n));
  return {add_slots(n, n), column, n};
}

FixedIn PackedCall::text(std::string_view s, std::size_t width) {
  // Eight characters share a slot, rounded up: width 40 takes 5 slots but one column.
  const FixedIn a{add_slots((width + 7) / 8, 1)};
  set_text(a, s, width);
  return a;
}

void PackedCall::set_text(FixedIn a, std::string_view s, std::size_t width) {
  auto* bytes = reinterpret_cast<char*>(&in_[a.slot]);
  // Blanking first clears the tail of a longer earlier text; input beyond width is cut.
  std::memset(bytes, ' ', width);
  std::memcpy(bytes, s.data(), std::min(s.size(), width));
}

RealOut PackedCall::out_scalar() {
  out_offsets_.push_back(static_cast<int64_t>(out_.size()) + 1);
  out_.push_back(0.0);
  return {out_.size() - 1, rows_++};
}

VectorOut PackedCall::out_vector(std::size_t n) {
  const std::size_t first = out_.size();
  out_offsets_.push_back(static_cast<int64_t>(first) + 1);
  out_sizes_.push_back(static_cast<int64_t>(n));
  out_.resize(first + std::max<std::size_t>(n, 1), 0.0);
  const VectorOut o{first, rows_, n};
  rows_ += n;
  return o;
}

void PackedCall::derivatives() {
  ld_ = static_cast<int64_t>(std::max<std::size_t>(rows_, 1));
  derivs_.assign(static_cast<std::size_t>(ld_) * std::max<std::size_t>(columns_, 1), 0.0);
}

void PackedCall::call(LM55IF_Procedure* entry, int64_t& status, int64_t host_record, double* state,
                      int64_t call_phase) {
  // Lists the host never sizes still need a valid address.
  static const int64_t kNone = 0;
  const int64_t reserved = 0;
  entry(in_.data(), in_sizes_.empty() ? &kNone : in_sizes_.data(), out_.data(),
        out_sizes_.empty() ? &kNone : out_sizes_.data(), in_offsets_.data(), out_offsets_.data(), &status,
        &host_record, state, &reserved, derivs_.data(), &ld_, &reserved, &call_phase);
}

}  // namespace lpsim
