// The column's trays under an integrator that locates roots. The product (V / F) s = 0 leaves a
// tray's row without a slope where both factors vanish, which an integrator that reuses its
// Jacobian over many steps cannot pass; so each tray holds one factor at zero (s = 0 while it has
// vapour, V = 0 while it has none) and its root function is the other factor: where that falls
// through zero the tray switches, and the integrator starts again there.
#include "units/column/column.h"

namespace lpsim {

std::size_t DistillationColumn::switch_relations_at_roots(VecView u) {
  const std::size_t N = static_cast<std::size_t>(spec_.trays);
  switched_ = true;
  vapourless_.assign(N, 0);
  // The factor nearer zero is the one the product holds there.
  for (std::size_t k = 0; k < N; ++k) vapourless_[k] = u[idx(base(k) + iV())] / fs_ < u[idx(base(k) + is())];
  return N;
}

void DistillationColumn::root_functions(VecView u, double* g) const {
  for (std::size_t k = 0; k < vapourless_.size(); ++k)
    g[k] = vapourless_[k] ? u[idx(base(k) + is())] : u[idx(base(k) + iV())] / fs_;
}

bool DistillationColumn::switch_relations(const int* crossed) {
  bool changed = false;
  for (std::size_t k = 0; k < vapourless_.size(); ++k)
    if (crossed[k] != 0) {
      vapourless_[k] = !vapourless_[k];
      changed = true;
    }
  return changed;
}

void DistillationColumn::relations(std::vector<char>& held) const { held.insert(held.end(), vapourless_.begin(), vapourless_.end()); }

std::size_t DistillationColumn::set_relations(const std::vector<char>& held, std::size_t at) {
  for (std::size_t k = 0; k < vapourless_.size(); ++k) vapourless_[k] = held.at(at + k);
  return at + vapourless_.size();
}

}  // namespace lpsim
