// Conformance helper for evaluation procedures: drives a procedure through its LM55IF_ entry point
// with packed inputs (out of order, with gaps), a derivative array whose leading dimension exceeds
// its row count, and canaries around every host buffer; checks call modes, finite differences of
// every derivative column and the refusal of bad data-set numbers, phase indices and sizes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "hostlink/options.h"
#include "localprops/host_abi.h"
#include "procif/dataset_store.h"
#include "procif/message_capture.h"

namespace lp::testing {

inline constexpr double kCanary = -8.125e33;

enum class Kind { Real, Vector, Integer, DataSet };

// One input of a procedure, in input order.
struct Input {
  Kind kind;
  std::vector<double> values;  // Real and DataSet: one value; Vector: the elements
  int64_t integer = 0;         // Integer
  int64_t length() const { return kind == Kind::Vector ? static_cast<int64_t>(values.size()) : 1; }
};
inline Input real(double v) { return {Kind::Real, {v}}; }
inline Input vector(std::vector<double> v) { return {Kind::Vector, std::move(v)}; }
inline Input integer(int64_t v) { return {Kind::Integer, {}, v}; }
inline Input dataset(double v) { return {Kind::DataSet, {v}}; }

struct Evaluation {
  const char* name;
  LM55IF_Procedure* entry;
  std::vector<Input> inputs;
  int64_t rows = 1;              // output rows: n for a vector output, else 1
  bool vector_output = false;    // its size then comes from output-size entry 1
  const char* absent_text = "";  // printed when the member is missing
};

struct Outcome {
  int64_t status = 0;
  std::vector<double> values;       // rows
  std::vector<double> derivatives;  // rows x columns, column-major, leading dimension rows
  bool outputs_written = false;     // any output element changed from its canary
  bool derivatives_written = false;
  bool canaries_intact = true;  // nothing outside the declared outputs, rows and columns changed
  bool inputs_intact = true;
  std::vector<CapturedMessage> messages;
};

inline int64_t columns(const Evaluation& e) {
  int64_t c = 0;
  for (const Input& in : e.inputs) c += in.length();
  return c;
}

// The x87 exception flags (0 where there is no x87 unit).
inline void clear_x87_flags() {
#if defined(__x86_64__) || defined(__i386__)
  __asm__ volatile("fnclex");
#endif
}
inline unsigned x87_flags() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned short word;
  __asm__ volatile("fnstsw %0" : "=am"(word));
  return word & 0x3Fu;
#else
  return 0;
#endif
}

inline constexpr int64_t kStatusIn = 3;   // the host's status; success leaves it
inline constexpr int64_t kExtraRows = 3;  // leading dimension = rows + 3

// One call through the entry point in the given call mode.
inline Outcome run(const Evaluation& e, int64_t mode) {
  // Inputs in reverse order with two canary slots before each, starting at slot 3.
  std::vector<int64_t> offsets(e.inputs.size());
  std::vector<int64_t> input_sizes;
  int64_t next = 3;
  for (std::size_t k = e.inputs.size(); k-- > 0;) {
    offsets[k] = next;
    next += e.inputs[k].length() + 2;
  }
  for (const Input& in : e.inputs)
    if (in.kind == Kind::Vector) input_sizes.push_back(in.length());
  input_sizes.push_back(-99);  // past the last entry
  std::vector<double> slots(static_cast<std::size_t>(next + 1), kCanary);
  for (std::size_t k = 0; k < e.inputs.size(); ++k) {
    double* slot = &slots[static_cast<std::size_t>(offsets[k] - 1)];
    if (e.inputs[k].kind == Kind::Integer)
      std::memcpy(slot, &e.inputs[k].integer, sizeof(int64_t));
    else
      std::copy(e.inputs[k].values.begin(), e.inputs[k].values.end(), slot);
  }
  const std::vector<double> slots_before = slots;

  const int64_t rows = e.rows > 0 ? e.rows : 0;
  const int64_t output_offset[] = {5, -1000};
  const int64_t output_sizes[] = {e.rows, -99};
  std::vector<double> outputs(static_cast<std::size_t>(rows + 8), kCanary);

  const int64_t cols = columns(e);
  const int64_t ld = rows + kExtraRows;
  const int64_t pad = 5;
  std::vector<double> derivs(static_cast<std::size_t>(ld * cols + 2 * pad), kCanary);

  int64_t status = kStatusIn;
  const int64_t record = 0, reserved10 = 0, reserved13 = 0;
  double state[4] = {kCanary, kCanary, kCanary, kCanary};
  captured_messages().clear();
  clear_x87_flags();
  e.entry(slots.data(), input_sizes.data(), outputs.data(), output_sizes, offsets.data(), output_offset, &status,
          &record, state, &reserved10, derivs.data() + pad, &ld, &reserved13, &mode);
  // The evaluation guard restores the SSE flags alone: no call may leave an x87 flag raised.
  EXPECT_EQ(x87_flags(), 0u) << e.name << " raised x87 exception flags in call mode " << mode;

  Outcome o;
  o.status = status;
  o.messages = captured_messages().messages;
  o.inputs_intact = std::memcmp(slots.data(), slots_before.data(), slots.size() * sizeof(double)) == 0;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const bool declared = i >= 4 && i < static_cast<std::size_t>(4 + rows);
    const bool changed = std::memcmp(&outputs[i], &kCanary, sizeof(double)) != 0;
    if (declared) {
      o.values.push_back(outputs[i]);
      o.outputs_written |= changed;
    } else if (changed) {
      o.canaries_intact = false;
    }
  }
  for (int64_t i = 0; i < static_cast<int64_t>(derivs.size()); ++i) {
    const int64_t at = i - pad;
    const bool declared = at >= 0 && at < ld * cols && at % ld < rows;
    const bool changed = std::memcmp(&derivs[static_cast<std::size_t>(i)], &kCanary, sizeof(double)) != 0;
    if (declared) {
      o.derivatives.push_back(derivs[static_cast<std::size_t>(i)]);
      o.derivatives_written |= changed;
    } else if (changed) {
      o.canaries_intact = false;
    }
  }
  for (double s : state) o.canaries_intact &= std::memcmp(&s, &kCanary, sizeof(double)) == 0;
  return o;
}

inline double derivative(const Outcome& o, int64_t rows, int64_t row, int64_t col) {
  return o.derivatives[static_cast<std::size_t>((col - 1) * rows + (row - 1))];
}

// The scalar input behind derivative column col (1-based): input index and element.
inline std::pair<std::size_t, std::size_t> column_source(const Evaluation& e, int64_t col) {
  int64_t c = 0;
  for (std::size_t k = 0; k < e.inputs.size(); ++k) {
    if (col - 1 < c + e.inputs[k].length()) return {k, static_cast<std::size_t>(col - 1 - c)};
    c += e.inputs[k].length();
  }
  return {e.inputs.size(), 0};
}

// Values and derivatives in call modes 0, 3 and 4 agree; every derivative column matches a central
// difference of the values; columns of the data-set number and integer inputs are 0.
inline void expect_consistent(const Evaluation& e, double relative_tolerance = 1e-6) {
  SCOPED_TRACE(e.name);
  const Outcome both = run(e, LP_MODE_VALUES_AND_DERIVATIVES), values = run(e, LP_MODE_VALUES), derivs = run(e, LP_MODE_DERIVATIVES);
  for (const Outcome* o : {&both, &values, &derivs}) {
    EXPECT_EQ(o->status, kStatusIn);
    EXPECT_TRUE(o->canaries_intact);
    EXPECT_TRUE(o->inputs_intact);
    EXPECT_TRUE(o->messages.empty());
  }
  EXPECT_EQ(both.values, values.values);
  EXPECT_FALSE(values.derivatives_written) << "mode 0 writes no derivatives";
  EXPECT_FALSE(derivs.outputs_written) << "mode 3 writes no values";
  EXPECT_EQ(both.derivatives, derivs.derivatives);
  for (double d : both.derivatives) EXPECT_NE(std::memcmp(&d, &kCanary, sizeof d), 0) << "derivative not written";

  const int64_t rows = e.rows;
  for (int64_t col = 1; col <= columns(e); ++col) {
    const auto [k, element] = column_source(e, col);
    const Input& in = e.inputs[k];
    if (in.kind == Kind::Integer || in.kind == Kind::DataSet) {
      for (int64_t row = 1; row <= rows; ++row) EXPECT_EQ(derivative(both, rows, row, col), 0.0) << "column " << col;
      continue;
    }
    const double x = in.values[element];
    const double h = 1e-5 * std::max(1.0, std::fabs(x));
    Evaluation up = e, down = e;
    up.inputs[k].values[element] = x + h;
    down.inputs[k].values[element] = x - h;
    const Outcome vu = run(up, LP_MODE_VALUES), vd = run(down, LP_MODE_VALUES);
    for (int64_t row = 1; row <= rows; ++row) {
      const double fd = (vu.values[row - 1] - vd.values[row - 1]) / (2 * h);
      const double analytic = derivative(both, rows, row, col);
      const double scale = std::max({std::fabs(analytic), std::fabs(fd), std::fabs(both.values[row - 1]) * 1e-6});
      EXPECT_NEAR(analytic, fd, relative_tolerance * scale + 1e-300)
          << "row " << row << " column " << col << " at x = " << x;
    }
  }
}

// The call is refused: status 4, the absent-member text at severity -1 (when expected), and no
// output, derivative or canary touched.
inline void expect_refused(const Evaluation& e, const std::string& why, bool absent_text = true) {
  SCOPED_TRACE(std::string(e.name) + ": " + why);
  const Outcome o = run(e, LP_MODE_VALUES_AND_DERIVATIVES);
  EXPECT_EQ(o.status, LP_STATUS_FAILED);
  EXPECT_FALSE(o.outputs_written);
  EXPECT_FALSE(o.derivatives_written);
  EXPECT_TRUE(o.canaries_intact);
  if (absent_text) {
    ASSERT_EQ(o.messages.size(), 1u);
    EXPECT_EQ(o.messages[0].text(), e.absent_text);
    EXPECT_EQ(o.messages[0].severity, -1);
  }
}

// Modes other than 0, 3 and 4 write nothing and keep the status.
inline void expect_idle_modes(const Evaluation& e) {
  SCOPED_TRACE(e.name);
  for (int64_t mode : {1, 2, 5, -1, 99}) {
    const Outcome o = run(e, mode);
    EXPECT_EQ(o.status, kStatusIn) << "mode " << mode;
    EXPECT_FALSE(o.outputs_written) << "mode " << mode;
    EXPECT_FALSE(o.derivatives_written) << "mode " << mode;
    EXPECT_TRUE(o.canaries_intact) << "mode " << mode;
    EXPECT_TRUE(o.messages.empty()) << "mode " << mode;
  }
}

// Bad data-set numbers: none of them names a record holding the member.
inline void expect_bad_data_sets_refused(Evaluation e, double set_without_member) {
  std::size_t k = 0;
  while (e.inputs[k].kind != Kind::DataSet) ++k;
  const double count = static_cast<double>(datasets::store().count);
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {set_without_member, -set_without_member, 0.0, 0.4, -0.4, count + 1.0, -(count + 1.0), 1e300,
                     9.3e18, inf, -inf, std::nan("")}) {
    e.inputs[k].values[0] = bad;
    expect_refused(e, "data set " + std::to_string(bad));
  }
}

// Phase indices outside 1..m of the member.
inline void expect_bad_phases_refused(Evaluation e, int64_t m) {
  std::size_t k = 0;
  while (e.inputs[k].kind != Kind::Integer) ++k;
  for (int64_t bad :
       {int64_t{0}, int64_t{-1}, m + 1, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}) {
    e.inputs[k].integer = bad;
    expect_refused(e, "phase " + std::to_string(bad));
  }
  // The double 2.0 in the slot is not the integer 2.
  double two = 2.0;
  std::memcpy(&e.inputs[k].integer, &two, sizeof two);
  expect_refused(e, "phase as the double 2.0");
}

// Every real input and every composition element in turn NaN, +inf or -inf: the call is refused
// with "<name>-F-An input value is not a finite number" in each computing mode, and writes nothing.
inline void expect_non_finite_inputs_refused(const Evaluation& e) {
  const double inf = std::numeric_limits<double>::infinity();
  for (std::size_t k = 0; k < e.inputs.size(); ++k) {
    if (e.inputs[k].kind != Kind::Real && e.inputs[k].kind != Kind::Vector) continue;
    for (std::size_t element = 0; element < e.inputs[k].values.size(); ++element)
      for (const double bad : {std::nan(""), inf, -inf})
        for (const int64_t mode : {LP_MODE_VALUES, LP_MODE_DERIVATIVES, LP_MODE_VALUES_AND_DERIVATIVES}) {
          Evaluation odd = e;
          odd.inputs[k].values[element] = bad;
          SCOPED_TRACE(std::string(e.name) + ": input " + std::to_string(k + 1) + " element " +
                       std::to_string(element + 1) + " = " + std::to_string(bad) + ", mode " + std::to_string(mode));
          const Outcome o = run(odd, mode);
          EXPECT_EQ(o.status, LP_STATUS_FAILED);
          EXPECT_FALSE(o.outputs_written);
          EXPECT_FALSE(o.derivatives_written);
          EXPECT_TRUE(o.canaries_intact);
          ASSERT_EQ(o.messages.size(), 1u);
          EXPECT_EQ(o.messages[0].text(), std::string(e.name) + "-F-An input value is not a finite number");
          EXPECT_EQ(o.messages[0].severity, -1);
        }
  }
}

// Without the prerequisites (no host, built-in answers off) the call is refused before anything.
inline void expect_prerequisites_checked(const Evaluation& e) {
  int64_t off = 0, on = 1;
  GPLSETAH(&off);
  expect_refused(e, "prerequisites", false);
  GPLSETAH(&on);
}

// The direct export (procedure-side routine) gives what the entry point gives. direct(out, derivs,
// ld, mode, status) calls the export with the inputs of e.
template <class Direct>
void expect_direct_export_agrees(const Evaluation& e, Direct direct) {
  SCOPED_TRACE(std::string(e.name) + " direct export");
  const Outcome via_entry = run(e, LP_MODE_VALUES_AND_DERIVATIVES);
  const int64_t rows = e.rows, ld = rows + kExtraRows, mode = LP_MODE_VALUES_AND_DERIVATIVES;
  std::vector<double> out(static_cast<std::size_t>(rows), kCanary);
  std::vector<double> derivs(static_cast<std::size_t>(ld * columns(e)), kCanary);
  int64_t status = kStatusIn;
  direct(out.data(), derivs.data(), &ld, &mode, &status);
  EXPECT_EQ(status, via_entry.status);
  EXPECT_EQ(out, via_entry.values);
  for (int64_t col = 1; col <= columns(e); ++col)
    for (int64_t row = 1; row <= rows; ++row)
      EXPECT_EQ(derivs[static_cast<std::size_t>((col - 1) * ld + row - 1)], derivative(via_entry, rows, row, col));
}

// A fixture that starts with an empty store and the built-in option answers on.
class EvaluationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    captured_messages().clear();
    datasets::reset_store();
    int64_t on = 1;
    GPLSETAH(&on);
  }
  void TearDown() override {
    datasets::reset_store();
    int64_t off = 0;
    GPLSETAH(&off);
  }

  // A new data set with the given members filled (values in storage order, last index fastest).
  struct Fill {
    datasets::Member member;
    std::initializer_list<int64_t> shape;
    std::vector<double> values;
  };
  static double make_set(std::initializer_list<Fill> fills) {
    double number = 0.0;
    int64_t status = -1;
    datasets::new_data_set(&number, &status);
    EXPECT_EQ(status, 0);
    datasets::Record* set = datasets::record(static_cast<int64_t>(number));
    for (const Fill& f : fills) {
      EXPECT_EQ(datasets::allocate(*set, f.member, f.shape), 0);
      datasets::Array& a = set->member(f.member);
      EXPECT_EQ(a.size(), static_cast<int64_t>(f.values.size()));
      for (std::size_t i = 0; i < f.values.size(); ++i) a.data()[i] = f.values[i];
    }
    return number;
  }
};

}  // namespace lp::testing
