// HS_STORE and its block allocator.
//
// Blocks are placed first-fit in the gaps left by released blocks, else after the last block.
// When a block does not fit, the store moves to a new array of at least twice the size and the
// old array is freed, so a caller that kept an address instead of an offset reads freed memory
// (which a sanitizer reports) rather than silently stale data. Offsets move only in
// store_compact, which the host triggers between calls.
#include "hoststore/store.h"

#include <cstring>
#include <limits>
#include <map>
#include <new>

#include "thermoplatform/platform.h"

HsWord* HS_STORE = nullptr;

namespace tp {
namespace {

struct Block {
  int64_t offset;  // 1-based offset of the first word
  int64_t words;   // words requested
  int64_t span;    // words occupied (at least 1, so every block has its own offset)
};

// Largest store the allocator attempts, in words (2^28 words = 2 GiB): far beyond any
// component count's needs; bigger requests are refused before any size arithmetic can overflow
// and before the system is asked for memory it would only pretend to have.
constexpr int64_t kMaxWords = int64_t{1} << 28;
constexpr int64_t kInitialWords = 256;

struct StoreState {
  int64_t capacity = 0;
  int64_t next_handle = 1;
  std::map<int64_t, Block> blocks;      // by handle
  std::map<int64_t, int64_t> by_offset;  // offset -> handle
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

// First offset at which span words fit between live blocks, or after the last one.
int64_t find_place(int64_t span) {
  int64_t candidate = 1;
  for (const auto& [offset, handle] : state().by_offset) {
    if (offset - candidate >= span) return candidate;
    const Block& b = state().blocks.at(handle);
    candidate = b.offset + b.span;
  }
  return candidate;
}

int64_t allocate(const int64_t* count, int64_t* handle, int64_t* offset) {
  if (handle == nullptr || offset == nullptr) return HS_ERR_BAD_HANDLE;
  *handle = 0;
  *offset = 0;
  if (count == nullptr || *count < 0) return HS_ERR_NEGATIVE_COUNT;
  if (*count > kMaxWords) return HS_ERR_NO_MEMORY;
  StoreState& s = state();
  const int64_t span = *count > 0 ? *count : 1;
  const int64_t place = find_place(span);
  const int64_t end = place + span - 1;  // last word used
  if (end > kMaxWords) return HS_ERR_NO_MEMORY;
  if (end > s.capacity && !grow_to(end)) return HS_ERR_NO_MEMORY;
  std::memset(HS_STORE + (place - 1), 0, static_cast<size_t>(span) * sizeof(HsWord));
  const int64_t h = s.next_handle++;
  s.blocks.emplace(h, Block{place, *count, span});
  s.by_offset.emplace(place, h);
  *handle = h;
  *offset = place;
  return HS_OK;
}

}  // namespace

int64_t store_capacity_words() { return state().capacity; }

int64_t store_used_words() {
  int64_t used = 0;
  for (const auto& [handle, block] : state().blocks) used += block.span;
  return used;
}

int64_t store_live_blocks() { return static_cast<int64_t>(state().blocks.size()); }

int64_t store_block_words(int64_t handle) {
  auto it = state().blocks.find(handle);
  return it == state().blocks.end() ? -1 : it->second.words;
}

int64_t store_compact() {
  StoreState& s = state();
  int64_t next = 1;
  int64_t moved = 0;
  std::map<int64_t, int64_t> by_offset;
  for (const auto& [offset, handle] : s.by_offset) {
    Block& b = s.blocks.at(handle);
    if (b.offset != next) {
      std::memmove(HS_STORE + (next - 1), HS_STORE + (b.offset - 1), static_cast<size_t>(b.span) * sizeof(HsWord));
      b.offset = next;
      ++moved;
    }
    by_offset.emplace(b.offset, handle);
    next = b.offset + b.span;
  }
  if (next <= s.capacity) poison(next, s.capacity - next + 1);
  s.by_offset = std::move(by_offset);
  return moved;
}

void store_reset() {
  StoreState& s = state();
  s.blocks.clear();
  s.by_offset.clear();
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
  auto& s = tp::state();
  auto it = s.blocks.find(*handle);
  if (it == s.blocks.end()) return HS_ERR_BAD_HANDLE;
  tp::poison(it->second.offset, it->second.span);
  s.by_offset.erase(it->second.offset);
  s.blocks.erase(it);
  return HS_OK;
}

extern "C" int64_t HS_Locate(const int64_t* handle) {
  if (handle == nullptr) return 0;
  auto it = tp::state().blocks.find(*handle);
  return it == tp::state().blocks.end() ? 0 : it->second.offset;
}
