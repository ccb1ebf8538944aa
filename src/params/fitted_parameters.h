// The fitted parameters of one call in host units and host order: blocks laid out as the
// procedure describes them, one array for all, printed as the host knows them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "procif/dataset_store.h"
#include "rigorous/platform_bridge.h"

namespace lp::params {

// One block of fitted parameters: per component (n rows) or for the phase (1 row), `columns`
// coefficients each, stored in member `member` (at liquid phase `phase` of `phases` when the
// member has a phase dimension). Printed as "name(,k)" per column (per component, several
// columns), "name" (per component, one column) or "name(k)" (phase-level).
struct BlockLayout {
  const char* name;
  datasets::Member member;
  bool per_component;
  int64_t columns;
  int64_t phase = 0;   // liquid phase index, 0 for members without a phase dimension
  int64_t phases = 1;  // extent of the phase dimension as allocated
  const char* const* printed = nullptr;  // the columns' print names, when not formed from name
};

class Params {
 public:
  // Where a block's values start in the one array of all blocks, and its tolerance plan.
  struct BlockState {
    std::size_t start = 0;
    bool tested = false;
    double relaxation = 0.0;
  };

  Params(std::span<const BlockLayout> layout, int64_t n);
  // The storage goes back to the module's spare on destruction, for the next call's parameters.
  ~Params();
  Params(const Params&) = default;
  Params& operator=(const Params&) = default;
  Params(Params&&) = default;
  Params& operator=(Params&&) = default;

  int64_t n() const { return n_; }
  std::size_t blocks() const { return layout_.size(); }
  const BlockLayout& layout(std::size_t b) const { return layout_[b]; }
  int64_t rows(std::size_t b) const { return layout_[b].per_component ? n_ : 1; }
  // Element (i, k), both 1-based; column k of a block is contiguous.
  double& operator()(std::size_t b, int64_t i, int64_t k) { return column(b, k)[i - 1]; }
  double operator()(std::size_t b, int64_t i, int64_t k) const { return column(b, k)[i - 1]; }
  double* column(std::size_t b, int64_t k) { return values_.data() + blocks_[b].start + (k - 1) * rows(b); }
  const double* column(std::size_t b, int64_t k) const {
    return values_.data() + blocks_[b].start + (k - 1) * rows(b);
  }

  // Every value of every block, block after block.
  std::span<const double> values() const { return values_; }

  // Exchanges the values of two blocks of one shape (a liquid's block and the other liquid's,
  // when the labels flip).
  void exchange(std::size_t a, std::size_t b);

  // The tolerance plan of this call: blocks not planned are stored but not tested.
  void test(std::size_t b, bool when = true, double relaxation = 0.0) {
    blocks_[b].tested = when;
    blocks_[b].relaxation = relaxation;
  }
  bool tested(std::size_t b) const { return blocks_[b].tested; }
  double relaxation(std::size_t b) const { return blocks_[b].relaxation; }

 private:
  std::span<const BlockLayout> layout_;
  int64_t n_;
  std::vector<double> values_;
  std::vector<BlockState> blocks_;
};

// Every block under the procedure's label, at print level 2 or more, each column named as the
// host knows it ("AKVL(,1)", "AHL(,2)", "AVV(3)", ...).
void print_parameters(const char* label, const rigorous::PlatformCall& setup, const Params& p);

}  // namespace lp::params
