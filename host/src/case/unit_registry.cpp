/*
 * Keeps one program-wide list of unit types, filled from the built-in ones on first use, and
 * finds, lists or replaces them by name.
 */
#include "case/unit_registry.h"

#include <stdexcept>

namespace lpsim {

namespace {

std::vector<UnitType>& registry() {
  static std::vector<UnitType> types = builtin_unit_types();
  return types;
}

}  // namespace

const UnitType* find_unit_type(const std::string& name) {
  for (const UnitType& t : registry())
    if (t.name == name) return &t;
  return nullptr;
}

const std::vector<UnitType>& unit_types() { return registry(); }

void register_unit_type(UnitType t) {
  for (const std::string& key : t.inlet_keys)
    if (!t.schema || !t.schema->find(key))
      throw std::logic_error("unit type " + t.name + ": inlet key " + key + " is not in its schema");
  auto& types = registry();
  for (UnitType& existing : types)
    if (existing.name == t.name) {
      existing = std::move(t);
      return;
    }
  // Growing the vector may move its elements, so pointers from earlier find_unit_type calls must
  // not be kept across this.
  types.push_back(std::move(t));
}


}  // namespace lpsim
