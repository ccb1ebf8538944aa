// GPLAWS: the work block in the host's shared store that flash3_par and llekc_par put their
// per-component scratch vectors in. One block of 25 * n reals lives for the life of the module:
// reserved by the first caller, reserved anew when a call has more components than it was made
// for, found again on every call (its offset may change between calls) and released by the
// first call with ICALL = 2. A caller uses 23 vectors of n reals: base and o_k = base + k * n,
// k = 1 to 22. The last two vectors' room (25 against 23) is reserved but never used: the block
// is the host's to see (GPLAWS is exported, and the block stays in the host's shared store between
// calls), so its size stays as hosts know it.
#pragma once

#include <cstdint>

namespace lp::params {

inline constexpr int64_t kWorkBlockVectors = 23;
inline constexpr int64_t kWorkBlockWordsPerComponent = 25;
// The largest count a block is reserved for; larger ones are refused before they are multiplied
// (the store holds far fewer words: it refuses what it cannot hold).
inline constexpr int64_t kWorkBlockLargestCount = int64_t{1} << 32;

// Module-wide state of the work block.
struct WorkBlockState {
  int64_t handle = 0;        // 0: no block
  int64_t components = 0;    // n_b, the component count it was reserved for
  int64_t last_code = 0;     // the allocator's code of the latest reservation (HS_OK = 0)
};
WorkBlockState& work_block();
void reset_work_block();  // tests: forget the block (without releasing it)

// The block for n components by ICALL (1 precall, 2 release, 99 locate or reserve, other values
// a normal call), base its offset and offsets[k - 1] = base + k * n. A block that could not be
// reserved leaves handle 0 (and base 0).
void work_block_offsets(int64_t n, int64_t& base, int64_t* offsets, int64_t icall);

// The block holds the 23 vectors of n components (after work_block_offsets in this call).
bool work_block_ready(int64_t n, int64_t base);

}  // namespace lp::params
