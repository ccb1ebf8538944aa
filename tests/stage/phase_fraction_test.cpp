// SPPHASEF through its host entry point: the residual 1 - a·b, its derivatives, and the history
// in the host's work array that gives a slope to the variable that has been falling once both
// have collapsed to zero.
#include "stage/phase_fraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "hostlink/options.h"
#include "stage/stage_conformance.h"

namespace lp::testing {
namespace {

struct Result {
  double r;
  double d_da;
  double d_db;
  int64_t status;
};

class PhaseFractionTest : public StageTest {
 protected:
  // One call at time t with the work array w; the entries it does not write keep their canaries.
  Result call(double a, double b, double t, int64_t mode = LP_MODE_VALUES_AND_DERIVATIVES, double* work = nullptr) {
    options.answers[LP_OPTION_TIME] = {0, 0, t};
    double inputs[] = {kStageCanary, b, kStageCanary, a};
    const int64_t input_offsets[] = {4, 2};
    const int64_t output_offsets[] = {2};
    double outputs[] = {kStageCanary, kStageCanary, kStageCanary};
    const int64_t ld = 3;
    double derivs[7] = {kStageCanary, kStageCanary, kStageCanary, kStageCanary,
                        kStageCanary, kStageCanary, kStageCanary};
    int64_t status = kHostStatus;
    const int64_t record = 0, reserved = 0;
    LM55IF_SPPHASEF(inputs, nullptr, outputs, nullptr, input_offsets, output_offsets, &status, &record,
                    work != nullptr ? work : w, &reserved, derivs + 1, &ld, &reserved, &mode);
    EXPECT_TRUE(is_canary(outputs[0]) && is_canary(outputs[2]));
    for (int i : {0, 2, 3, 5, 6}) EXPECT_TRUE(is_canary(derivs[i])) << "derivative slot " << i;
    return {outputs[1], derivs[1], derivs[1 + ld], status};
  }
  void expect_slopes(const Result& got, double d_da, double d_db) {
    EXPECT_EQ(got.d_da, d_da);
    EXPECT_EQ(got.d_db, d_db);
    EXPECT_EQ(got.status, LP_STATUS_OK);
  }
  double counter() const { return w[kPfCounter]; }

  double w[kPfSlotCount] = {};  // a fresh array as the host hands it over
};

constexpr double kFalling = -1e-4;
constexpr double kFallback = -1e-13;

TEST_F(PhaseFractionTest, ProductResidualAndItsSlopes) {
  const Result r = call(2.0, 0.5, 0.0);
  EXPECT_EQ(r.r, 0.0);
  expect_slopes(r, -0.5, -2.0);
  EXPECT_EQ(w[kPfMarker], 999.0);
  // 1e-13 itself is not small.
  expect_slopes(call(1e-13, 0.0, 0.0), -0.0, -1e-13);
  const Result mixed = call(0.0, 3.0, 0.0);
  EXPECT_EQ(mixed.r, 1.0);
  expect_slopes(mixed, -3.0, -0.0);
}

TEST_F(PhaseFractionTest, FirstCallOnAFreshArraySeesNothingFalling) {
  w[kPfCounter] = 0.0;
  const Result r = call(0.0, 0.0, 0.0);
  EXPECT_EQ(r.r, 1.0);
  expect_slopes(r, kFallback, kFallback);
  EXPECT_EQ(counter(), 1.0);
  EXPECT_EQ(w[kPfLatestA], 0.0);
  EXPECT_EQ(w[kPfEarlierB], 0.0);
}

// A walk through collapsed states at one time value: the latest pair is asked first, then the
// one before it; a before b.
TEST_F(PhaseFractionTest, HistoryWalk) {
  expect_slopes(call(9e-14, 5e-14, 1.0), kFallback, kFallback);  // seeds the history
  EXPECT_EQ(counter(), 1.0);
  expect_slopes(call(9e-14, 5e-14, 1.0), kFallback, kFallback);  // both flat
  EXPECT_EQ(counter(), 2.0);
  expect_slopes(call(-2e-14, 5e-14, 1.0), kFalling, 0.0);  // a fell since the latest evaluation
  EXPECT_EQ(counter(), 2.0);                               // 2 mod 6
  expect_slopes(call(-2e-14, -6e-14, 1.0), 0.0, kFalling);  // b fell since the latest
  expect_slopes(call(-2e-14, -6e-14, 1.0), 0.0, kFalling);  // b fell since the one before
  expect_slopes(call(-2e-14, -6e-14, 1.0), kFallback, kFallback);  // both flat on both pairs
  expect_slopes(call(-1.5e-13, -6e-14, 1.0), kFalling, 0.0);       // a fell since the latest
  expect_slopes(call(-1.5e-13, -6e-14, 1.0), kFalling, 0.0);       // a fell since the one before
  expect_slopes(call(-2.6e-13, -1.7e-13, 1.0), kFalling, 0.0);     // both fell: a decides
  expect_slopes(call(-2.6e-13, -1.7e-13, 1.0), kFalling, 0.0);     // both below the pair before: a
  expect_slopes(call(-2.6e-13, -1.7e-13, 1.0), kFallback, kFallback);
  // A fall of 1e-13 or less does not count.
  expect_slopes(call(-3.5e-13, -2.6e-13, 1.0), kFallback, kFallback);
  EXPECT_EQ(w[kPfLatestA], -3.5e-13);
  EXPECT_EQ(w[kPfEarlierA], -2.6e-13);
}

TEST_F(PhaseFractionTest, ValuesOnlyCallsLeaveTheHistory) {
  call(9e-14, 5e-14, 1.0);
  const Result r = call(-5e-13, -5e-13, 1.0, LP_MODE_VALUES);
  EXPECT_EQ(r.status, LP_STATUS_OK);
  EXPECT_EQ(r.r, 1.0 - 25e-26);
  EXPECT_TRUE(is_canary(r.d_da));
  EXPECT_EQ(w[kPfLatestA], 9e-14);
  EXPECT_EQ(w[kPfEarlierB], 5e-14);
  // So the next derivative evaluation still compares with the earlier state.
  expect_slopes(call(-5e-13, -5e-13, 1.0, LP_MODE_DERIVATIVES), kFalling, 0.0);
  for (int64_t idle : {1, 2, 5}) {
    const Result o = call(0.0, 0.0, 1.0, idle);
    EXPECT_TRUE(is_canary(o.r));
    EXPECT_TRUE(is_canary(o.d_da));
    EXPECT_EQ(o.status, LP_STATUS_OK);
  }
}

// The counter counts fallbacks, wraps modulo 6 when a falling variable decides and starts again
// at 0 once the time value has advanced.
TEST_F(PhaseFractionTest, TimeAdvancingResetsTheCounter) {
  call(0.0, 0.0, 2.0);
  for (int k = 0; k < 7; ++k) call(0.0, 0.0, 2.0);
  EXPECT_EQ(counter(), 8.0);
  call(-1e-12, 0.0, 2.0);
  EXPECT_EQ(counter(), 2.0);
  EXPECT_EQ(w[kPfTime], 2.0);
  call(-1e-12, 0.0, 2.0 + 1e-14);  // not an advance; a is still below the pair before
  EXPECT_EQ(counter(), 2.0);
  call(-1e-12, 0.0, 2.0 + 2e-14);
  EXPECT_EQ(counter(), 3.0);
  call(-1e-12, 0.0, 2.5);
  EXPECT_EQ(counter(), 1.0);  // reset, then this call's fallback
  EXPECT_EQ(w[kPfTime], 2.5);
  call(5.0, 5.0, 3.0);
  EXPECT_EQ(counter(), 0.0);
  // A marker within 1 of 999 counts as initialised: the history is not seeded again.
  w[kPfMarker] = 998.5;
  w[kPfLatestA] = 1e-12;
  expect_slopes(call(0.0, 0.0, 3.0), kFalling, 0.0);
}

// A value that is not a finite number is refused before anything is computed: the history in
// the work array stays as it was, so the next evaluation still sees which variable fell.
TEST_F(PhaseFractionTest, NonFiniteInputsAreRefused) {
  call(2e-13, 5e-14, 1.0);
  const double nan = std::nan(""), inf = INFINITY;
  struct Case {
    double a;
    double b;
  };
  const Case cases[] = {{nan, 0.0}, {0.0, nan}, {inf, 0.0}, {1.0, -inf}};
  for (const Case& c : cases) {
    for (int64_t mode : {LP_MODE_VALUES, LP_MODE_DERIVATIVES, LP_MODE_VALUES_AND_DERIVATIVES}) {
      SCOPED_TRACE(::testing::Message() << "a " << c.a << ", b " << c.b << ", mode " << mode);
      double before[kPfSlotCount];
      std::copy(std::begin(w), std::end(w), before);
      const Result o = call(c.a, c.b, 2.0, mode);
      EXPECT_EQ(o.status, LP_STATUS_FAILED);
      EXPECT_TRUE(is_canary(o.r));
      EXPECT_TRUE(is_canary(o.d_da) && is_canary(o.d_db));
      EXPECT_TRUE(std::equal(std::begin(w), std::end(w), before));
      expect_one_error("SPPHASEF-F-An input value is not a finite number");
    }
  }
  // A call that computes nothing reads neither value.
  EXPECT_EQ(call(nan, nan, 2.0, 1).status, LP_STATUS_OK);
  EXPECT_TRUE(sink.lines.empty());
  expect_slopes(call(0.0, 5e-14, 2.0), kFalling, 0.0);
}

// A fresh work array is seeded with a and b on every call, also on one that computes nothing: a
// value that is not a finite number is refused before it goes into the history.
TEST_F(PhaseFractionTest, FreshArrayIsNeverSeededWithAValueThatIsNotFinite) {
  for (const int64_t mode : {1, 2})
    for (const double bad : {std::nan(""), -std::numeric_limits<double>::infinity()}) {
      SCOPED_TRACE(::testing::Message() << "a " << bad << ", mode " << mode);
      std::fill(std::begin(w), std::end(w), 0.0);
      const Result o = call(bad, 0.5, 1.0, mode);
      EXPECT_EQ(o.status, LP_STATUS_FAILED);
      EXPECT_TRUE(std::all_of(std::begin(w), std::end(w), [](double v) { return v == 0.0; }));
      expect_one_error("SPPHASEF-F-An input value is not a finite number");
    }
}

TEST_F(PhaseFractionTest, MissingWorkArrayOrBadLeadingDimension) {
  double inputs[] = {0.5, 0.5};
  const int64_t input_offsets[] = {1, 2}, output_offsets[] = {1};
  double r = kStageCanary, derivs[2] = {kStageCanary, kStageCanary};
  int64_t status = kHostStatus;
  const int64_t zero = 0, mode = LP_MODE_VALUES_AND_DERIVATIVES;
  LM55IF_SPPHASEF(inputs, nullptr, &r, nullptr, input_offsets, output_offsets, &status, &zero, nullptr, &zero, derivs,
                  &zero, &zero, &mode);
  EXPECT_EQ(status, LP_STATUS_FAILED);
  expect_one_error("SPPHASEF-F-No work array passed by the host");
  LM55IF_SPPHASEF(inputs, nullptr, &r, nullptr, input_offsets, output_offsets, &status, &zero, w, &zero, derivs,
                  &zero, &zero, &mode);
  EXPECT_EQ(status, LP_STATUS_FAILED);
  expect_one_error("SPPHASEF-F-Leading dimension 0 of the derivative array is below 1 rows");
  EXPECT_TRUE(is_canary(r) && is_canary(derivs[0]) && is_canary(derivs[1]));
}

}  // namespace
}  // namespace lp::testing
