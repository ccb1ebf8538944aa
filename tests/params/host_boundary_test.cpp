// The parameter procedures driven as a careless host would drive them: what the host passes that
// no procedure can work with is refused with a message and status 4, before anything is read or
// written that the host did not declare, and nothing stored is lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostlink/messages.h"
#include "params/liquid_liquid_call.h"
#include "params/parameter_procedures.h"
#include "procif/dataset_store.h"

namespace lp::testing::e2e {
namespace {

const std::vector<std::string> kSystem = {"HEXANE", "WATER", "BENZENE"};
const std::vector<double> kFeed = {0.3, 0.4, 0.3};

// LiquidsTest: a fresh work block for flash3_par and llekc_par in each test.
class HostBoundaryTest : public LiquidsTest {};

// No procedure state vector: every parameter procedure refuses the call before it reads or
// writes the vector, and creates no data set.
TEST_F(HostBoundaryTest, NullStateVectorIsRefusedByEveryParameterProcedure) {
  Context c(kSystem, "PENG-ROB", "STEAM");
  for (const ParameterProcedure& p : kParameterProcedures)
    for (const int64_t icall : {1, 0}) {
      SCOPED_TRACE(std::string(p.name) + " ICALL " + std::to_string(icall));
      sink.messages.clear();
      PackedCall call = parameter_call(p, c.record, 40.0, 3.0, kFeed);
      call.without_state = true;
      const std::vector<double> slots = call.slots;
      call.call(p.entry, icall);
      EXPECT_EQ(call.status, 4);
      EXPECT_EQ(printed(std::string(p.name) + "-F-No procedure state vector passed by the host", lp::kSeverityError), 1);
      EXPECT_EQ(datasets::store().count, 0);
      EXPECT_EQ(call.slots, slots);
      EXPECT_TRUE(call.gaps_intact());
    }
}

}  // namespace
}  // namespace lp::testing::e2e
