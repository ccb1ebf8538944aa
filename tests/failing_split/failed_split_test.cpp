// What the three-phase and liquid-liquid procedures say when the platform's liquid-split solver
// fails. This suite's own EQ_LiquidSplit stands in for the platform's (the linker takes it in
// place of the one in the platform's static library) and fails with the code a test chooses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hostlink/messages.h"
#include "params/exact_call.h"
#include "params/liquid_liquid_call.h"
#include "params/parameter_procedures.h"
#include "procif/dataset_store.h"

namespace {
int64_t g_split_code = 3;  // what the solver returns: 3 not converged, 4 bad input
}  // namespace

extern "C" void EQ_LiquidSplit(const int64_t*, const double*, const double*, double*, double*, int64_t* return_code,
                               const int64_t*, const int64_t*, const double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*, double*) {
  *return_code = g_split_code;
}

namespace lp::testing::e2e {
namespace {

class FailedSplitTest : public LiquidsTest {};

// A liquid-split test that fails is a warning: status 2 with a message that says so and the
// liquids as the host gave them, in both procedures that warn of it, in the precall and later.
TEST_F(FailedSplitTest, IsAWarningInWords) {
  Context c({"HEXANE", "WATER", "BENZENE"}, "PENG-ROB");
  const std::vector<double> one_liquid = {0.3, 0.4, 0.3};  // given as two equal liquids: tested for a split
  for (const char* name : {"flash3_par", "llekc_par"})
    for (const int64_t code : {3, 4, 17})
      for (const int64_t icall : {LP_ICALL_PRECALL, LP_ICALL_NORMAL}) {
        SCOPED_TRACE(std::string(name) + " code " + std::to_string(code) + " ICALL " + std::to_string(icall));
        const ParameterProcedure* p = nullptr;
        for (const ParameterProcedure& q : kParameterProcedures)
          if (std::string(q.name) == name) p = &q;
        ASSERT_NE(p, nullptr);
        datasets::reset_store();
        g_split_code = 2;  // no split: no warning
        ExactCall call = exact_parameter_call(*p, c.record, 40.0, 3.0, one_liquid);
        call.icall = LP_ICALL_PRECALL;
        if (icall == LP_ICALL_NORMAL) {
          ASSERT_EQ(call.call(), LP_STATUS_OK);
        }
        call.icall = icall;
        // The precall wrote an estimate of the absent liquid into X2: one liquid again.
        std::copy(one_liquid.begin(), one_liquid.end(), call.in.begin() + (call.in_offsets[3] - 1));
        g_split_code = code;
        sink.messages.clear();
        EXPECT_EQ(call.call(), LP_STATUS_WARNING);
        const std::string text = std::string(name) + "-W-The liquid-split test failed (return code " +
                                 std::to_string(code) + "); the liquids are kept as given.";
        EXPECT_EQ(printed(text, kSeverityInfo), 1);
        EXPECT_EQ(call.in[static_cast<std::size_t>(call.in_offsets[2] - 1)], one_liquid[0]);
      }
}

}  // namespace
}  // namespace lp::testing::e2e
