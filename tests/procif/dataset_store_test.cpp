/*
 * Exercises a store of numbered data sets, each a record whose member arrays are absent until
 * allocated. Creation hands out a number as a double; record_number rounds such a double to an
 * integer, record finds the set by that integer, and find_member goes from the double straight to
 * a member array. The store is shared by the whole process, so the fixture resets it around each
 * test. The tests cover numbering, growth, release, rounding, element order and shapes, and then
 * check that refused or failed allocations leave earlier contents as they were.
 */
#include "procif/dataset_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "procif/allocation_faults.h"

namespace lp::datasets {
namespace {

class DataSetStore : public ::testing::Test {
 protected:
  void SetUp() override { reset_store(); }
  void TearDown() override {
    // Faults are cleared as well as the store, so a test that stops early with a failure still
    // armed cannot break the next one.
    reset_allocation_faults();
    reset_store();
  }

  static double create() {
    // Neither start value is a valid outcome, so a creation that leaves its outputs unwritten is
    // noticed.
    double number = -1.0;
    int64_t status = -1;
    new_data_set(&number, &status);
    EXPECT_EQ(status, 0);
    return number;
  }
};

// Fills AKVL(1, 2, 3) of data set k with values that identify k, element and position.
void fill_identifiable(int64_t k) {
  Record* set = record(k);
  // A failed ASSERT here only leaves this helper; the calling test runs on.
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(allocate(*set, Member::AKVL, {1, 2, 3}), 0);
  // For example, element (1, 2, 3) of set 14 holds 14023, so a value found in the wrong set or
  // position shows where it came from.
  for (int64_t i = 1; i <= 2; ++i)
    for (int64_t c = 1; c <= 3; ++c) set->member(Member::AKVL)(1, i, c) = 1000.0 * k + 10.0 * i + c;
}

void expect_identifiable(int64_t k) {
  SCOPED_TRACE("data set " + std::to_string(k));
  const Array* akvl = find_member(static_cast<double>(k), Member::AKVL);
  ASSERT_NE(akvl, nullptr);
  for (int64_t i = 1; i <= 2; ++i)
    for (int64_t c = 1; c <= 3; ++c) EXPECT_EQ((*akvl)(1, i, c), 1000.0 * k + 10.0 * i + c);
}

TEST_F(DataSetStore, NumbersFromOneWithAllMembersAbsent) {
  EXPECT_FALSE(store().exists);
  EXPECT_EQ(create(), 1.0);
  EXPECT_EQ(create(), 2.0);
  EXPECT_EQ(store().capacity, kInitialCapacity);
  for (int m = 0; m < kMemberCount; ++m) EXPECT_EQ(find_member(2.0, static_cast<Member>(m)), nullptr);
}

TEST_F(DataSetStore, GrowthPastFourteenKeepsEverySetAndMovesStorage) {
  // Addresses of the element storage, taken before later growth, to show that growing the record
  // array keeps each member's buffer instead of copying it.
  std::vector<const double*> storage;
  for (int64_t k = 1; k <= 30; ++k) {
    ASSERT_EQ(create(), static_cast<double>(k));
    fill_identifiable(k);
    storage.push_back(record(k)->member(Member::AKVL).data());
    if (k == 14) {
      EXPECT_EQ(store().capacity, 14);
    }
    if (k == 15) {
      EXPECT_EQ(store().capacity, 28);
    }
  }
  // Capacity grows by a fixed 14, not by doubling: 14, 28 at the fifteenth set, 42 at the
  // twenty-ninth.
  EXPECT_EQ(store().capacity, 42);
  EXPECT_EQ(store().count, 30);
  for (int64_t k = 1; k <= 30; ++k) {
    expect_identifiable(k);
    EXPECT_EQ(record(k)->member(Member::AKVL).data(), storage[k - 1]) << "member storage was not moved";
  }
}

// A number kept from before a release (a procedure's state vector holds one) must never name a
// data set made after it: numbers go on from the last one given, through every release.
TEST_F(DataSetStore, ReleaseAllNeverGivesANumberAgain) {
  for (int k = 0; k < 16; ++k) create();
  release_all();
  EXPECT_FALSE(store().exists);
  EXPECT_EQ(store().count, 0);
  for (int64_t k = 1; k <= 17; ++k) EXPECT_EQ(find_member(static_cast<double>(k), Member::AKVL), nullptr) << k;
  EXPECT_EQ(create(), 17.0);
  EXPECT_EQ(store().capacity, kInitialCapacity);
  for (int64_t k = 1; k <= 16; ++k) EXPECT_EQ(record(k), nullptr) << k;
  fill_identifiable(17);
  expect_identifiable(17);
  // Makes 18 to 32, so sixteen sets are live and the initial capacity of 14 is exceeded while
  // numbers no longer start at 1.
  for (int k = 0; k < 15; ++k) create();  // growth after a release
  expect_identifiable(17);
  EXPECT_EQ(record_number(32.0), 32);
  EXPECT_EQ(record_number(33.0), 0);
  release_all();
  release_all();  // releasing an empty store does nothing
  EXPECT_FALSE(store().exists);
  EXPECT_EQ(create(), 33.0);
  reset_store();  // as loaded: from 1 again
  EXPECT_EQ(create(), 1.0);
}

TEST_F(DataSetStore, RoundingOfDataSetNumbers) {
  for (int k = 0; k < 3; ++k) create();
  const double inf = std::numeric_limits<double>::infinity();
  // The sign is dropped and halves round up in magnitude, so -2.5 names set 3. The value just
  // below 0.5 must give 0, although adding 0.5 to it in double arithmetic yields exactly 1.0. NaN,
  // infinities and magnitudes beyond int64_t, such as 9.3e18, give 0, which stands for no data
  // set.
  const struct {
    double number;
    int64_t record;
  } cases[] = {
      {2.5, 3},
      {-2.5, 3},
      {-3.0, 3},
      {2.4999999999999996, 2},
      {1.4999999999999998, 1},
      {0.9999999999999999, 1},
      {0.5, 1},
      {0.4, 0},
      {0.49999999999999994, 0},
      {-0.0, 0},
      {3.4, 3},
      {3.5, 0},  // names data set 4, which does not exist
      {std::nan(""), 0},
      {inf, 0},
      {-inf, 0},
      {1e300, 0},
      {9.3e18, 0},
      {-9.3e18, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(record_number(c.number), c.record);
    EXPECT_EQ(record(record_number(c.number)) != nullptr, c.record != 0);
  }
}

TEST_F(DataSetStore, ElementsAreOneBasedWithTheLastIndexFastest) {
  Record* set = record(static_cast<int64_t>(create()));
  ASSERT_EQ(allocate(*set, Member::AHL, {2, 3, 2}), 0);
  Array& ahl = set->member(Member::AHL);
  EXPECT_EQ(ahl.rank(), 3);
  EXPECT_EQ(ahl.extent(1), 2);
  EXPECT_EQ(ahl.extent(2), 3);
  EXPECT_EQ(ahl.extent(3), 2);
  EXPECT_EQ(ahl.size(), 12);
  for (int64_t i = 0; i < ahl.size(); ++i) EXPECT_EQ(ahl.data()[i], 0.0) << "allocated members start at 0";
  // With extents {2, 3, 2} the offset is ((i-1)*3 + (j-1))*2 + (k-1): (2, 3, 2) lands at 11, the
  // last element, and (1, 2, 1) at 2.
  ahl(2, 3, 2) = 7.0;
  ahl(1, 2, 1) = 5.0;
  EXPECT_EQ(ahl.data()[11], 7.0);
  EXPECT_EQ(ahl.data()[2], 5.0);
  // Stepping the pointer from at() by one advances the last index, so a run along it can be read
  // contiguously.
  EXPECT_EQ(ahl.at(1, 2, 1)[1], ahl(1, 2, 2));

  ASSERT_EQ(allocate(*set, Member::MW, {4}), 0);
  set->member(Member::MW)(4) = 44.0;
  EXPECT_EQ(find_member(1.0, Member::MW)->extent(1), 4);
  EXPECT_EQ((*find_member(1.0, Member::MW))(4), 44.0);
}

TEST_F(DataSetStore, ShapesFromTheRolesOfTheDimensions) {
  Record* set = record(static_cast<int64_t>(create()));
  // The three sizes passed to shape_of, 2, 5 and 3, all differ, so an exchanged dimension cannot
  // go unnoticed.
  const struct {
    Member member;
    std::vector<int64_t> extents;
  } cases[] = {
      {Member::AKVL, {2, 5, 3}}, {Member::AHL, {2, 5, 3}}, {Member::AVL, {2, 3}}, {Member::AHV, {5, 3}},
      {Member::AVV, {3}},        {Member::MW, {5}},        {Member::AKLL, {5, 3}}, {Member::ASW, {3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(layout(c.member).name);
    const Shape shape = shape_of(c.member, 2, 5, 3);
    ASSERT_EQ(shape.rank, static_cast<int>(c.extents.size()));
    for (int d = 0; d < shape.rank; ++d) EXPECT_EQ(shape.extent[d], c.extents[d]);
    ASSERT_EQ(allocate(*set, c.member, shape), 0);
    for (int d = 0; d < shape.rank; ++d) EXPECT_EQ(set->member(c.member).extent(d + 1), c.extents[d]);
  }
  // One extent, where AKVL needs three.
  Shape wrong = shape_of(Member::AVV, 1, 1, 3);
  EXPECT_EQ(allocate(*set, Member::AKVL, wrong), kBadShape);
}

TEST_F(DataSetStore, BadShapesAreRefusedAndChangeNothing) {
  Record* set = record(static_cast<int64_t>(create()));
  ASSERT_EQ(allocate(*set, Member::AVL, {1, 2}), 0);
  set->member(Member::AVL)(1, 1) = 3.0;
  // Each extent fits in int64_t but the element count does not: huge * 4 is about twice the
  // largest value.
  const int64_t huge = std::numeric_limits<int64_t>::max() / 2;
  EXPECT_EQ(allocate(*set, Member::AVL, {2}), kBadShape) << "AVL has rank 2";
  EXPECT_EQ(allocate(*set, Member::AVL, {-1, 2}), kBadShape);
  EXPECT_EQ(allocate(*set, Member::AVL, {huge, 4}), kBadShape);
  EXPECT_EQ(allocate(*set, Member::AKVL, {huge, huge, 3}), kBadShape);
  EXPECT_EQ(set->member(Member::AVL).extent(1), 1);
  EXPECT_EQ(set->member(Member::AVL)(1, 1), 3.0);
  // A refused allocation of an absent member leaves it absent, not empty.
  EXPECT_EQ(find_member(1.0, Member::AKVL), nullptr);
  // A member with no components is present, and empty.
  EXPECT_EQ(allocate(*set, Member::MW, {0}), 0);
  EXPECT_NE(find_member(1.0, Member::MW), nullptr);
  EXPECT_EQ(find_member(1.0, Member::MW)->size(), 0);
}

TEST_F(DataSetStore, AllocationFailureChangesNothing) {
  double number = -7.0;
  int64_t status = 0;

  // The first data set: the record array itself cannot be had.
  allocation_faults().fail_after = 0;
  new_data_set(&number, &status);
  EXPECT_EQ(status, kAllocationFailed);
  EXPECT_FALSE(store().exists);
  EXPECT_EQ(store().count, 0);
  EXPECT_EQ(number, -7.0);

  // Growth at the fifteenth data set.
  for (int64_t k = 1; k <= 14; ++k) {
    create();
    fill_identifiable(k);
  }
  allocation_faults().fail_after = 0;
  new_data_set(&number, &status);
  EXPECT_EQ(status, kAllocationFailed);
  EXPECT_EQ(store().count, 14);
  EXPECT_EQ(store().capacity, 14);
  for (int64_t k = 1; k <= 14; ++k) expect_identifiable(k);
  EXPECT_EQ(create(), 15.0) << "a later creation succeeds with the next number";

  // A member: the old contents stay.
  allocation_faults().fail_after = 0;
  // The new shape is larger than the old {1, 2, 3}, and the old array must survive, so it may be
  // given up only once the new storage has been obtained.
  EXPECT_EQ(allocate(*record(3), Member::AKVL, {2, 5, 3}), kAllocationFailed);
  expect_identifiable(3);
  EXPECT_EQ(record(3)->member(Member::AKVL).extent(1), 1);
}

}  // namespace
}  // namespace lp::datasets
