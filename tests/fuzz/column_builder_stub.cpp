// The case-file fuzzer reads cases and builds no unit from them: the column's builder, which
// would bring the column's properties (and the module and platform) in, is never called there.
#include <stdexcept>

#include "units/column/column_case.h"

namespace lpsim {

std::unique_ptr<UnitOperation> make_distillation_column(const std::string&, const ColumnSpec&,
                                                        const std::vector<std::string>&, PropertyProvider&) {
  throw std::logic_error("the case-file fuzzer builds no column");
}

}  // namespace lpsim
