// The compiled-in component database and its lookups.
#include "thermodata/component_table.h"

#include <cctype>
#include <iterator>
#include <limits>

namespace tp {
namespace {

// Marks an aqueous pair the table does not list, so that it stays distinct from a listed kij of 0.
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

// Signed, so that comparing it with an int64_t index does not turn a negative index into a large
// unsigned one.
constexpr int64_t kCount = static_cast<int64_t>(std::size(kComponents));

// Narrows the view without copying, so the result lives only as long as the caller's characters;
// all-blank text gives an empty view.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// The length test comes first because the loop indexes b by a's length.
bool same_id(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(a[k])) != std::toupper(static_cast<unsigned char>(b[k]))) return false;
  return true;
}

// The row of the pair (i, j) in either order, or nullptr when the table does not list it.
template <class Pair, std::size_t N>
const Pair* listed(const Pair (&pairs)[N], int64_t i, int64_t j) {
  // A row stored as (2, 5) also answers (5, 2); the first match wins.
  for (const Pair& p : pairs)
    if ((p.i == i && p.j == j) || (p.i == j && p.j == i)) return &p;
  return nullptr;
}

}  // namespace

std::span<const ComponentRecord> component_table() { return kComponents; }

const ComponentRecord* find_component(std::string_view id) {
  // Only the argument is trimmed, so table ids must carry no surrounding blanks: "water   " finds
  // "WATER".
  const std::string_view wanted = trimmed(id);
  for (const ComponentRecord& c : kComponents)
    if (same_id(c.id, wanted)) return &c;
  return nullptr;
}

const ComponentRecord* component_at(int64_t database_index) {
  if (database_index < 1 || database_index > kCount) return nullptr;
  // Index 1 is element 0, which relies on the rows standing in database_index order.
  return &kComponents[database_index - 1];
}

double pr_kij(int64_t database_index1, int64_t database_index2) {
  const KijPair* p = listed(kKijPairs, database_index1, database_index2);
  return p == nullptr ? 0.0 : p->kij;
}

AqueousKijRecord pr_kij_aqueous(int64_t database_index1, int64_t database_index2) {
  const AqueousKijPair* p = listed(kAqueousKijPairs, database_index1, database_index2);
  // Callers must test kij with isnan, since the zero coefficients alone look like a constant kij.
  return p == nullptr ? AqueousKijRecord{kNoValue, 0.0, 0.0} : AqueousKijRecord{p->kij, p->kij_T, p->kij_TT};
}

double pr_kij(std::string_view id1, std::string_view id2) {
  const ComponentRecord* a = find_component(id1);
  const ComponentRecord* b = find_component(id2);
  // An unknown id gives 0, just as an unlisted pair does.
  return (a == nullptr || b == nullptr) ? 0.0 : pr_kij(a->database_index, b->database_index);
}

}  // namespace tp
