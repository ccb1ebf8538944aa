// What every one of the 13 parameter procedures does alike with its data set: a normal call
// whose state word names no data set is reported and writes none; a release comes before the
// setup call, so it works whatever the host call record; a state that is not a number fits
// nothing and leaves the data set and the host's values as they were.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "hostlink/messages.h"
#include "params/data_set_snapshot.h"
#include "params/exact_call.h"
#include "params/liquid_liquid_call.h"
#include "params/parameter_procedures.h"
#include "procif/dataset_store.h"

namespace lp::testing::e2e {
namespace {

const std::vector<std::string> kSystem = {"HEXANE", "WATER", "BENZENE"};
const std::vector<double> kFeed = {0.3, 0.4, 0.3};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// LiquidsTest: a fresh work block for flash3_par and llekc_par in each test.
class EveryParameterProcedure : public LiquidsTest, public ::testing::WithParamInterface<ParameterProcedure> {
 protected:
  const ParameterProcedure& procedure() const { return GetParam(); }
  std::string not_precalled() const { return std::string(procedure().name) + " not precalled"; }

  // A precall at 40 C, 3 bar that makes a data set; the call is kept for the normal calls after
  // it, its state marked as past the first call.
  ExactCall precalled(const Context& c) {
    ExactCall call = exact_parameter_call(procedure(), c.record, 40.0, 3.0, kFeed);
    call.icall = LP_ICALL_PRECALL;
    call.status = LP_STATUS_OK;
    EXPECT_LE(call.call(), 2);
    EXPECT_TRUE(call.guards_intact());
    call.state[0] = 0.0;
    call.icall = LP_ICALL_NORMAL;
    return call;
  }
  double& data_set_word(ExactCall& call) const { return call.state[static_cast<std::size_t>(procedure().dataset_word)]; }
  double data_set_of(const ExactCall& call) const { return call.state[static_cast<std::size_t>(procedure().dataset_word)]; }
  double& input(ExactCall& call, int k) const { return call.in[static_cast<std::size_t>(call.in_offsets[k] - 1)]; }
};

TEST_P(EveryParameterProcedure, NormalCallWithoutADataSetIsReportedAndWritesNone) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  const ExactCall first = precalled(c);
  ASSERT_EQ(datasets::store().count, 1);
  const double made = data_set_of(first);
  const DataSetSnapshot before = snapshot(made);
  // Never made, no number, and the word of a data set that was never there.
  for (const double word : {0.0, kNaN, made + 1.0}) {
    SCOPED_TRACE(word);
    sink.messages.clear();
    ExactCall call = first;
    data_set_word(call) = word;
    input(call, 0) = 50.0;
    EXPECT_EQ(call.call(), 4);
    EXPECT_EQ(printed(not_precalled(), kSeverityError), 1);
    EXPECT_TRUE(call.guards_intact());
    EXPECT_EQ(datasets::store().count, 1);
    EXPECT_TRUE(snapshot(made) == before);
  }
}

TEST_P(EveryParameterProcedure, ReleaseComesBeforeTheSetupCall) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  ExactCall call = precalled(c);
  precalled(c);
  ASSERT_EQ(datasets::store().count, 2);
  const double released = data_set_of(call);
  sink.messages.clear();
  call.record = 987654;  // no such context: a setup call would fail
  call.status = 3;
  call.icall = LP_ICALL_RELEASE;
  EXPECT_EQ(call.call(), procedure().leaves_status ? 3 : 1);
  EXPECT_EQ(datasets::store().count, 0);
  EXPECT_TRUE(sink.messages.empty());
  // The released data set's number names none now.
  call.record = c.record;
  call.icall = LP_ICALL_NORMAL;
  data_set_word(call) = released;
  EXPECT_EQ(call.call(), 4);
  EXPECT_EQ(printed(not_precalled(), kSeverityError), 1);
  EXPECT_EQ(datasets::store().count, 0);
}

TEST_P(EveryParameterProcedure, NonFiniteStateLeavesTheDataSetAndTheHostsValues) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  const ExactCall first = precalled(c);
  const double made = data_set_of(first);
  const DataSetSnapshot before = snapshot(made);
  for (const int k : {0, 1})  // temperature, pressure
    for (const double bad : {kNaN, std::numeric_limits<double>::infinity()}) {
      SCOPED_TRACE(std::string(k == 0 ? "temperature " : "pressure ") + std::to_string(bad));
      ExactCall call = first;
      input(call, k) = bad;
      const std::vector<double> inputs = call.in, outputs = call.out;
      EXPECT_EQ(call.call(), 4);
      EXPECT_TRUE(snapshot(made) == before);
      EXPECT_EQ(datasets::store().count, 1);
      EXPECT_EQ(call.out, outputs);
      // NaN compares unequal to itself: compare the other inputs.
      for (std::size_t i = 0; i < inputs.size(); ++i)
        if (i != static_cast<std::size_t>(call.in_offsets[k] - 1)) { EXPECT_EQ(call.in[i], inputs[i]) << "input word " << i; }
    }
}

std::string test_name(const ::testing::TestParamInfo<ParameterProcedure>& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Procedures, EveryParameterProcedure, ::testing::ValuesIn(kParameterProcedures), test_name);

}  // namespace
}  // namespace lp::testing::e2e
