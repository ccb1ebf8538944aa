// HS_STORE and its block allocator.
//
// Blocks are placed first-fit in the gaps left by released blocks, else after the last block.
// The gaps are kept in address order and merged with their neighbours on release, and a block
// released at the end of the used space gives it back, so a call that reserves its blocks and
// releases them in reverse (every caller does) leaves no gap behind: then a reservation is
// placed after the last block without any search, and a release finds its block by hashing its
// handle. When a block does not fit, the store moves to a new array of at least twice the size
// and the old array is freed, so a caller that kept an address instead of an offset reads freed
// memory (which a sanitizer reports) rather than silently stale data. Offsets move only in
// store_compact, which the host triggers between calls.
#include "hoststore/store.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "thermoplatform/platform.h"

HsWord* HS_STORE = nullptr;

namespace tp {
namespace {

struct Block {
  int64_t handle;  // 0 marks an empty slot of the table below
  int64_t offset;  // 1-based offset of the first word
  int64_t words;   // words requested
  int64_t span;    // words occupied (at least 1, so every block has its own offset)
};

// The live blocks by handle: open addressing with linear probing on the handle's low bits.
// Handles are handed out in sequence, so the live ones of a call fall into distinct slots.
class BlockTable {
 public:
  Block* find(int64_t handle) {
    if (handle <= 0 || slots_.empty()) return nullptr;
    for (std::size_t i = home(handle);; i = next(i)) {
      if (slots_[i].handle == handle) return &slots_[i];
      if (slots_[i].handle == 0) return nullptr;
    }
  }
  void insert(const Block& b) {
    if (2 * (live_ + 1) > slots_.size()) rehash(slots_.empty() ? 64 : 2 * slots_.size());
    std::size_t i = home(b.handle);
    while (slots_[i].handle != 0) i = next(i);
    slots_[i] = b;
    ++live_;
  }
  // Removes the block at `found` (from find) and moves later members of its probe run back, so
  // that no search stops early at the hole.
  void erase(Block* found) {
    std::size_t hole = static_cast<std::size_t>(found - slots_.data());
    slots_[hole].handle = 0;
    --live_;
    for (std::size_t i = next(hole); slots_[i].handle != 0; i = next(i)) {
      const std::size_t want = home(slots_[i].handle);
      // The member may fill the hole when its home does not lie cyclically in (hole, i].
      const bool stays = hole <= i ? (hole < want && want <= i) : (hole < want || want <= i);
      if (stays) continue;
      slots_[hole] = slots_[i];
      slots_[i].handle = 0;
      hole = i;
    }
  }
  template <class F>
  void for_each(F f) {
    for (Block& b : slots_)
      if (b.handle != 0) f(b);
  }
  std::size_t size() const { return live_; }
  void clear() {
    slots_.clear();
    live_ = 0;
  }

 private:
  std::size_t home(int64_t handle) const { return static_cast<std::size_t>(handle) & (slots_.size() - 1); }
  std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }
  void rehash(std::size_t size) {
    std::vector<Block> old(size, Block{0, 0, 0, 0});
    old.swap(slots_);
    live_ = 0;
    for (const Block& b : old)
      if (b.handle != 0) insert(b);
  }
  std::vector<Block> slots_;  // a power of two in size, at most half full
  std::size_t live_ = 0;
};

// A run of free words below the end of the used space.
struct Gap {
  int64_t offset;
  int64_t span;
};

// Largest store the allocator attempts, in words (2^28 words = 2 GiB): far beyond any
// component count's needs; bigger requests are refused before any size arithmetic can overflow
// and before the system is asked for memory it would only pretend to have.
constexpr int64_t kMaxWords = int64_t{1} << 28;
constexpr int64_t kInitialWords = 256;

struct StoreState {
  int64_t capacity = 0;
  int64_t next_handle = 1;
  int64_t end = 1;         // first offset after the last live block
  BlockTable blocks;
  std::vector<Gap> gaps;   // in address order, none touching another or the end
};

StoreState& state() {
  static StoreState s;
  return s;
}

// Released words get a quiet-NaN pattern, so a read through a stale offset shows.
void poison(int64_t offset, int64_t span) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int64_t k = 0; k < span; ++k) HS_STORE[offset - 1 + k].r = nan;
}

bool grow_to(int64_t needed) {
  StoreState& s = state();
  int64_t capacity = s.capacity < kInitialWords ? kInitialWords : s.capacity;
  while (capacity < needed) capacity *= 2;
  auto* fresh = new (std::nothrow) HsWord[static_cast<size_t>(capacity)];
  if (fresh == nullptr) return false;
  if (HS_STORE != nullptr) std::memcpy(fresh, HS_STORE, static_cast<size_t>(s.capacity) * sizeof(HsWord));
  std::memset(fresh + s.capacity, 0, static_cast<size_t>(capacity - s.capacity) * sizeof(HsWord));
  delete[] HS_STORE;
  HS_STORE = fresh;
  s.capacity = capacity;
  return true;
}

// The first gap that holds span words, or the end of the used space.
std::vector<Gap>::iterator first_fit(int64_t span) {
  std::vector<Gap>& gaps = state().gaps;
  return std::find_if(gaps.begin(), gaps.end(), [span](const Gap& g) { return g.span >= span; });
}

// Gives a released block's words back: to the end of the used space, or as a gap merged with
// the gaps beside it.
void give_back(int64_t offset, int64_t span) {
  StoreState& s = state();
  if (offset + span == s.end) {
    s.end = offset;
    if (!s.gaps.empty() && s.gaps.back().offset + s.gaps.back().span == s.end) {
      s.end = s.gaps.back().offset;
      s.gaps.pop_back();
    }
    return;
  }
  auto after = std::lower_bound(s.gaps.begin(), s.gaps.end(), offset,
                                [](const Gap& g, int64_t o) { return g.offset < o; });
  const bool joins_before = after != s.gaps.begin() && std::prev(after)->offset + std::prev(after)->span == offset;
  const bool joins_after = after != s.gaps.end() && offset + span == after->offset;
  if (joins_before && joins_after) {
    std::prev(after)->span += span + after->span;
    s.gaps.erase(after);
  } else if (joins_before) {
    std::prev(after)->span += span;
  } else if (joins_after) {
    after->offset = offset;
    after->span += span;
  } else {
    s.gaps.insert(after, Gap{offset, span});
  }
}

int64_t allocate(const int64_t* count, int64_t* handle, int64_t* offset) {
  if (handle == nullptr || offset == nullptr) return HS_ERR_BAD_HANDLE;
  *handle = 0;
  *offset = 0;
  if (count == nullptr || *count < 0) return HS_ERR_NEGATIVE_COUNT;
  if (*count > kMaxWords) return HS_ERR_NO_MEMORY;
  StoreState& s = state();
  const int64_t span = *count > 0 ? *count : 1;
  const auto gap = first_fit(span);
  const int64_t place = gap != s.gaps.end() ? gap->offset : s.end;
  const int64_t end = place + span - 1;  // last word used
  if (end > kMaxWords) return HS_ERR_NO_MEMORY;
  if (end > s.capacity && !grow_to(end)) return HS_ERR_NO_MEMORY;
  if (gap == s.gaps.end()) {
    s.end = end + 1;
  } else if (gap->span == span) {
    s.gaps.erase(gap);
  } else {
    gap->offset += span;
    gap->span -= span;
  }
  std::memset(HS_STORE + (place - 1), 0, static_cast<size_t>(span) * sizeof(HsWord));
  const int64_t h = s.next_handle++;
  s.blocks.insert(Block{h, place, *count, span});
  *handle = h;
  *offset = place;
  return HS_OK;
}

}  // namespace

int64_t store_capacity_words() { return state().capacity; }

int64_t store_used_words() {
  int64_t used = 0;
  state().blocks.for_each([&](const Block& b) { used += b.span; });
  return used;
}

int64_t store_live_blocks() { return static_cast<int64_t>(state().blocks.size()); }

int64_t store_block_words(int64_t handle) {
  const Block* b = state().blocks.find(handle);
  return b == nullptr ? -1 : b->words;
}

int64_t store_compact() {
  StoreState& s = state();
  std::vector<Block*> by_offset;
  s.blocks.for_each([&](Block& b) { by_offset.push_back(&b); });
  std::sort(by_offset.begin(), by_offset.end(), [](const Block* a, const Block* b) { return a->offset < b->offset; });
  int64_t next = 1;
  int64_t moved = 0;
  for (Block* b : by_offset) {
    if (b->offset != next) {
      std::memmove(HS_STORE + (next - 1), HS_STORE + (b->offset - 1), static_cast<size_t>(b->span) * sizeof(HsWord));
      b->offset = next;
      ++moved;
    }
    next = b->offset + b->span;
  }
  if (next <= s.capacity) poison(next, s.capacity - next + 1);
  s.gaps.clear();
  s.end = next;
  return moved;
}

void store_reset() {
  StoreState& s = state();
  s.blocks.clear();
  s.gaps.clear();
  s.end = 1;
  delete[] HS_STORE;
  HS_STORE = nullptr;
  s.capacity = 0;
}

}  // namespace tp

extern "C" int64_t HS_AllocReal(const int64_t* count, int64_t* handle, int64_t* offset) {
  return tp::allocate(count, handle, offset);
}

extern "C" int64_t HS_AllocInt(const int64_t* count, int64_t* handle, int64_t* offset) {
  return tp::allocate(count, handle, offset);
}

extern "C" int64_t HS_Release(const int64_t* handle) {
  if (handle == nullptr) return HS_ERR_BAD_HANDLE;
  tp::StoreState& s = tp::state();
  tp::Block* b = s.blocks.find(*handle);
  if (b == nullptr) return HS_ERR_BAD_HANDLE;
  const int64_t offset = b->offset, span = b->span;
  s.blocks.erase(b);
  tp::poison(offset, span);
  tp::give_back(offset, span);
  return HS_OK;
}

extern "C" int64_t HS_Locate(const int64_t* handle) {
  if (handle == nullptr) return 0;
  const tp::Block* b = tp::state().blocks.find(*handle);
  return b == nullptr ? 0 : b->offset;
}
