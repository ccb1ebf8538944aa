// The unit types a case file may name: each type's keys, outlet ports and how it reads itself into
// a builder of its unit operation. Units register here; the case file reads through here and
// includes no unit.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "case/case_schema.h"
#include "flowsheet/unit_operation.h"
#include "properties/properties.h"

namespace lpsim {

struct Case;

// A unit as its type parsed it: builds the unit operation for a run.
using UnitBuilder =
    std::function<std::unique_ptr<UnitOperation>(const std::string& id, const Case& c, PropertyProvider& provider)>;

// A kind of unit a case may list: its keys (besides "type" and "id"; the keys that name its
// inlet streams among them), its outlet ports and how it reads itself.
struct UnitType {
  std::string name;                       // "flash_drum"
  const Schema* schema = nullptr;         // the unit's own keys
  std::vector<std::string> inlet_keys;    // keys of the schema naming an inlet stream each, in inlet order
  std::vector<std::string> outlet_ports;  // as the unit operation names them
  // Where the ports depend on the case (a splitter's outlets): its ports as the entry names them.
  std::function<std::vector<std::string>(const Reader& r)> outlet_ports_of;
  std::function<UnitBuilder(const Reader& r, const std::vector<std::string>& components)> parse;
  // What its properties call of the platform in each mode, for the summary's note on platform
  // calls ("the phase monitors of each pFlash2_par fit"); empty where it calls nothing.
  std::vector<std::string> local_platform_calls, rigorous_platform_calls;
  // Where that depends on the case (a column with free water on its trays): adds to the lists.
  std::function<void(const Reader& r, std::vector<std::string>& local, std::vector<std::string>& rigorous)>
      more_platform_calls;
  // Refuses a case the unit (of that id) cannot be solved in, with a CaseError naming the field;
  // none: every case the schema accepts.
  std::function<void(const Case& c, const std::string& id)> check_case;
};

// The unit types a case may name: the built-in ones and any registered since. A registered
// type of a name already there replaces it.
const std::vector<UnitType>& unit_types();
void register_unit_type(UnitType t);
// The types this program ships (what the case-file reference documents); defined with the units.
std::vector<UnitType> builtin_unit_types();
// The registered type of that name, or null.
const UnitType* find_unit_type(const std::string& name);

}  // namespace lpsim
