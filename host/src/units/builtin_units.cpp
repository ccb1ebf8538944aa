// The unit types this program ships, in the order the case-file reference lists them.
#include "case/unit_registry.h"
#include "units/coalescer.h"
#include "units/column/column_case.h"
#include "units/compressor.h"
#include "units/decanter.h"
#include "units/feed.h"
#include "units/flash_drum.h"
#include "units/free_water_drum.h"
#include "units/mixer.h"
#include "units/pump.h"
#include "units/settler.h"
#include "units/splitter.h"

namespace lpsim {

std::vector<UnitType> builtin_unit_types() {
  return {feed_unit_type(), flash_drum_unit_type(), free_water_drum_unit_type(), decanter_unit_type(), column_unit_type(),
          mixer_unit_type(),
          splitter_unit_type(), compressor_unit_type(), expander_unit_type(), pump_unit_type(), coalescer_unit_type(),
          settler_unit_type()};
}

}  // namespace lpsim
