// The positions the data-set stage relations keep per property context: a host that alternates
// between more contexts than are kept gets, on every call, the positions of the context it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "stage/component_positions.h"
#include "stage/stage_conformance.h"

namespace lp::testing {
namespace {

class ComponentPositionsTest : public StageTest {};

// Six contexts of the same four components, each in another order, so that every context gives
// every component another position. Calls go round five and six of them (each round evicts every
// kept context in turn), back and forth, and in a scattered order; each position is that of the
// named context.
TEST_F(ComponentPositionsTest, EveryContextGetsItsOwnPositionsWhateverWasEvicted) {
  std::vector<const char*> ids = {"METHANE", "ETHANE", "PROPANE", "N-BUTANE"};
  std::vector<std::vector<const char*>> orders;
  std::vector<int64_t> records;
  for (int c = 0; c < 6; ++c) {
    orders.push_back(ids);
    std::rotate(ids.begin(), ids.begin() + 1, ids.end());
    if (c == 3) std::swap(ids[0], ids[1]);  // six distinct orders: four rotations, then two more
    records.push_back(open_context(orders.back()));
  }
  auto expected = [&](std::size_t c, const char* id) {
    const auto& order = orders[c];
    return static_cast<int64_t>(std::find_if(order.begin(), order.end(), [&](const char* s) {
                                  return std::string(s) == id;
                                }) - order.begin()) + 1;
  };
  std::vector<std::vector<std::size_t>> sequences = {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5}, {0, 5, 0, 4, 0, 3, 0, 2, 0, 1},
                                                     {3, 1, 4, 1, 5, 2, 5, 0, 5, 3, 5, 4}};
  for (const auto& sequence : sequences)
    for (int round = 0; round < 3; ++round)
      for (std::size_t c : sequence)
        for (const char* id : {"PROPANE", "METHANE", "N-BUTANE", "ETHANE"}) {
          int64_t status = 0;
          const std::string field = std::string(id) + std::string(40 - std::string(id).size(), ' ');
          const int64_t position = stage::component_position(field.data(), 40, &records[c], &status);
          ASSERT_EQ(position, expected(c, id)) << id << " in context " << c << ", round " << round;
          ASSERT_EQ(status, LP_STATUS_OK);
        }
}

}  // namespace
}  // namespace lp::testing
