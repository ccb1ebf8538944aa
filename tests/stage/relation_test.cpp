// The per-component stage relation at the boundary between its two forms.
#include "stage/relation.h"

#include <gtest/gtest.h>

namespace lp::stage {
namespace {

// K = 1 belongs to the divided form: both forms give y - f·x there, but only the divided one
// has the K slope -w/K², which every K-derivative term of the row takes.
TEST(StageRelation, KOfOneTakesTheDividedForm) {
  const RelationPoint at_one{1.0, 0.4, 0.3, 0.9, 1.05, 0.2};
  const double w = 0.4 - (1.0 - 0.9) * 0.2;
  EXPECT_TRUE(divides_by_K(at_one));
  EXPECT_DOUBLE_EQ(relation_residual(at_one), w - 1.05 * 0.9 * 0.3);
  EXPECT_DOUBLE_EQ(relation_slopes(at_one).d_dK, -w);
  RelationPoint below = at_one;
  below.K = 0.9999999999999999;
  EXPECT_FALSE(divides_by_K(below));
  EXPECT_DOUBLE_EQ(relation_slopes(below).d_dK, -1.05 * 0.9 * 0.3);
}

}  // namespace
}  // namespace lp::stage
