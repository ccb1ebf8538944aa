#include "params/work_block.h"

#include <algorithm>

#include "hostlink/export_guard.h"
#include "hostlink/messages.h"
#include "localprops/host_abi.h"
#include "thermoplatform/platform.h"

namespace lp::params {
namespace {

void release(WorkBlockState& b) {
  if (b.handle != 0) HS_Release(&b.handle);
  b.handle = 0;
  b.components = 0;
}

void reserve(WorkBlockState& b, int64_t n, int64_t& base) {
  if (n < 0 || n > kWorkBlockLargestCount) {
    b.last_code = n < 0 ? HS_ERR_NEGATIVE_COUNT : HS_ERR_NO_MEMORY;
    base = 0;
    return;
  }
  const int64_t count = kWorkBlockWordsPerComponent * n;
  b.last_code = HS_AllocReal(&count, &b.handle, &base);
  b.components = b.last_code == HS_OK ? n : 0;
}

// A block that is no longer in the store (the host's platform was reset under it) is reserved
// anew rather than used at offset 0.
void locate(WorkBlockState& b, int64_t n, int64_t& base) {
  base = HS_Locate(&b.handle);
  if (base == 0) {
    b.handle = 0;
    b.components = 0;
    reserve(b, n, base);
  }
}

}  // namespace

WorkBlockState& work_block() {
  static WorkBlockState state;
  return state;
}

void reset_work_block() { work_block() = WorkBlockState{}; }

void work_block_offsets(int64_t n, int64_t& base, int64_t* offsets, int64_t icall) {
  WorkBlockState& b = work_block();
  const bool have = b.handle != 0;
  if (icall == LP_ICALL_RELEASE) {
    release(b);
  } else if (!have) {
    reserve(b, n, base);
  } else if (icall != LP_ICALL_LOCATE && n > b.components) {
    release(b);
    reserve(b, n, base);
  } else {
    locate(b, n, base);
  }
  // Wrapping arithmetic: a base or count the caller made up gives made-up offsets, not overflow.
  for (int64_t k = 1; k < kWorkBlockVectors; ++k)
    offsets[k - 1] = static_cast<int64_t>(static_cast<uint64_t>(base) + static_cast<uint64_t>(k) * static_cast<uint64_t>(n));
}

bool work_block_ready(int64_t n, int64_t base) {
  const WorkBlockState& b = work_block();
  return b.handle != 0 && base != 0 && n <= b.components;
}

}  // namespace lp::params

namespace {

// The export's refusals: a count the block cannot be made for, or a block the store could not
// give. base and every offset are 0 then, never offsets made from a count that means nothing.
void refuse_work_block(int64_t n, int64_t& base, int64_t* offsets, int64_t icall) {
  std::fill(offsets, offsets + (lp::params::kWorkBlockVectors - 1), int64_t{0});
  if (icall == LP_ICALL_RELEASE) return;  // the release needs no count, and base stays as passed
  base = 0;
  if (n < 1 || n > lp::params::kWorkBlockLargestCount) {
    const int64_t largest = lp::params::kWorkBlockLargestCount;
    lp::message(lp::kSeverityError,
                "GPLAWS-F-No work block for %I64d components: the count must be 1 to %I64d. Base and offsets are 0.",
                &n, &largest);
  } else {
    const int64_t words = lp::params::kWorkBlockWordsPerComponent * n, code = lp::params::work_block().last_code;
    lp::message(lp::kSeverityError,
                "GPLAWS-F-The store could not give a work block of %I64d reals (code %I64d). Base and offsets are 0.",
                &words, &code);
  }
}

}  // namespace

extern "C" void GPLAWS(const int64_t* n, int64_t* base, int64_t* o1, int64_t* o2, int64_t* o3, int64_t* o4,
                       int64_t* o5, int64_t* o6, int64_t* o7, int64_t* o8, int64_t* o9, int64_t* o10, int64_t* o11,
                       int64_t* o12, int64_t* o13, int64_t* o14, int64_t* o15, int64_t* o16, int64_t* o17,
                       int64_t* o18, int64_t* o19, int64_t* o20, int64_t* o21, int64_t* o22, const int64_t* icall) {
  lp::guarded("GPLAWS", nullptr, [&] {
    using namespace lp::params;
    int64_t offsets[kWorkBlockVectors - 1];
    const bool countable = *n >= 1 && *n <= kWorkBlockLargestCount;
    if (countable || *icall == LP_ICALL_RELEASE) work_block_offsets(countable ? *n : 0, *base, offsets, *icall);
    if (!countable || (*icall != LP_ICALL_RELEASE && !work_block_ready(*n, *base))) refuse_work_block(*n, *base, offsets, *icall);
    int64_t* out[] = {o1, o2, o3, o4, o5, o6, o7, o8, o9, o10, o11, o12, o13, o14, o15, o16, o17, o18, o19, o20, o21, o22};
    for (int k = 0; k < kWorkBlockVectors - 1; ++k) *out[k] = offsets[k];
  });
}
