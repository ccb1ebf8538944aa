// The shared store: block allocation, release, growth, compaction and refusal of bad input.
#include "hoststore/store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/context/platform_fixture.h"
#include "thermoplatform/platform.h"

namespace {

using StoreTest = tp_test::PlatformTest;

// Allocations go through alloc_real, which returns a block's handle, offset and length together.
// fill then writes a pattern built from handle and position, and expect_filled finds the block
// again by its handle and checks that pattern. The handle is therefore the lasting identity of a
// block, while its offset holds only until compaction moves it. Tests that expect a refusal or a
// reset also compare the store's own counters of live blocks and used words.
struct Block {
  int64_t handle = 0, offset = 0, words = 0;
};

// The ASSERT macros need a void function, so a failed allocation is only recorded here and the
// caller goes on with whatever the call left in the block.
Block alloc_real(int64_t words) {
  Block b{0, 0, words};
  EXPECT_EQ(HS_AllocReal(&words, &b.handle, &b.offset), HS_OK);
  return b;
}

// Marks every word of a block with a value derived from its handle and position.
void fill(const Block& b) {
  // The address is asked for again for each word, because growth can replace the array and leave a
  // kept pointer stale. Handle 5 gives 5000, 5001 and so on, so patterns of different blocks stay
  // distinct while blocks are no longer than 1000 words.
  for (int64_t k = 0; k < b.words; ++k) *HS_Real(b.offset + k) = 1000.0 * static_cast<double>(b.handle) + static_cast<double>(k);
}

// Looks the block up by handle and ignores b.offset, so it also works after a move. A failed
// ASSERT leaves only this helper; the calling test carries on.
void expect_filled(const Block& b) {
  const int64_t offset = HS_Locate(&b.handle);
  ASSERT_GT(offset, 0);
  for (int64_t k = 0; k < b.words; ++k)
    ASSERT_EQ(*HS_Real(offset + k), 1000.0 * static_cast<double>(b.handle) + static_cast<double>(k))
        << "block " << b.handle << " word " << k;
}

TEST_F(StoreTest, BlocksAreOneBasedDisjointZeroFilledAndShareRealsWithIntegers) {
  int64_t count = 5, h_int = 0, o_int = 0;
  const Block a = alloc_real(3);
  ASSERT_EQ(HS_AllocInt(&count, &h_int, &o_int), HS_OK);
  const Block b = alloc_real(4);
  // Offsets count words from 1, and real and integer blocks share one sequence: three reals at 1
  // to 3, five integers at 4 to 8, the next reals from 9.
  EXPECT_EQ(a.offset, 1);
  EXPECT_EQ(o_int, a.offset + 3);
  EXPECT_EQ(b.offset, o_int + 5);
  EXPECT_NE(a.handle, h_int);
  EXPECT_NE(h_int, b.handle);
  // The zeros must be read before the fills below overwrite them.
  for (int64_t k = 0; k < 3; ++k) EXPECT_EQ(*HS_Real(a.offset + k), 0.0);
  for (int64_t k = 0; k < 5; ++k) EXPECT_EQ(*HS_Int(o_int + k), 0);
  *HS_Int(o_int + 4) = -7;
  fill(a);
  fill(b);
  EXPECT_EQ(*HS_Int(o_int + 4), -7);  // neighbours untouched
  expect_filled(a);
  expect_filled(b);
  EXPECT_EQ(HS_Locate(&h_int), o_int);
}

TEST_F(StoreTest, ReleasedSpaceIsReusedAndTheReleasedHandleIsRefusedEverywhere) {
  const Block a = alloc_real(8), b = alloc_real(8), c = alloc_real(8);
  fill(a);
  fill(c);
  // The middle block is the one released, so the gap has a live block on each side and both can be
  // checked for damage afterwards.
  ASSERT_EQ(HS_Release(&b.handle), HS_OK);
  EXPECT_EQ(HS_Locate(&b.handle), 0);
  EXPECT_EQ(HS_Release(&b.handle), HS_ERR_BAD_HANDLE);
  EXPECT_TRUE(std::isnan(*HS_Real(b.offset)));  // released words show when read through a stale offset
  const Block d = alloc_real(6);  // fits the gap
  EXPECT_EQ(d.offset, b.offset);
  EXPECT_NE(d.handle, b.handle);  // handles are never reused
  // The new block now covers the same words, so this lookup can fail only because it goes by
  // handle and not by place.
  EXPECT_EQ(HS_Locate(&b.handle), 0);
  expect_filled(a);
  expect_filled(c);
}

// Released blocks merge with the free space beside them, whatever the order of release, so the
// store ends up as one gap (or none) again and a block of the whole size fits where they were.
TEST_F(StoreTest, ReleasedSpaceMergesWithItsNeighboursInAnyOrder) {
  // Each row lists indices into run. The last two rows free blocks that are not neighbours first,
  // so their final release has to join gaps on both sides: in {1, 3, 0, 2}, block 2 closes the
  // space between 1 and 3.
  const int64_t orders[][4] = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}};
  for (const auto& order : orders) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<int64_t>(order, order + 4)));
    // Without the reset, the blocks of the previous order would still be live and shift the
    // offsets.
    tp_platform_reset();
    const Block keep_low = alloc_real(3);
    std::vector<Block> run;
    for (int64_t words : {5, 0, 7, 2}) run.push_back(alloc_real(words));
    // A live block above the run cuts it off from the free space behind, so the 15-word block
    // below fits only if all four gaps have become one.
    const Block keep_high = alloc_real(4);
    fill(keep_low);
    fill(keep_high);
    for (int64_t k : order) ASSERT_EQ(HS_Release(&run[static_cast<std::size_t>(k)].handle), HS_OK);
    const Block whole = alloc_real(5 + 1 + 7 + 2);  // a zero-word block occupies one word
    EXPECT_EQ(whole.offset, run[0].offset);
    // A word left over in the gap would have taken this one-word block; instead it lands right
    // after the four words of keep_high.
    EXPECT_EQ(alloc_real(1).offset, keep_high.offset + 4);  // nothing was left in between
    expect_filled(keep_low);
    expect_filled(keep_high);
  }
}

// Blocks reserved and released in reverse, as a call does, come back at the same offsets.
TEST_F(StoreTest, ACallsBlocksReleasedInReverseComeBackAtTheSameOffsets) {
  // This block stays live through all rounds, so the store is never empty and the later blocks
  // start above it.
  const Block keep = alloc_real(6);
  std::vector<int64_t> first;
  for (int round = 0; round < 3; ++round) {
    std::vector<Block> call;
    for (int64_t words : {10, 10, 30, 1}) call.push_back(alloc_real(words));
    std::vector<int64_t> offsets;
    for (const Block& b : call) offsets.push_back(b.offset);
    // Round 0 sets the reference, so its own comparison holds trivially; rounds 1 and 2 do the
    // checking.
    if (round == 0) first = offsets;
    EXPECT_EQ(offsets, first);
    for (auto b = call.rbegin(); b != call.rend(); ++b) ASSERT_EQ(HS_Release(&b->handle), HS_OK);
    EXPECT_EQ(tp::store_live_blocks(), 1);
  }
  // The space above the kept block is whole again, so the next block starts directly after its six
  // words.
  EXPECT_EQ(alloc_real(2).offset, keep.offset + 6);
}

// Many live blocks released in a scattered order: every live one is still found with its
// contents, every released one is refused.
TEST_F(StoreTest, ManyBlocksReleasedOutOfOrderAreFoundOrRefused) {
  std::vector<Block> blocks;
  for (int64_t k = 0; k < 300; ++k) blocks.push_back(alloc_real(1 + k % 5));
  for (const Block& b : blocks) fill(b);
  std::vector<bool> released(blocks.size(), false);
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    const std::size_t pick = (k * 7919) % blocks.size();  // a permutation: 7919 is prime to 300
    // Every third block stays live. For k = 1 the pick is 7919 % 300 = 119, which is released; for
    // k = 3 it is 57, which is kept.
    if (pick % 3 == 0) continue;
    ASSERT_EQ(HS_Release(&blocks[pick].handle), HS_OK);
    released[pick] = true;
  }
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    if (released[k]) {
      EXPECT_EQ(HS_Locate(&blocks[k].handle), 0);
      EXPECT_EQ(HS_Release(&blocks[k].handle), HS_ERR_BAD_HANDLE);
    } else {
      EXPECT_EQ(HS_Locate(&blocks[k].handle), blocks[k].offset);
      expect_filled(blocks[k]);
    }
  }
  // The kept indices are the multiples of three from 0 to 297, which makes 100 of 300.
  EXPECT_EQ(tp::store_live_blocks(), 100);
}

TEST_F(StoreTest, GrowthMovesTheArrayButKeepsOffsetsAndContents) {
  std::vector<Block> blocks;
  const HsWord* first_array = nullptr;
  bool moved = false;
  for (int64_t k = 0; k < 40; ++k) {
    // Lengths run from 50 to 323 words, 7460 in all, which is meant to outgrow the first array.
    blocks.push_back(alloc_real(50 + 7 * k));
    if (first_array == nullptr) first_array = HS_STORE;
    // The flag is latched, because a later array could happen to lie at the first address again.
    moved = moved || HS_STORE != first_array;
    // Filling at once, before the next allocation, makes the contents live through the later moves
    // of the array.
    fill(blocks.back());
  }
  EXPECT_TRUE(moved);
  EXPECT_GE(tp::store_capacity_words(), tp::store_used_words());
  for (const Block& b : blocks) {
    EXPECT_EQ(HS_Locate(&b.handle), b.offset);
    expect_filled(b);
  }
}

TEST_F(StoreTest, CompactionMovesLiveBlocksDownAndLocateFindsThem) {
  const Block a = alloc_real(10), b = alloc_real(20), c = alloc_real(30), d = alloc_real(5);
  for (const Block& x : {a, b, c, d}) fill(x);
  ASSERT_EQ(HS_Release(&a.handle), HS_OK);
  ASSERT_EQ(HS_Release(&c.handle), HS_OK);
  // The result counts the blocks moved: b and d each had a gap below them.
  EXPECT_EQ(tp_store_compact(), 2);
  EXPECT_EQ(HS_Locate(&b.handle), 1);
  // b's 20 words now fill 1 to 20, so d starts at 21 and ends at 25, which is why the next
  // allocation gets 26.
  EXPECT_EQ(HS_Locate(&d.handle), 21);
  expect_filled(b);
  expect_filled(d);
  EXPECT_EQ(tp_store_compact(), 0);  // nothing left to move
  const Block e = alloc_real(4);
  EXPECT_EQ(e.offset, 26);
}

TEST_F(StoreTest, ZeroWordBlocksAreValidAndDistinct) {
  const Block a = alloc_real(0), b = alloc_real(0);
  EXPECT_GT(a.handle, 0);
  EXPECT_GT(a.offset, 0);
  EXPECT_NE(a.offset, b.offset);
  // The block takes up a word in the store, but its recorded length stays the 0 that was asked
  // for.
  EXPECT_EQ(tp::store_block_words(a.handle), 0);
  EXPECT_EQ(HS_Release(&a.handle), HS_OK);
}

TEST_F(StoreTest, BadRequestsAreRefusedAndChangeNothing) {
  const Block keep = alloc_real(12);
  fill(keep);
  // Taken after the one good allocation and compared at the end, so a refused call that still
  // reserved something would show.
  const int64_t used = tp::store_used_words(), live = tp::store_live_blocks();
  struct Case {
    const char* what;
    int64_t count;
    int64_t expected;
  };
  // The extreme values would overflow in code that negates the count or adds to it before
  // checking. The last case is one word above 2^28 = 268435456.
  const Case cases[] = {{"negative count", -1, HS_ERR_NEGATIVE_COUNT},
                        {"most negative count", INT64_MIN, HS_ERR_NEGATIVE_COUNT},
                        {"count beyond any store", INT64_MAX, HS_ERR_NO_MEMORY},
                        {"count just beyond the limit", (int64_t{1} << 28) + 1, HS_ERR_NO_MEMORY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from 99 shows that a refused call itself writes the zeros.
    int64_t handle = 99, offset = 99;
    EXPECT_EQ(HS_AllocReal(&c.count, &handle, &offset), c.expected);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(offset, 0);
    handle = offset = 99;
    EXPECT_EQ(HS_AllocInt(&c.count, &handle, &offset), c.expected);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(offset, 0);
  }
  for (int64_t bad : {int64_t{0}, int64_t{-3}, keep.handle + 1000}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(HS_Release(&bad), HS_ERR_BAD_HANDLE);
    EXPECT_EQ(HS_Locate(&bad), 0);
  }
  int64_t handle = 0, offset = 0;
  // A null count gets the same code as a negative one.
  EXPECT_EQ(HS_AllocReal(nullptr, &handle, &offset), HS_ERR_NEGATIVE_COUNT);
  EXPECT_EQ(HS_Release(nullptr), HS_ERR_BAD_HANDLE);
  EXPECT_EQ(HS_Locate(nullptr), 0);
  EXPECT_EQ(tp::store_used_words(), used);
  EXPECT_EQ(tp::store_live_blocks(), live);
  expect_filled(keep);
}

TEST_F(StoreTest, ResetReleasesEverythingAndOldHandlesStayUnknown) {
  const Block a = alloc_real(3);
  tp_platform_reset();
  EXPECT_EQ(tp::store_live_blocks(), 0);
  EXPECT_EQ(HS_Locate(&a.handle), 0);
  EXPECT_EQ(HS_Release(&a.handle), HS_ERR_BAD_HANDLE);
  const Block b = alloc_real(3);
  // The reset restarts the offsets at 1 but not the handles, so a handle kept from before cannot
  // name a new block.
  EXPECT_NE(b.handle, a.handle);
  EXPECT_EQ(b.offset, 1);
}

TEST_F(StoreTest, RecordsHoldTheirDefaults) {
  EXPECT_EQ(HS_USER_CONTROL[0], HS_MISSING_VALUE);
  EXPECT_EQ(HS_USER_CONTROL[6], 1.0);
  EXPECT_EQ(HS_USER_CONTROL[7], 10.0);
  EXPECT_EQ(HS_USER_CONTROL[8], 3000.0);
  EXPECT_EQ(HS_GLOBAL[7], 0);
  // The records are writable, so they are changed first to show that the reset puts the defaults
  // back.
  HS_USER_CONTROL[0] = 5.0;
  HS_GLOBAL[7] = 2;
  tp_platform_reset();
  EXPECT_EQ(HS_USER_CONTROL[0], HS_MISSING_VALUE);
  EXPECT_EQ(HS_GLOBAL[7], 0);
}

}  // namespace
