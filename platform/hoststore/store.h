// The shared store's allocator state (private to the platform library).
#pragma once

#include <cstdint>

namespace tp {

// Words the store currently holds (its capacity) and the words in live blocks.
int64_t store_capacity_words();
int64_t store_used_words();
int64_t store_live_blocks();

// Size in words of the live block with this handle; -1 for an unknown or released handle.
int64_t store_block_words(int64_t handle);

// Slides live blocks down over released space; returns how many blocks moved.
int64_t store_compact();

// Releases every block and the store array itself; handles keep growing (never reused).
void store_reset();

// Resets HS_OFFSETS, HS_NCOMP, HS_GLOBAL and HS_USER_CONTROL to their defaults.
void store_records_reset();

}  // namespace tp
