// Conformance helper for the equilibrium-stage procedures: drives a procedure through its LM55IF_
// entry point with its inputs packed out of order with gaps, canaries around the output vector
// and the derivative array (whose leading dimension exceeds its rows), and compares every
// derivative entry with a central difference of the residuals.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "hostlink/host_doubles.h"
#include "localprops/host_abi.h"
#include "procif/allocation_faults.h"
#include "procif/dataset_store.h"
#include "stage/component_positions.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace lp::testing {

inline constexpr double kStageCanary = -7.25e33;
inline constexpr int64_t kHostStatus = 3;  // the host's status; the procedures leave it on success

enum class Slot { Real, Vector, Text, Integer };

// One input, in input order. columns: how many derivative columns it owns (a text owns one in the
// data-set procedures and none in the rigorous ones).
struct StageInput {
  Slot kind;
  std::vector<double> values;
  std::string text;
  int64_t integer = 0;
  int64_t columns = 0;
  int64_t slots() const {
    if (kind == Slot::Vector) return static_cast<int64_t>(values.size());
    if (kind == Slot::Text) return 5;  // 40 characters
    return 1;
  }
};
inline StageInput real(double v) { return {Slot::Real, {v}, {}, 0, 1}; }
inline StageInput vec(std::vector<double> v) {
  const auto n = static_cast<int64_t>(v.size());
  return {Slot::Vector, std::move(v), {}, 0, n};
}
inline StageInput text(std::string t, int64_t columns) { return {Slot::Text, {}, std::move(t), 0, columns}; }
inline StageInput integer(int64_t v) { return {Slot::Integer, {}, {}, v, 1}; }

struct StageProcedure {
  LM55IF_Procedure* entry;
  std::vector<StageInput> inputs;
  int64_t rows = 1;             // n: output-size entry 1 and the derivative rows
  int64_t host_call_record = 0;
  std::vector<int64_t> sizes;   // input-size list; empty: the vector inputs' lengths
};

struct StageOutcome {
  int64_t status = 0;
  std::vector<double> values;        // rows
  std::vector<double> derivatives;   // rows x columns, leading dimension rows
  std::vector<bool> values_written;  // per row
  std::vector<bool> derivatives_written;
  bool canaries_intact = true;  // nothing outside the rows, columns and outputs changed
  bool inputs_intact = true;
};

inline int64_t columns_of(const StageProcedure& p) {
  int64_t c = 0;
  for (const StageInput& in : p.inputs) c += in.columns;
  return c;
}

inline bool is_canary(double v) { return std::memcmp(&v, &kStageCanary, sizeof v) == 0; }

// One call through the entry point; the outcome tells what it wrote and what it left alone.
inline StageOutcome run_stage(const StageProcedure& p, int64_t mode, int64_t status_in = kHostStatus) {
  std::vector<int64_t> offsets(p.inputs.size());
  std::vector<int64_t> sizes = p.sizes;
  int64_t next = 3;
  for (std::size_t k = p.inputs.size(); k-- > 0;) {
    offsets[k] = next;
    next += p.inputs[k].slots() + 2;
  }
  if (sizes.empty())
    for (const StageInput& in : p.inputs)
      if (in.kind == Slot::Vector) sizes.push_back(in.slots());
  sizes.push_back(-99);
  std::vector<double> slots(static_cast<std::size_t>(next + 1), kStageCanary);
  for (std::size_t k = 0; k < p.inputs.size(); ++k) {
    char* slot = reinterpret_cast<char*>(&slots[static_cast<std::size_t>(offsets[k] - 1)]);
    const StageInput& in = p.inputs[k];
    if (in.kind == Slot::Integer) {
      std::memcpy(slot, &in.integer, sizeof in.integer);
    } else if (in.kind == Slot::Text) {
      std::string field = in.text;
      field.resize(40, ' ');
      std::memcpy(slot, field.data(), 40);
    } else if (!in.values.empty()) {
      std::memcpy(slot, in.values.data(), in.values.size() * sizeof(double));
    }
  }
  const std::vector<double> slots_before = slots;

  const int64_t rows = p.rows > 0 ? p.rows : 0;
  const int64_t output_offsets[] = {4, -1000};
  const int64_t output_sizes[] = {p.rows, -99};
  std::vector<double> outputs(static_cast<std::size_t>(rows + 6), kStageCanary);
  const int64_t cols = columns_of(p);
  const int64_t ld = rows + 2;
  const int64_t pad = 4;
  std::vector<double> derivs(static_cast<std::size_t>(ld * (cols + 1) + 2 * pad), kStageCanary);

  int64_t status = status_in;
  const int64_t reserved10 = 0, reserved13 = 0;
  p.entry(slots.data(), sizes.data(), outputs.data(), output_sizes, offsets.data(), output_offsets, &status,
          &p.host_call_record, nullptr, &reserved10, derivs.data() + pad, &ld, &reserved13, &mode);

  StageOutcome o;
  o.status = status;
  o.inputs_intact = std::memcmp(slots.data(), slots_before.data(), slots.size() * sizeof(double)) == 0;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (i >= 3 && i < static_cast<std::size_t>(3 + rows)) {
      o.values.push_back(outputs[i]);
      o.values_written.push_back(!is_canary(outputs[i]));
    } else if (!is_canary(outputs[i])) {
      o.canaries_intact = false;
    }
  }
  for (int64_t i = 0; i < static_cast<int64_t>(derivs.size()); ++i) {
    const int64_t at = i - pad;
    const double d = derivs[static_cast<std::size_t>(i)];
    if (at >= 0 && at < ld * cols && at % ld < rows) {
      o.derivatives.push_back(d);
      o.derivatives_written.push_back(!is_canary(d));
    } else if (!is_canary(d)) {
      o.canaries_intact = false;
    }
  }
  return o;
}

inline double entry_at(const StageOutcome& o, int64_t rows, int64_t row, int64_t col) {
  return o.derivatives[static_cast<std::size_t>((col - 1) * rows + (row - 1))];
}

inline bool none_written(const std::vector<bool>& w) { return std::none_of(w.begin(), w.end(), [](bool b) { return b; }); }
inline bool all_written(const std::vector<bool>& w) { return std::all_of(w.begin(), w.end(), [](bool b) { return b; }); }

// The input element behind derivative column col (1-based), or inputs.size() for a column of a
// text or integer input.
inline std::pair<std::size_t, std::size_t> source_of(const StageProcedure& p, int64_t col) {
  int64_t c = 0;
  for (std::size_t k = 0; k < p.inputs.size(); ++k) {
    if (col - 1 < c + p.inputs[k].columns) return {k, static_cast<std::size_t>(col - 1 - c)};
    c += p.inputs[k].columns;
  }
  return {p.inputs.size(), 0};
}

// Modes 0, 3 and 4 agree; every derivative entry matches a central difference of the residuals;
// text and integer columns are 0. Entries listed in `by_design` (row, column) are only required
// to be written. The step is 1e-6 relative, at least min_step.
struct Exempt {
  int64_t row;
  int64_t col;
};
inline void expect_derivatives_match_differences(const StageProcedure& p, double tolerance = 2e-6,
                                                 std::vector<Exempt> by_design = {}, double min_step = 1e-6) {
  const StageOutcome both = run_stage(p, LP_MODE_VALUES_AND_DERIVATIVES), values = run_stage(p, LP_MODE_VALUES), derivs = run_stage(p, LP_MODE_DERIVATIVES);
  for (const StageOutcome* o : {&both, &values, &derivs}) {
    EXPECT_NE(o->status, LP_STATUS_FAILED);  // the host's value, or the component lookup's 1
    EXPECT_EQ(o->status, both.status);
    EXPECT_TRUE(o->canaries_intact);
    EXPECT_TRUE(o->inputs_intact);
  }
  EXPECT_TRUE(all_written(values.values_written));
  EXPECT_EQ(both.values, values.values);
  EXPECT_TRUE(none_written(values.derivatives_written)) << "mode 0 writes no derivatives";
  EXPECT_TRUE(none_written(derivs.values_written)) << "mode 3 writes no residuals";
  EXPECT_TRUE(all_written(both.derivatives_written)) << "every entry of rows 1 to n is written";
  EXPECT_EQ(both.derivatives, derivs.derivatives);

  const int64_t rows = p.rows;
  for (int64_t col = 1; col <= columns_of(p); ++col) {
    const auto [k, element] = source_of(p, col);
    const StageInput& in = p.inputs[k];
    if (in.kind == Slot::Text || in.kind == Slot::Integer) {
      for (int64_t row = 1; row <= rows; ++row) EXPECT_EQ(entry_at(both, rows, row, col), 0.0) << "column " << col;
      continue;
    }
    const double x = in.values[element];
    const double h = std::max(1e-6 * std::fabs(x), min_step);
    StageProcedure up = p, down = p;
    up.inputs[k].values[element] = x + h;
    down.inputs[k].values[element] = x - h;
    const StageOutcome vu = run_stage(up, LP_MODE_VALUES), vd = run_stage(down, LP_MODE_VALUES);
    for (int64_t row = 1; row <= rows; ++row) {
      const bool exempt = std::any_of(by_design.begin(), by_design.end(),
                                      [&](const Exempt& e) { return e.row == row && e.col == col; });
      if (exempt) continue;
      const double fd = (vu.values[row - 1] - vd.values[row - 1]) / (2 * h);
      const double analytic = entry_at(both, rows, row, col);
      const double scale = std::max({std::fabs(analytic), std::fabs(fd), 1e-3});
      EXPECT_NEAR(analytic, fd, tolerance * scale) << "row " << row << " column " << col << " at " << x;
    }
  }
}

// Every stage test starts from a freshly loaded module and platform, with a sink that keeps the
// module's messages; it can open property contexts.
class StageTest : public HostlinkTest {
 protected:
  void SetUp() override {
    HostlinkTest::SetUp();
    tp_platform_reset();
    datasets::reset_store();
    reset_allocation_faults();
    stage::reset_component_positions();
    attach(&sink, &options);
  }
  void TearDown() override {
    reset_allocation_faults();
    datasets::reset_store();
    tp_platform_reset();
    HostlinkTest::TearDown();
  }

  static int64_t open_context(std::vector<const char*> ids, const char* method = "PENG-ROB",
                              const char* free_water = nullptr) {
    const TpContextSpec definition{ids.data(), static_cast<int64_t>(ids.size()), method, free_water, nullptr};
    int64_t record = 0;
    char why[256] = "";
    EXPECT_EQ(tp_context_open(&definition, &record, why, sizeof why), TP_OK) << why;
    return record;
  }

  // Exactly one message was printed, with this text and severity -1.
  void expect_one_error(const std::string& text) {
    EXPECT_EQ(sink.joined(), text);
    EXPECT_EQ(sink.ends, std::vector<int32_t>{-1});
    sink.lines.clear();
    sink.ends.clear();
  }

  RecordingSink sink;
  TableOptionsHandler options;
};

}  // namespace lp::testing
