/*
 * Builds the argument arrays of a host procedure and hands them over in its calling order. Each
 * adder appends to the input or output array and records a 1-based offset for the procedure, while
 * the caller gets the 0-based index. Integers and text share the array of doubles as raw bytes.
 * The order of the adders fixes the order of the arguments, so the layout has to be finished
 * before the first call.
 */
#include "packed_call.h"

#include <algorithm>

namespace lpsim {

std::size_t PackedCall::real() {
  // The first argument gets offset 1 and slot 0.
  in_offsets_.push_back(static_cast<int64_t>(in_.size()) + 1);
  in_.push_back(0.0);
  return in_.size() - 1;
}

std::size_t PackedCall::integer(int64_t value) {
  const std::size_t slot = real();
  set_integer(slot, value);
  return slot;
}

std::size_t PackedCall::vector(std::size_t n) {
  const std::size_t first = in_.size();
  in_offsets_.push_back(static_cast<int64_t>(first) + 1);
  in_sizes_.push_back(static_cast<int64_t>(n));
  // An empty vector still takes one double, so its offset points at a real element and the next
  // argument gets another; its size entry stays 0.
  in_.resize(first + std::max<std::size_t>(n, 1), 0.0);
  return first;
}

std::size_t PackedCall::text(std::string_view s, std::size_t width) {
  const std::size_t first = in_.size();
  in_offsets_.push_back(static_cast<int64_t>(first) + 1);
  // Rounded up to whole doubles: width 40 takes 5, width 41 takes 6.
  in_.resize(first + (width + 7) / 8, 0.0);
  set_text(first, s, width);
  return first;
}

void PackedCall::set_text(std::size_t slot, std::string_view s, std::size_t width) {
  auto* bytes = reinterpret_cast<char*>(&in_[slot]);
  // Blanks fill the whole width, wiping a longer earlier text; no null is added, and text beyond
  // width is cut. The slot must have been laid out at least this wide.
  std::memset(bytes, ' ', width);
  std::memcpy(bytes, s.data(), std::min(s.size(), width));
}

std::size_t PackedCall::out_scalar() {
  out_offsets_.push_back(static_cast<int64_t>(out_.size()) + 1);
  out_.push_back(0.0);
  return out_.size() - 1;
}

std::size_t PackedCall::out_vector(std::size_t n) {
  const std::size_t first = out_.size();
  out_offsets_.push_back(static_cast<int64_t>(first) + 1);
  out_sizes_.push_back(static_cast<int64_t>(n));
  out_.resize(first + std::max<std::size_t>(n, 1), 0.0);
  return first;
}

void PackedCall::derivatives(std::size_t rows, std::size_t columns) {
  // At least 1 even without rows. With 3 rows, row 2 of column 1 lies at 1 * 3 + 2 = 5.
  ld_ = static_cast<int64_t>(std::max<std::size_t>(rows, 1));
  derivs_.assign(static_cast<std::size_t>(ld_) * std::max<std::size_t>(columns, 1), 0.0);
}

void PackedCall::call(LM55IF_Procedure* entry, int64_t& status, int64_t host_record, double* state,
                      int64_t call_phase) {
  // Lists the host never sizes still need a valid address.
  static const int64_t kNone = 0;
  const int64_t reserved = 0;
  // Scalars go by address; status is the caller's own variable, so what the procedure writes there
  // comes back.
  entry(in_.data(), in_sizes_.empty() ? &kNone : in_sizes_.data(), out_.data(),
        out_sizes_.empty() ? &kNone : out_sizes_.data(), in_offsets_.data(), out_offsets_.data(), &status,
        &host_record, state, &reserved, derivs_.data(), &ld_, &reserved, &call_phase);
}

}  // namespace lpsim
