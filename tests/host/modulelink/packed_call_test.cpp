#include "modulelink/packed_call.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace lpsim {
namespace {

// What a fake entry point saw of the fourteen addresses.
struct Seen {
  std::vector<int64_t> offsets, sizes, out_offsets, out_sizes;
  int64_t status = 0, record = 0, ld = 0, phase = 0;
  double* state = nullptr;
  double first_real = 0.0;
  int64_t integer = 0;
  std::string text;
};
Seen seen;

void fake_entry(double* in, const int64_t* in_sizes, double* out, const int64_t* out_sizes, const int64_t* in_offsets,
                const int64_t* out_offsets, int64_t* status, const int64_t* record, double* state, const int64_t*,
                double* derivs, const int64_t* ld, const int64_t*, const int64_t* phase) {
  seen.offsets.assign(in_offsets, in_offsets + 4);
  seen.sizes.assign(in_sizes, in_sizes + 1);
  seen.out_offsets.assign(out_offsets, out_offsets + 2);
  seen.out_sizes.assign(out_sizes, out_sizes + 1);
  seen.status = *status;
  seen.record = *record;
  seen.state = state;
  seen.ld = *ld;
  seen.phase = *phase;
  seen.first_real = in[in_offsets[0] - 1];
  std::memcpy(&seen.integer, &in[in_offsets[2] - 1], sizeof seen.integer);
  seen.text.assign(reinterpret_cast<const char*>(&in[in_offsets[3] - 1]), 40);
  // Output 1 is a vector of out_sizes[0] values, output 2 a scalar; derivative (row 2, column 3).
  for (int64_t i = 0; i < out_sizes[0]; ++i) out[out_offsets[0] - 1 + i] = 10.0 + static_cast<double>(i);
  out[out_offsets[1] - 1] = 99.0;
  derivs[2 * *ld + 1] = 7.5;
  *status = LP_STATUS_FAILED;
}

TEST(PackedCall, LaysOutOneBasedOffsetsSizesIntegersTextsAndTheDerivativeArray) {
  PackedCall c;
  const RealIn T = c.real();
  const VectorIn z = c.vector(3);
  c.integer(2);
  c.text("METHANE");
  const VectorOut K = c.out_vector(3);
  const RealOut H = c.out_scalar();
  c.derivatives();  // rows: K(3), H; columns: T, z(3), the integer, the text
  c.set(T, 25.0);
  for (std::size_t i = 0; i < 3; ++i) c.set(z, i, 0.1 * static_cast<double>(i));
  double state[2] = {};
  int64_t status = LP_STATUS_OK;
  c.call(&fake_entry, status, 1234, state, LP_MODE_VALUES_AND_DERIVATIVES);

  EXPECT_EQ(seen.offsets, (std::vector<int64_t>{1, 2, 5, 6}));
  EXPECT_EQ(seen.sizes, (std::vector<int64_t>{3}));
  EXPECT_EQ(seen.out_offsets, (std::vector<int64_t>{1, 4}));
  EXPECT_EQ(seen.out_sizes, (std::vector<int64_t>{3}));
  EXPECT_EQ(seen.status, LP_STATUS_OK);
  EXPECT_EQ(seen.record, 1234);
  EXPECT_EQ(seen.state, state);
  EXPECT_EQ(seen.ld, 4);
  EXPECT_EQ(seen.phase, LP_MODE_VALUES_AND_DERIVATIVES);
  EXPECT_DOUBLE_EQ(seen.first_real, 25.0);
  EXPECT_EQ(seen.integer, 2);  // a 64-bit integer in its slot, not the double 2.0
  EXPECT_EQ(seen.text, "METHANE" + std::string(33, ' '));
  EXPECT_EQ(status, LP_STATUS_FAILED);
  EXPECT_DOUBLE_EQ(c.get(K, 2), 12.0);
  EXPECT_DOUBLE_EQ(c.get(H), 99.0);
  // Row 2 is K's second entry, column 3 z's second entry: the handles find them.
  EXPECT_DOUBLE_EQ(c.d(K, 1, z, 1), 7.5);
  EXPECT_DOUBLE_EQ(c.d(H, T), 0.0);
  EXPECT_EQ(z.column, 1u);
  EXPECT_DOUBLE_EQ(c.get(T), 25.0);
  EXPECT_DOUBLE_EQ(c.get(z, 2), 0.2);
  EXPECT_EQ(H.row, 3u);
}

}  // namespace
}  // namespace lpsim
