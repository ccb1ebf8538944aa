// The platform's shared store filled to its capacity, so that the next block reserved in it makes
// it grow: the store moves to a new array and frees the old one, and any address kept into the old
// array reads freed memory, which the sanitizer reports.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "hoststore/store.h"
#include "params/host_call.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace lp::testing {

// Between module calls only: the store is compacted (offsets move; contexts and blocks are found
// again by their handles), then one block takes every word left. Returns the block's handle.
inline int64_t fill_store_to_capacity() {
  tp_store_compact();
  const int64_t room = tp::store_capacity_words() - tp::store_used_words();
  int64_t handle = 0, offset = 0;
  EXPECT_EQ(HS_AllocReal(&room, &handle, &offset), HS_OK);
  EXPECT_EQ(tp::store_capacity_words(), tp::store_used_words());
  return handle;
}

// The same packed call twice: once on a store with room, once on a full store that the call makes
// grow. Both end at status 1 with the same liquids (inputs x1 and x2, n elements each).
inline void expect_the_same_liquids_on_a_full_store(const e2e::PackedCall& call, LM55IF_Procedure* entry, int64_t n,
                                                    int x1, int x2) {
  e2e::PackedCall roomy = call, full = call;
  roomy.call(entry, LP_ICALL_NORMAL);
  ASSERT_EQ(roomy.status, LP_STATUS_OK);
  const int64_t capacity = tp::store_capacity_words();
  fill_store_to_capacity();
  full.call(entry, LP_ICALL_NORMAL);
  EXPECT_GT(tp::store_capacity_words(), capacity);  // the store did grow in the call
  EXPECT_EQ(full.status, LP_STATUS_OK);
  EXPECT_EQ(full.vec(x1, n), roomy.vec(x1, n));
  EXPECT_EQ(full.vec(x2, n), roomy.vec(x2, n));
}

}  // namespace lp::testing
