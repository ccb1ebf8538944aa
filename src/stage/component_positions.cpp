#include "stage/component_positions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "thermoplatform/platform.h"

namespace lp::stage {
namespace {

// Identifiers longer than this are looked up on every call (the host's fields are 40 long).
constexpr int64_t kMaxKeptLength = 64;

struct Entry {
  int64_t length = 0;  // 0 marks an empty slot
  char id[kMaxKeptLength];
  int64_t position;
};

// The positions of one context by identifier: open addressing with linear probing.
struct Positions {
  int64_t record = 0;
  bool valid = false;
  std::vector<Entry> slots;  // a power of two in size, at most half full
  std::size_t used = 0;
};

// A few contexts at once, for a host that alternates between its property configurations; a
// context beyond them takes the place of the one used least recently.
constexpr std::size_t kKeptContexts = 4;
struct Kept {
  Positions contexts[kKeptContexts];
  uint64_t last_use[kKeptContexts] = {};
  uint64_t clock = 0;
};

Kept& kept() {
  static Kept k;
  return k;
}

// The positions kept for this record (valid), or the place to keep them (not yet valid).
Positions& positions_of(int64_t record) {
  Kept& k = kept();
  std::size_t pick = 0;
  for (std::size_t c = 0; c < kKeptContexts; ++c) {
    if (k.contexts[c].valid && k.contexts[c].record == record) {
      pick = c;
      break;
    }
    if (k.last_use[c] < k.last_use[pick]) pick = c;
  }
  k.last_use[pick] = ++k.clock;
  return k.contexts[pick];
}

uint64_t hash_of(const char* id, int64_t length) {
  uint64_t h = 0xcbf29ce484222325u ^ static_cast<uint64_t>(length);
  int64_t k = 0;
  for (; k + 8 <= length; k += 8) {
    uint64_t word;
    std::memcpy(&word, id + k, sizeof word);
    h = (h ^ word) * 0x100000001b3u;
    h ^= h >> 29;
  }
  for (; k < length; ++k) h = (h ^ static_cast<unsigned char>(id[k])) * 0x100000001b3u;
  return h ^ (h >> 32);
}

// The slot that holds this identifier, or the empty slot where it belongs.
Entry& slot_for(Positions& p, const char* id, int64_t length) {
  const std::size_t mask = p.slots.size() - 1;
  for (std::size_t i = hash_of(id, length) & mask;; i = (i + 1) & mask) {
    Entry& e = p.slots[i];
    if (e.length == 0 || (e.length == length && std::memcmp(e.id, id, static_cast<std::size_t>(length)) == 0))
      return e;
  }
}

void keep(Positions& p, const char* id, int64_t length, int64_t position) {
  if (2 * (p.used + 1) > p.slots.size()) {
    std::vector<Entry> old(p.slots.empty() ? 16 : 2 * p.slots.size());
    old.swap(p.slots);
    for (const Entry& e : old)
      if (e.length != 0) slot_for(p, e.id, e.length) = e;
  }
  Entry& e = slot_for(p, id, length);
  if (e.length == 0) ++p.used;
  e.length = length;
  std::memcpy(e.id, id, static_cast<std::size_t>(length));
  e.position = position;
}

}  // namespace

int64_t component_position(const char* id, int64_t id_length, const int64_t* host_call_record, int64_t* status) {
  const bool keepable = host_call_record != nullptr && id != nullptr && id_length > 0 && id_length <= kMaxKeptLength;
  if (!keepable) {
    int64_t position = 0;
    TK_ComponentIdToIndex(id, host_call_record, &position, status, id_length);
    return position;
  }
  Positions& p = positions_of(*host_call_record);
  const bool mine = p.valid && p.record == *host_call_record;
  if (mine) {
    const Entry& e = slot_for(p, id, id_length);
    if (e.length != 0) {
      *status = 1;
      return e.position;
    }
  }
  int64_t position = 0;
  TK_ComponentIdToIndex(id, host_call_record, &position, status, id_length);
  if (*status != 1) return position;
  if (!mine) {
    // Another context in this place: its order may be any other, so nothing kept here applies.
    std::fill(p.slots.begin(), p.slots.end(), Entry{});
    p.used = 0;
    p.record = *host_call_record;
    p.valid = true;
  }
  keep(p, id, id_length, position);
  return position;
}

void reset_component_positions() { kept() = Kept{}; }

}  // namespace lp::stage
