// What a case says of free water on a column's trays: which trays may hold it ("all", or tray
// numbers and ranges such as "1-4,7") and how fast each tray's free water is drawn off.
#pragma once

#include <string>
#include <vector>

#include "case/case_schema.h"

namespace lpsim {

struct ColumnFreeWaterSpec {
  std::vector<int> trays;  // ascending, 1 the top tray
  double outflow_per_s = 0.05;  // each tray's free-water draw over its free-water holdup
};

// The column's keys for it ("free_water_trays", "free_water_outflow_per_s").
std::vector<Field> free_water_fields();
// Reads them, refusing with the field named a list that does not parse, a tray beyond the
// column or named twice, and free water in a case without WATER.
ColumnFreeWaterSpec read_free_water(const Reader& r, int trays, const std::vector<std::string>& components);
// Whether the case gives the column trays with free water (and so its "water" outlet).
bool has_free_water(const Reader& r);

}  // namespace lpsim
