// The tolerance plan seen from outside: move one stored value of data set 1 far from the fit,
// call again at the same state and see whether the data-set number came back negated.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "params/host_call.h"
#include "procif/dataset_store.h"

namespace lp::testing::e2e {

// The member's element at index (1-based, unused trailing indices 1) is moved; the call must
// store the new fit there again whether or not it tested it.
inline bool negated_after_moving(PackedCall& call, LM55IF_Procedure* entry, datasets::Member member,
                                 const int64_t (&index)[3]) {
  double& stored = datasets::record(1)->member(member)(index[0], index[1], index[2]);
  const double fresh = stored;
  stored = fresh * 1.5 + 1.0;
  call.call(entry, 0);
  EXPECT_EQ(stored, fresh);
  return call.dataset() < 0;
}

}  // namespace lp::testing::e2e
