#include "stage/component_positions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "hostlink/export_guard.h"
#include "localprops/host_abi.h"
#include "thermoplatform/platform.h"

namespace lp::stage {
using namespace positions;
namespace {

// The platform's lookup, the one platform call of the data-set stage relations: their entry
// points keep only the SSE flags (the module's own code leaves the x87 ones alone), so the x87
// flags are kept here, around the call that may change them, and only when it is made.
void look_up(const char* id, const int64_t* host_call_record, int64_t* position, int64_t* status, int64_t length) {
  const FpFlagsKeeper<FpRegisters::sse_and_x87> keep_flags;
  TK_ComponentIdToIndex(id, host_call_record, position, status, length);
}

// The positions kept for this record (valid), or the place to keep them (not yet valid).
Positions& positions_of(int64_t record) {
  Kept& k = kept;
  // The host mostly calls on with the context of its last call.
  if (k.contexts[k.latest].valid && k.contexts[k.latest].record == record) return k.contexts[k.latest];
  std::size_t pick = 0;
  for (std::size_t c = 0; c < kKeptContexts; ++c) {
    if (k.contexts[c].valid && k.contexts[c].record == record) {
      pick = c;
      break;
    }
    if (k.last_use[c] < k.last_use[pick]) pick = c;
  }
  k.last_use[pick] = ++k.clock;
  k.latest = pick;
  return k.contexts[pick];
}

uint64_t hash_of(const char* id, int64_t length) {
  uint64_t h = static_cast<uint64_t>(length);
  int64_t k = 0;
  for (; k + 8 <= length; k += 8) {
    uint64_t word;
    std::memcpy(&word, id + k, sizeof word);
    h = (h ^ word) * 0x9e3779b97f4a7c15u;
  }
  for (; k < length; ++k) h = (h ^ static_cast<unsigned char>(id[k])) * 0x100000001b3u;
  return h ^ (h >> 29);
}

// The slot that holds this identifier, or the empty slot where it belongs.
Entry& slot_for(Positions& p, const char* id, int64_t length) {
  const std::size_t mask = p.slots.size() - 1;
  for (std::size_t i = hash_of(id, length) & mask;; i = (i + 1) & mask) {
    Entry& e = p.slots[i];
    if (e.length == 0 || same_id(e, id, length)) return e;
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
  if (e.length == 0) {
    ++p.used;
    e.order = p.sequence.size();
    p.sequence.push_back(e);
  }
  e.length = length;
  std::memcpy(e.id, id, static_cast<std::size_t>(length));
  e.position = position;
  p.sequence[e.order] = e;
  expect_after(p, e.order);
}

}  // namespace

int64_t positions::look_up_position(const char* id, int64_t id_length, const int64_t* host_call_record,
                                    int64_t* status) {
  const bool keepable = host_call_record != nullptr && id != nullptr && id_length > 0 && id_length <= kMaxKeptLength;
  if (!keepable) {
    int64_t position = 0;
    look_up(id, host_call_record, &position, status, id_length);
    return position;
  }
  Positions& p = positions_of(*host_call_record);
  const bool mine = p.valid && p.record == *host_call_record;
  if (mine) {
    if (p.next < p.sequence.size() && same_id(p.sequence[p.next], id, id_length)) {
      const Entry& e = p.sequence[p.next];
      expect_after(p, e.order);
      *status = LP_STATUS_OK;
      return e.position;
    }
    const Entry& e = slot_for(p, id, id_length);
    if (e.length != 0) {
      expect_after(p, e.order);
      *status = LP_STATUS_OK;
      return e.position;
    }
  }
  int64_t position = 0;
  look_up(id, host_call_record, &position, status, id_length);
  if (*status != LP_STATUS_OK) return position;
  if (!mine) {
    // Another context in this place: its order may be any other, so nothing kept here applies.
    std::fill(p.slots.begin(), p.slots.end(), Entry{});
    p.used = 0;
    p.sequence.clear();
    p.next = 0;
    p.record = *host_call_record;
    p.valid = true;
  }
  keep(p, id, id_length, position);
  return position;
}

void reset_component_positions() { kept = Kept{}; }

}  // namespace lp::stage
