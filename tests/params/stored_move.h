// The tolerance plan seen from outside: move one stored value of data set 1 far from the fit,
// call again at the same state and see whether the data-set number came back negated.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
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
  call.call(entry, LP_ICALL_NORMAL);
  EXPECT_EQ(stored, fresh);
  return call.dataset() < 0;
}

// One row of a procedure's tolerance plan as seen from outside: the stored value moved, and
// whether the block holding it is tested for the phases a case has present.
template <class Presence>
struct Moved {
  const char* name;
  datasets::Member member;
  int64_t index[3];
  bool (*tested)(const Presence&);
};

// Each row in turn: the data-set number comes back negated exactly when the row is tested for p.
template <class Presence, std::size_t N>
void expect_tested_as_planned(PackedCall& call, LM55IF_Procedure* entry, const Moved<Presence> (&moves)[N],
                              const Presence& p) {
  for (const Moved<Presence>& m : moves) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(negated_after_moving(call, entry, m.member, m.index), m.tested(p));
  }
}

}  // namespace lp::testing::e2e
