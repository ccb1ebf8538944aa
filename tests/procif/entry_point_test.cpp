#include "procif/entry_point.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "procif/message_capture.h"

namespace {

// What the procedures below received.
struct Seen {
  double* real = nullptr;
  double* vector = nullptr;
  const int64_t* vector_size = nullptr;
  int64_t* integer = nullptr;
  // Taken before the procedure writes 42 into the slot, so it still shows the host's input.
  int64_t integer_value = 0;
  char* text = nullptr;
  int64_t text_length = 0;
  double* out = nullptr;
  double* vector_out = nullptr;
  const int64_t* vector_out_size = nullptr;
  const int64_t* explicit_size = nullptr;
  const int64_t* output_sizes = nullptr;
  int64_t* status = nullptr;
  const int64_t* record = nullptr;
  double* state = nullptr;
  const int64_t* reserved10 = nullptr;
  double* derivs = nullptr;
  const int64_t* ld = nullptr;
  const int64_t* reserved13 = nullptr;
  const int64_t* phase = nullptr;
  // The values of record, reserved10, ld, reserved13 and phase, in that order. They are read
  // during the call, so the tests need not dereference the copies' addresses afterwards.
  int64_t copied[5] = {};
};
Seen seen;

// Every kind once, in an order that mixes inputs, outputs and host items.
void everything(double* real, double* vector, const int64_t* vector_size, int64_t* integer, char* text, double* out,
                double* vector_out, const int64_t* vector_out_size, const int64_t* explicit_size,
                const int64_t* output_sizes, int64_t* status, const int64_t* record, double* state,
                const int64_t* reserved10, double* derivs, const int64_t* ld, const int64_t* reserved13,
                const int64_t* phase, int64_t text_length) {
  seen = Seen{};
  seen.real = real;
  seen.vector = vector;
  seen.vector_size = vector_size;
  seen.integer = integer;
  seen.integer_value = *integer;
  seen.text = text;
  seen.text_length = text_length;
  seen.out = out;
  seen.vector_out = vector_out;
  seen.vector_out_size = vector_out_size;
  seen.explicit_size = explicit_size;
  seen.output_sizes = output_sizes;
  seen.status = status;
  seen.record = record;
  seen.state = state;
  seen.reserved10 = reserved10;
  seen.derivs = derivs;
  seen.ld = ld;
  seen.reserved13 = reserved13;
  seen.phase = phase;
  // No null check here: a null host scalar must already have been replaced by the address of a
  // zero.
  const int64_t copies[5] = {*record, *reserved10, *ld, *reserved13, *phase};
  std::memcpy(seen.copied, copies, sizeof copies);
  *integer = 42;   // a procedure may write an integer input back
  real[0] = -1.5;  // and a real one
}

// Leaves the status alone, so the 4 the test finds comes from the entry point.
void throws(double*, int64_t*) { throw std::runtime_error("boom"); }

}  // namespace

using lp::entry::CallPhase;
using lp::entry::Derivatives;
using lp::entry::HostCallRecord;
using lp::entry::InputSize;
using lp::entry::Integer;
using lp::entry::Items;
using lp::entry::LeadingDim;
using lp::entry::OutputSizes;
using lp::entry::Real;
using lp::entry::RealOut;
using lp::entry::Reserved10;
using lp::entry::Reserved13;
using lp::entry::State;
using lp::entry::Status;
using lp::entry::Text;
using lp::entry::Vector;
using lp::entry::VectorOut;

// The kinds stand in the order of the procedure's parameters. Vector and VectorOut each fill two,
// address and size; Text<40> adds its length at the very end. Inputs take the input offsets in
// turn, outputs the output offsets, and the other kinds take none.
LP_ENTRY_POINT(everything, Real, Vector, Integer, Text<40>, RealOut, VectorOut, InputSize<2>, OutputSizes,
               Items<Status, HostCallRecord, State, Reserved10>, Derivatives, LeadingDim, Reserved13, CallPhase)
LP_ENTRY_POINT(throws, Real, Status)

namespace {

TEST(EntryPoint, FormsEveryAddressFromTheOffsetsAndCopiesHostScalars) {
  // Inputs placed out of order with gaps: real at 20, vector(3) at 2, integer at 9, text (40
  // characters, 5 slots) at 12.
  double inputs[25] = {};
  const int64_t integer_input = 2;
  // Offsets count double slots from one, so offset 9 is inputs[8]. The bytes are copied because an
  // assignment would store 2.0 instead of the integer's bit pattern.
  std::memcpy(&inputs[8], &integer_input, sizeof integer_input);
  std::memcpy(&inputs[11], "Vapor-Liquid-Liquid                     ", 40);
  const int64_t input_sizes[] = {3, 77};
  const int64_t input_offsets[] = {20, 2, 9, 12};
  double outputs[10] = {};
  const int64_t output_sizes[] = {4};
  const int64_t output_offsets[] = {7, 2};
  // Neither zero nor 4, so the check at the end shows that a normal return leaves it as it was.
  int64_t status = 3;
  const int64_t record = 11, reserved10 = 10, ld = 6, reserved13 = 13, phase = 4;
  double state[5] = {};
  double derivs[30] = {};

  LM55IF_everything(inputs, input_sizes, outputs, output_sizes, input_offsets, output_offsets, &status, &record, state,
                    &reserved10, derivs, &ld, &reserved13, &phase);

  EXPECT_EQ(seen.real, &inputs[19]);
  EXPECT_EQ(seen.vector, &inputs[1]);
  EXPECT_EQ(seen.vector_size, &input_sizes[0]);
  EXPECT_EQ(seen.integer_value, 2);
  EXPECT_EQ(std::string(seen.text, 19), "Vapor-Liquid-Liquid");
  EXPECT_EQ(seen.text, reinterpret_cast<char*>(&inputs[11]));
  EXPECT_EQ(seen.text_length, 40);
  EXPECT_EQ(seen.out, &outputs[6]);
  EXPECT_EQ(seen.vector_out, &outputs[1]);
  EXPECT_EQ(seen.vector_out_size, &output_sizes[0]);
  EXPECT_EQ(seen.explicit_size, &input_sizes[1]);
  EXPECT_EQ(seen.output_sizes, output_sizes);
  EXPECT_EQ(seen.status, &status);
  EXPECT_EQ(seen.state, state);
  EXPECT_EQ(seen.derivs, derivs);
  // Positions 8, 10, 12, 13 and 14 arrive as copies with the host's values.
  EXPECT_NE(seen.record, &record);
  EXPECT_NE(seen.reserved10, &reserved10);
  EXPECT_NE(seen.ld, &ld);
  EXPECT_NE(seen.reserved13, &reserved13);
  EXPECT_NE(seen.phase, &phase);
  const int64_t expected[5] = {11, 10, 6, 13, 4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(seen.copied[i], expected[i]);
  // Writes into inputs reach the host's slots; the integer as a 64-bit integer.
  int64_t written = 0;
  std::memcpy(&written, &inputs[8], sizeof written);
  EXPECT_EQ(written, 42);
  EXPECT_EQ(inputs[19], -1.5);
  EXPECT_EQ(status, 3);
}

TEST(EntryPoint, NullHostScalarsCountAsZero) {
  double inputs[25] = {};
  const int64_t input_sizes[] = {1, 1};
  const int64_t input_offsets[] = {1, 2, 3, 4};
  double outputs[4] = {};
  const int64_t output_sizes[] = {1};
  const int64_t output_offsets[] = {1, 2};
  int64_t status = 0;
  // Only the status and the arrays are given. The state and derivative addresses are null too,
  // which works because the procedure stores them without reading through them.
  LM55IF_everything(inputs, input_sizes, outputs, output_sizes, input_offsets, output_offsets, &status, nullptr,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  for (int64_t copy : seen.copied) EXPECT_EQ(copy, 0);
}

// Each list the procedure reads, left out by the host, is refused before the procedure runs:
// the message, status 4 (when there is a status to set) and nothing written.
TEST(EntryPoint, EveryNullListIsRefused) {
  auto& capture = lp::testing::captured_messages();
  const char* lists[] = {"input vector", "input sizes", "output vector", "output sizes", "input offsets",
                         "output offsets", "status"};
  for (int missing = 0; missing < 7; ++missing) {
    SCOPED_TRACE(lists[missing]);
    capture.clear();
    seen = Seen{};
    double inputs[25] = {};
    const int64_t input_sizes[] = {1, 1};
    const int64_t input_offsets[] = {1, 2, 3, 4};
    double outputs[4] = {5.0, 5.0, 5.0, 5.0};
    const int64_t output_sizes[] = {1};
    const int64_t output_offsets[] = {1, 2};
    int64_t status = LP_STATUS_OK;
    const int64_t zero = 0;
    double derivs[4] = {};
    LM55IF_everything(missing == 0 ? nullptr : inputs, missing == 1 ? nullptr : input_sizes,
                      missing == 2 ? nullptr : outputs, missing == 3 ? nullptr : output_sizes,
                      missing == 4 ? nullptr : input_offsets, missing == 5 ? nullptr : output_offsets,
                      missing == 6 ? nullptr : &status, &zero, nullptr, &zero, derivs, &zero, &zero, &zero);
    EXPECT_EQ(seen.status, nullptr) << "the procedure ran";
    EXPECT_EQ(status, missing == 6 ? LP_STATUS_OK : LP_STATUS_FAILED);
    for (double o : outputs) EXPECT_EQ(o, 5.0);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_NE(capture.messages[0].text().find(
                  "LM55IF_everything-F-No input or output vector, offset list, size list or status passed by the host"),
              std::string::npos);
  }
}

TEST(EntryPoint, AnExceptionBecomesStatusFourAndAMessage) {
  auto& capture = lp::testing::captured_messages();
  capture.clear();
  double inputs[1] = {0.0};
  const int64_t offsets[] = {1};
  int64_t status = LP_STATUS_OK;
  LM55IF_throws(inputs, nullptr, nullptr, nullptr, offsets, nullptr, &status, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr);
  EXPECT_EQ(status, LP_STATUS_FAILED);
  ASSERT_FALSE(capture.messages.empty());
  EXPECT_NE(capture.messages.back().text().find("boom"), std::string::npos);
}

}  // namespace
