/*
 * Keeps the fitted values of a call in one flat array, cut into blocks by the procedure's layout,
 * and prints them column by column. The constructor takes its storage from a module-wide spare and
 * the destructor offers it back. Whoever fills the values addresses them by block, row and column,
 * and the print relies on each column being contiguous.
 */
#include "params/fitted_parameters.h"

#include <algorithm>
#include <string>

namespace lp::params {

using rigorous::PlatformCall;
using rigorous::print_level_at_least;
using rigorous::print_scalar;

namespace {
// Storage of the last parameters released: a procedure's parameters of the next call take it, so
// that a refit allocates nothing for them while the component count does not grow.
struct SpareStorage {
  std::vector<double> values;
  std::vector<Params::BlockState> blocks;
};
SpareStorage& spare() {
  static SpareStorage s;
  return s;
}
}  // namespace

Params::Params(std::span<const BlockLayout> layout, int64_t n) : layout_(layout), n_(n) {
  // The swap leaves the spare empty, so a second Params made while this one lives allocates its
  // own storage.
  values_.swap(spare().values);
  blocks_.swap(spare().blocks);
  // assign also clears the tolerance plan left over from the previous owner of the storage.
  blocks_.assign(layout.size(), BlockState{});
  std::size_t words = 0;
  for (std::size_t b = 0; b < layout_.size(); ++b) {
    blocks_[b].start = words;
    // With n = 3, a per-component block of 2 columns takes 6 words and the next block starts at 6.
    words += static_cast<std::size_t>(rows(b) * layout_[b].columns);
  }
  values_.assign(words, 0.0);
}

Params::~Params() {
  // Only a larger buffer replaces the spare; a smaller one is freed with the object.
  if (values_.capacity() > spare().values.capacity()) values_.swap(spare().values);
  if (blocks_.capacity() > spare().blocks.capacity()) blocks_.swap(spare().blocks);
}

void Params::exchange(std::size_t a, std::size_t b) {
  // The size comes from block a alone, so b must have the same rows and columns. The tolerance
  // plans stay where they are.
  const auto words = static_cast<std::ptrdiff_t>(rows(a) * layout_[a].columns);
  std::swap_ranges(column(a, 1), column(a, 1) + words, column(b, 1));
}

void print_parameters(const char* label, const PlatformCall& setup, const Params& p) {
  if (!print_level_at_least(2)) return;
  for (std::size_t b = 0; b < p.blocks(); ++b) {
    const BlockLayout& L = p.layout(b);
    for (int64_t k = 1; k <= L.columns; ++k) {
      if (L.printed) {
        if (L.per_component)
          setup.print_vector(label, L.printed[k - 1], p.column(b, k), p.n());
        else
          print_scalar(label, L.printed[k - 1], p(b, 1, k));
      } else if (L.per_component) {
        // Column 2 of ASL prints as "ASL(,2)", while a block of one column keeps its bare name.
        const std::string name = L.columns > 1 ? std::string(L.name) + "(," + std::to_string(k) + ")" : L.name;
        setup.print_vector(label, name.c_str(), p.column(b, k), p.n());
      } else {
        const std::string name = std::string(L.name) + "(" + std::to_string(k) + ")";
        print_scalar(label, name.c_str(), p(b, 1, k));
      }
    }
  }
}

}  // namespace lp::params
