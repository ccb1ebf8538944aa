// Calls every parameter procedure must refuse without writing an output or touching a data set it
// does not own: calls made from the host's options handler while another call is in progress,
// normal calls with a state vector kept through a release, fits that come out as no numbers.
// Also what the three-phase procedures say with a warning, and the work block's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "hostlink/messages.h"
#include "params/data_set_snapshot.h"
#include "params/exact_call.h"
#include "params/liquid_liquid_call.h"
#include "params/parameter_procedures.h"
#include "params/work_block.h"
#include "procif/dataset_store.h"

namespace lp::testing::e2e {
namespace {

const std::vector<std::string> kSystem = {"HEXANE", "WATER", "BENZENE"};
const std::vector<double> kFeed = {0.3, 0.4, 0.3};
constexpr const char* kOverlap = "-F-Another call of the module is in progress";

class RefusedCallsTest : public LiquidsTest {};

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The outputs of a call, without their guards.
std::vector<double> outputs_of(const ExactCall& c) {
  std::vector<double> v;
  for (int64_t offset : c.out_offsets) v.push_back(c.out[static_cast<std::size_t>(offset - 1)]);
  return v;
}

// pWat_par through its entry point: the simplest call that makes or releases data sets.
int64_t water_call(int64_t record, int64_t icall) {
  std::vector<double> in = {60.0, 3.0}, out = {-1.0}, state(4, 0.0), derivs(1, 0.0);
  std::vector<int64_t> in_offsets = {1, 2}, out_offsets = {1}, sizes = {0};
  int64_t status = LP_STATUS_OK, reserved = 0, ld = 1;
  LM55IF_GPLWPR(in.data(), sizes.data(), out.data(), sizes.data(), in_offsets.data(), out_offsets.data(), &status,
                &record, state.data(), &reserved, derivs.data(), &ld, &reserved, &icall);
  return status;
}

// Answers as the fixture's handler does, and makes the nested calls when asked for `code`.
struct CallingBackOptions final : ZRVOptionsHandler {
  ZRVOptionsHandler* answers = nullptr;
  int32_t code = 0;
  std::function<void()> nested;
  int32_t Request(int32_t asked, int32_t* integer_value, double* real_value, const char** text) override {
    if (asked == code && nested) nested();
    return answers->Request(asked, integer_value, real_value, text);
  }
};

// The options handler, asked for a refresh tolerance during a normal call, calls back into the
// module to release every data set, or to precall enough to grow the store: each nested call is
// refused, and the running call stores what the same call stores without them.
TEST_F(RefusedCallsTest, CallsFromTheOptionsHandlerDuringACallAreRefused) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  const struct {
    const char* name;
    int nested_calls;
    int64_t icall;
  } kinds[] = {{"release", 1, LP_ICALL_RELEASE}, {"three hundred precalls", 300, LP_ICALL_PRECALL}};
  struct Outcome {
    int64_t status;
    DataSetSnapshot stored;
    std::vector<double> outputs;
  };
  for (const char* name : {"pFlash2_par", "flash3_par", "pFlash3_par", "llekc_par"})
    for (int32_t code : {33, 34})
      for (const auto& kind : kinds) {
        SCOPED_TRACE(std::string(name) + " asked for code " + std::to_string(code) + ", " + kind.name);
        const ParameterProcedure* p = nullptr;
        for (const ParameterProcedure& q : kParameterProcedures)
          if (std::string(q.name) == name) p = &q;
        ASSERT_NE(p, nullptr);
        // A precall, then a normal call one degree warmer (the tolerance test has work) under handler.
        auto run = [&](ZRVOptionsHandler* handler) {
          datasets::reset_store();
          ExactCall call = exact_parameter_call(*p, c.record, 40.0, 3.0, kFeed);
          call.icall = LP_ICALL_PRECALL;
          EXPECT_NE(call.call(), LP_STATUS_FAILED);
          call.icall = LP_ICALL_NORMAL;
          call.in[0] = 41.0;
          const DLLInitializationData host{3, &sink, handler, nullptr};
          EXPECT_EQ(WXInitialize(&host), 1);
          const int64_t status = call.call();
          const DLLInitializationData plain{3, &sink, &options, nullptr};
          EXPECT_EQ(WXInitialize(&plain), 1);
          EXPECT_EQ(datasets::store().count, 1);
          return Outcome{status, snapshot(1.0), outputs_of(call)};
        };
        CallingBackOptions calling;
        calling.answers = &options;
        calling.code = code;
        std::vector<int64_t> nested_status;
        calling.nested = [&] {
          for (int k = 0; k < kind.nested_calls; ++k) nested_status.push_back(water_call(c.record, kind.icall));
        };
        sink.messages.clear();
        const Outcome called_back = run(&calling);
        ASSERT_EQ(nested_status.size(), static_cast<std::size_t>(kind.nested_calls));
        for (int64_t s : nested_status) EXPECT_EQ(s, LP_STATUS_FAILED);
        EXPECT_EQ(printed(std::string("LM55IF_GPLWPR") + kOverlap, kSeverityError), kind.nested_calls);
        EXPECT_NE(called_back.status, LP_STATUS_FAILED);
        const Outcome plain = run(&options);
        EXPECT_EQ(called_back.status, plain.status);
        EXPECT_TRUE(called_back.stored == plain.stored);
        EXPECT_TRUE(same_bits(called_back.outputs, plain.outputs));
      }
}

// A state vector kept through a release names no data set, not even once another instance's
// precall has made a data set after the release: its normal call is refused, writes no output,
// and the other instance's data set stays as it was.
TEST_F(RefusedCallsTest, StateVectorsKeptThroughAReleaseNameNoDataSet) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  for (const ParameterProcedure& p : kParameterProcedures) {
    SCOPED_TRACE(p.name);
    datasets::reset_store();
    ExactCall stale = exact_parameter_call(p, c.record, 40.0, 3.0, kFeed);
    stale.icall = LP_ICALL_PRECALL;
    ASSERT_NE(stale.call(), LP_STATUS_FAILED);
    const double old_number = stale.state[static_cast<std::size_t>(p.dataset_word)];
    ASSERT_EQ(water_call(c.record, LP_ICALL_RELEASE), LP_STATUS_OK);  // any procedure's release releases every data set

    ExactCall other = exact_parameter_call(p, c.record, 45.0, 2.0, kFeed);
    other.icall = LP_ICALL_PRECALL;
    ASSERT_NE(other.call(), LP_STATUS_FAILED);
    const double other_number = other.state[static_cast<std::size_t>(p.dataset_word)];
    EXPECT_NE(datasets::record_number(other_number), datasets::record_number(old_number));
    const DataSetSnapshot others = snapshot(other_number);

    stale.icall = LP_ICALL_NORMAL;
    sink.messages.clear();
    const std::vector<double> before = outputs_of(stale);
    EXPECT_EQ(stale.call(), LP_STATUS_FAILED);
    EXPECT_EQ(printed(std::string(p.name) + " not precalled", kSeverityError), 1);
    EXPECT_TRUE(same_bits(outputs_of(stale), before));
    EXPECT_TRUE(snapshot(other_number) == others);
    EXPECT_EQ(datasets::store().count, 1);
  }
}

// Fits that cannot be stored are refused, in a precall and in a normal call, without an output
// written (the three-phase procedures' absent-liquid markers included) and with every data set
// as it was. Far above the data the models hold, the K-value fits overflow (the single-phase and
// entropy models stay finite there); at or below absolute zero every procedure refuses the state.
TEST_F(RefusedCallsTest, RefusedFitsWriteNoOutput) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  constexpr const char* kNotFinite = "-F-Fitted parameters are not finite numbers, the data set is left as it was.";
  const struct {
    double T, P;
    const char* text;
    bool every_procedure;
  } states[] = {{5000.0, 3.0, kNotFinite, false},
                {1e6, 3.0, kNotFinite, false},
                {40.0, 1e6, kNotFinite, false},
                {-400.0, 3.0, "SALPAR-F-Temperature -126.85 K is at or below absolute zero.", true}};
  const std::vector<std::string> fits_k_values = {"pFlash2_par", "pFlash2w_par", "pFlash3_par", "pLLE_par/GPLLLE",
                                                  "flash3_par",  "pLWE_par/GPLLWE", "llekc_par"};
  for (const ParameterProcedure& p : kParameterProcedures)
    for (const auto& at : states)
      for (const int64_t icall : {LP_ICALL_PRECALL, LP_ICALL_NORMAL}) {
        if (!at.every_procedure && std::find(fits_k_values.begin(), fits_k_values.end(), p.name) == fits_k_values.end())
          continue;
        SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(at.T) + " C, " + std::to_string(at.P) +
                     " bar, ICALL " + std::to_string(icall));
        datasets::reset_store();
        ExactCall fit = exact_parameter_call(p, c.record, 40.0, 3.0, kFeed);
        fit.icall = LP_ICALL_PRECALL;
        ASSERT_NE(fit.call(), LP_STATUS_FAILED);
        const double number = fit.state[static_cast<std::size_t>(p.dataset_word)];
        const DataSetSnapshot stored = snapshot(number);
        ExactCall call = exact_parameter_call(p, c.record, at.T, at.P, kFeed);
        call.icall = icall;
        if (icall != LP_ICALL_PRECALL) call.state = fit.state;
        for (int64_t offset : call.out_offsets) call.out[static_cast<std::size_t>(offset - 1)] = 0.5;
        const std::vector<double> before = outputs_of(call);
        sink.messages.clear();
        EXPECT_EQ(call.call(), LP_STATUS_FAILED);
        EXPECT_EQ(printed(at.text, kSeverityError), 1);
        EXPECT_TRUE(same_bits(outputs_of(call), before));
        EXPECT_TRUE(snapshot(number) == stored);
        EXPECT_EQ(datasets::store().count, 1);
      }
}

}  // namespace
}  // namespace lp::testing::e2e
