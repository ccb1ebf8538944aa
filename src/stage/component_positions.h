// Component positions for the data-set stage relations. The host calls them once per component
// and stage on every iteration, always with the same identifiers; the platform's lookup is asked
// once per context and identifier, and its answer kept until the host passes another context.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "localprops/host_abi.h"

namespace lp::stage {

// The component's position in the context's host order, with *status 1; or, when the platform
// does not know the context or the component, what its lookup gave (it has reported why). The
// identifier is a field of id_length characters, compared byte for byte, so a differently
// spelled identifier is looked up (and kept) on its own. Inline: the call the host makes next
// is found with one comparison of the identifier; the rest is out of line.
int64_t component_position(const char* id, int64_t id_length, const int64_t* host_call_record, int64_t* status);

// Forgets every kept position, as in a freshly loaded module.
void reset_component_positions();

namespace positions {

// Identifiers longer than this are looked up on every call (the host's fields are 40 long).
constexpr int64_t kMaxKeptLength = 64;

struct Entry {
  int64_t length = 0;  // 0 marks an empty slot
  char id[kMaxKeptLength];
  int64_t position;
  std::size_t order;  // its place in Positions::sequence
};

// The positions of one context by identifier: open addressing with linear probing, and the
// identifiers in the order they were first asked for. The host asks for a stage's components in
// the same order on every iteration, so the identifier after the last one found is tried first,
// with one comparison and no hashing.
struct Positions {
  int64_t record = 0;
  bool valid = false;
  std::vector<Entry> slots;  // a power of two in size, at most half full
  std::size_t used = 0;
  std::vector<Entry> sequence;
  std::size_t next = 0;  // the entry of sequence expected next
};

// A few contexts at once, for a host that alternates between its property configurations; a
// context beyond them takes the place of the one used least recently.
constexpr std::size_t kKeptContexts = 4;
struct Kept {
  Positions contexts[kKeptContexts];
  uint64_t last_use[kKeptContexts] = {};
  uint64_t clock = 0;
  std::size_t latest = 0;  // the context of the last call
};
// Constant-initialised: no guard on the calls that read it.
constinit inline Kept kept;

inline void expect_after(Positions& p, std::size_t order) {
  p.next = order + 1 == p.sequence.size() ? 0 : order + 1;
}

// The identifier equals a kept one of the same length, compared eight bytes at a time.
inline bool same_id(const Entry& e, const char* id, int64_t length) {
  if (e.length != length) return false;
  int64_t k = 0;
  for (; k + 8 <= length; k += 8) {
    uint64_t a, b;
    std::memcpy(&a, e.id + k, sizeof a);
    std::memcpy(&b, id + k, sizeof b);
    if (a != b) return false;
  }
  for (; k < length; ++k)
    if (e.id[k] != id[k]) return false;
  return true;
}

// Every other case: another identifier than the one expected, another context, a first call.
int64_t look_up_position(const char* id, int64_t id_length, const int64_t* host_call_record, int64_t* status);

}  // namespace positions

inline int64_t component_position(const char* id, int64_t id_length, const int64_t* host_call_record,
                                  int64_t* status) {
  using namespace positions;
  if (host_call_record != nullptr && id != nullptr) {
    Positions& p = kept.contexts[kept.latest];
    if (p.valid && p.record == *host_call_record && p.next < p.sequence.size() &&
        same_id(p.sequence[p.next], id, id_length)) {
      const Entry& e = p.sequence[p.next];
      expect_after(p, e.order);
      *status = LP_STATUS_OK;
      return e.position;
    }
  }
  return look_up_position(id, id_length, host_call_record, status);
}

}  // namespace lp::stage
