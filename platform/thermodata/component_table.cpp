// The compiled-in component database and its lookups.
#include "thermodata/component_table.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace tp {
namespace {

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

struct KijPair {
  int64_t i;
  int64_t j;
  double kij;
};
struct AqueousKijPair {
  int64_t i;
  int64_t j;
  double kij, kij_T, kij_TT;
};

#include "data/component_data.inc"

constexpr int64_t kCount = static_cast<int64_t>(std::size(kComponents));

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool same_id(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(a[k])) != std::toupper(static_cast<unsigned char>(b[k]))) return false;
  return true;
}

// Names users write for components the table lists under a shorter id: the normal alkanes with
// their n- prefix, isobutane, 1-butanol and a few formulas. A bare BUTANE stays unknown: it
// could mean either isomer.
struct Alias {
  const char* alias;
  const char* id;
};
constexpr Alias kAliases[] = {
    {"N-PENTANE", "PENTANE"}, {"N-HEXANE", "HEXANE"},   {"N-HEPTANE", "HEPTANE"}, {"N-OCTANE", "OCTANE"},
    {"N-DECANE", "DECANE"},   {"ISOBUTANE", "I-BUTANE"}, {"N-BUTANOL", "BUTANOL"},
    {"1-BUTANOL", "BUTANOL"}, {"H2O", "WATER"},         {"N2", "NITROGEN"},       {"CH4", "METHANE"},
};

// The Levenshtein distance of two ids, ignoring case.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = std::toupper(static_cast<unsigned char>(a[i - 1])) == std::toupper(static_cast<unsigned char>(b[j - 1]));
      const std::size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = row[j];
      row[j] = next;
    }
  }
  return row[b.size()];
}

// The row of the pair (i, j) in either order, or nullptr when the table does not list it.
template <class Pair, std::size_t N>
const Pair* listed(const Pair (&pairs)[N], int64_t i, int64_t j) {
  for (const Pair& p : pairs)
    if ((p.i == i && p.j == j) || (p.i == j && p.j == i)) return &p;
  return nullptr;
}

}  // namespace

std::span<const ComponentRecord> component_table() { return kComponents; }

const ComponentRecord* find_component(std::string_view id) {
  const std::string_view wanted = trimmed(id);
  for (const ComponentRecord& c : kComponents)
    if (same_id(c.id, wanted)) return &c;
  for (const Alias& a : kAliases)
    if (same_id(a.alias, wanted)) return find_component(a.id);
  return nullptr;
}

const ComponentRecord* nearest_component(std::string_view id) {
  const std::string_view wanted = trimmed(id);
  const ComponentRecord* best = nullptr;
  std::size_t best_distance = std::numeric_limits<std::size_t>::max();
  const auto consider = [&](std::string_view name, const ComponentRecord* c) {
    const std::size_t d = edit_distance(wanted, name);
    if (d < best_distance) best = c, best_distance = d;
  };
  for (const ComponentRecord& c : kComponents) consider(c.id, &c);
  for (const Alias& a : kAliases) consider(a.alias, find_component(a.id));
  return best;
}

const ComponentRecord* component_at(int64_t database_index) {
  if (database_index < 1 || database_index > kCount) return nullptr;
  return &kComponents[database_index - 1];
}

double pr_kij(int64_t database_index1, int64_t database_index2) {
  const KijPair* p = listed(kKijPairs, database_index1, database_index2);
  return p == nullptr ? 0.0 : p->kij;
}

AqueousKijRecord pr_kij_aqueous(int64_t database_index1, int64_t database_index2) {
  const AqueousKijPair* p = listed(kAqueousKijPairs, database_index1, database_index2);
  return p == nullptr ? AqueousKijRecord{kNoValue, 0.0, 0.0} : AqueousKijRecord{p->kij, p->kij_T, p->kij_TT};
}

double pr_kij(std::string_view id1, std::string_view id2) {
  const ComponentRecord* a = find_component(id1);
  const ComponentRecord* b = find_component(id2);
  return (a == nullptr || b == nullptr) ? 0.0 : pr_kij(a->database_index, b->database_index);
}

}  // namespace tp
