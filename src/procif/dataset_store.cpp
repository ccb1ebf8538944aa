#include "procif/dataset_store.h"

#include "procif/allocation_faults.h"

#include <limits>
#include <new>
#include <utility>

namespace lp::datasets {
namespace {

// Every allocation of the store goes through here, so that a failure (real, or injected by a
// test) is one std::bad_alloc to catch.
template <class T>
std::unique_ptr<T[]> allocate_array(int64_t count) {
  if (allocation_fails()) throw std::bad_alloc();
  return std::unique_ptr<T[]>(new T[static_cast<std::size_t>(count)]());
}

}  // namespace



Shape shape_of(Member member, int64_t phases, int64_t components, int64_t columns) {
  const MemberLayout& m = layout(member);
  Shape shape;
  shape.rank = m.rank;
  // Dimensions count from 1, so a role stored as 0 matches none: AVV gets {columns}, while AKLL
  // with 5 components and 2 columns gets {5, 2}.
  for (int d = 1; d <= m.rank; ++d)
    shape.extent[d - 1] = d == m.phase_dim ? phases : d == m.component_dim ? components : columns;
  return shape;
}

int64_t allocate(Array& member, const Shape& shape) {
  if (shape.rank < 1 || shape.rank > 3) return kBadShape;
  int64_t elements = 1;
  for (int d = 0; d < shape.rank; ++d) {
    const int64_t e = shape.extent[d];
    if (e < 0) return kBadShape;
    // Dividing first keeps the test itself from overflowing: 2^40 elements times an extent of 2^20
    // would need 2^63 bytes and is refused. A zero extent skips the division.
    if (e > 0 && elements > std::numeric_limits<int64_t>::max() / static_cast<int64_t>(sizeof(double)) / e)
      return kBadShape;
    elements *= e;
  }
  try {
    // Held locally first, so a throw leaves the member's old array and extents intact; success
    // frees the old array, invalidating pointers into it.
    std::unique_ptr<double[]> data = allocate_array<double>(elements);
    member.data_ = std::move(data);
  } catch (const std::bad_alloc&) {
    return kAllocationFailed;
  }
  // Unused extents must be 1 for the offset formula: in an (n,3) member, element (2,3) lands at
  // ((1*3)+2)*1+0 = 5.
  for (int d = 0; d < 3; ++d) member.extent_[d] = d < shape.rank ? shape.extent[d] : 1;
  member.rank_ = shape.rank;
  return 0;
}

int64_t allocate(Array& member, std::initializer_list<int64_t> shape) {
  if (shape.size() < 1 || shape.size() > 3) return kBadShape;
  Shape s;
  s.rank = static_cast<int>(shape.size());
  int d = 0;
  for (int64_t e : shape) s.extent[d++] = e;
  return allocate(member, s);
}

int64_t allocate(Record& set, Member member, const Shape& shape) {
  if (shape.rank != layout(member).rank) return kBadShape;
  return allocate(set.member(member), shape);
}

int64_t allocate(Record& set, Member member, std::initializer_list<int64_t> shape) {
  if (static_cast<int>(shape.size()) != layout(member).rank) return kBadShape;
  return allocate(set.member(member), shape);
}

void new_data_set(double* number, int64_t* status) {
  StoreState& s = store();
  try {
    if (!s.exists) {
      s.records = allocate_array<Record>(kInitialCapacity);
      s.capacity = kInitialCapacity;
      s.count = 0;
      s.exists = true;
    }
    const int64_t k = s.count + 1;
    if (s.released + k >= kLastNumber) throw std::bad_alloc();  // no number left that a double holds exactly
    *number = static_cast<double>(s.released + k);
    if (k > s.capacity) {
      std::unique_ptr<Record[]> grown = allocate_array<Record>(s.capacity + kGrowthStep);
      // Moving a record hands over each member's storage; no element is copied.
      for (int64_t i = 0; i < s.count; ++i) grown[i] = std::move(s.records[i]);
      s.records = std::move(grown);
      s.capacity += kGrowthStep;
    }
    s.records[k - 1] = Record{};
    s.count = k;
    *status = 0;
  } catch (const std::bad_alloc&) {
    *status = kAllocationFailed;
  }
}

void release_all() {
  StoreState& s = store();
  if (!s.exists) return;
  s.records.reset();
  s.capacity = 0;
  s.released += s.count;
  s.count = 0;
  s.exists = false;
}

void reset_store() {
  release_all();
  store().released = 0;
}

}  // namespace lp::datasets
