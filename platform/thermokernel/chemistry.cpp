// Chemistry reduction of component sets. The stand-in has no electrolytes, so every reduced
// set is the full set; what the context adds is the fixed-K flags and the list of solids.
#include <algorithm>
#include <vector>

#include "thermokernel/contexts.h"
#include "thermokernel/print_sink.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace {

// The full set as its own reduction: composition copied, list copied, mapping 1..n.
void identity_reduction(int64_t n, const int64_t* components, const double* x, double* x_reduced,
                        int64_t* n_reduced, int64_t* components_reduced, int64_t* map) {
  // Null outputs are skipped one by one, so a caller can ask for just the count or just the map.
  // The count is written before the loop and therefore also when n is 0.
  if (n_reduced != nullptr) *n_reduced = n;
  for (int64_t j = 0; j < n; ++j) {
    if (x_reduced != nullptr && x != nullptr) x_reduced[j] = x[j];
    if (components_reduced != nullptr) components_reduced[j] = components[j];
    // The map is 1-based: for n = 3 it reads 1, 2, 3. TK_ChemistryVerify takes its map in the same
    // form, as positions in the full set.
    if (map != nullptr) map[j] = j + 1;
  }
}

}  // namespace

extern "C" void TK_ChemistrySort(const int64_t* n, const int64_t* components, const int64_t* request_flags,
                                 const double* x1, const double* x2, const double* y, const int64_t* options,
                                 double* x1_reduced, int64_t* n1, int64_t* components1, int64_t* map1,
                                 double* x2_reduced, int64_t* n2, int64_t* components2, int64_t* map2,
                                 double* y_reduced, int64_t* nv, int64_t* componentsv, int64_t* mapv,
                                 double* x_liquid_true, int64_t* differs, int64_t* fixed_k, int64_t* solids,
                                 int64_t* nsolids, int64_t* status) {
  (void)request_flags;  // every phase is reduced alike
  // Word 6 of the property options is the context number that fill_blocks stored, so the options
  // block alone is enough to find the context again.
  const tp::Context* c = options == nullptr ? nullptr : tp::context_by_number(options[6]);
  // A null count becomes -1 and so takes the same refusal as a negative one. A count of 0 passes,
  // even without a component list, and gives empty sets and no solids.
  const int64_t count = n == nullptr ? -1 : *n;
  if (c == nullptr || count < 0 || (count > 0 && components == nullptr)) {
    if (c == nullptr)
      tp::print_text("TK_ChemistrySort-F-the property-option record names no open property context");
    else
      tp::print_format("TK_ChemistrySort-F-component count %lld is not usable", static_cast<long long>(count));
    if (status != nullptr) *status = TP_STATUS_FAILED;
    return;
  }
  identity_reduction(count, components, x1, x1_reduced, n1, components1, map1);
  identity_reduction(count, components, x2, x2_reduced, n2, components2, map2);
  identity_reduction(count, components, y, y_reduced, nv, componentsv, mapv);
  // The null tests sit in the loop condition, so the copy is skipped as a whole when either array
  // is absent.
  for (int64_t j = 0; x_liquid_true != nullptr && x1 != nullptr && j < count; ++j) x_liquid_true[j] = x1[j];
  if (differs != nullptr) *differs = 0;
  int64_t found_solids = 0;
  bool unknown = false;
  for (int64_t j = 0; j < count; ++j) {
    const int64_t k = components[j];
    const bool known = k >= 1 && k <= c->n;
    // An unknown number doesn't stop the loop: the remaining entries are still flagged and the
    // failure is reported once, after the outputs are filled.
    unknown = unknown || !known;
    // An unknown number gets flags 0, which keeps the index inside c->flags. That entry then
    // counts as neither fixed-K nor solid.
    const int64_t flags = known ? c->flags[static_cast<size_t>(k - 1)] : 0;
    if (fixed_k != nullptr) fixed_k[j] = (flags & TP_FLAG_NONVOLATILE) != 0 ? 1 : 0;
    // Solids are packed at the front as kernel component numbers, not list positions: for
    // components 2, 5, 3 with only 5 a solid, solids[0] is 5 and the count is 1.
    if ((flags & TP_FLAG_SOLID) != 0 && solids != nullptr) solids[found_solids++] = k;
  }
  if (nsolids != nullptr) *nsolids = found_solids;
  // Status is written on failure only; on success the caller's value stays as it was.
  if (unknown) {
    tp::print_text("TK_ChemistrySort-F-the component list holds a number that is no kernel component");
    if (status != nullptr) *status = TP_STATUS_FAILED;
  }
}

extern "C" void TK_ChemistryVerify(const int64_t* differs, const int64_t* n, const int64_t* n_reduced,
                                   const int64_t* map, const double* reduced, double* full) {
  const int64_t count = n == nullptr ? 0 : *n;
  if (count < 1 || reduced == nullptr || full == nullptr) return;
  if (differs == nullptr || *differs == 0) {
    // The temporary vector is a full copy made before the first write, so reduced and full may be
    // the same array or overlap.
    std::copy_n(std::vector<double>(reduced, reduced + count).begin(), count, full);
    return;
  }
  // The clamp keeps the reduced count within 0..count, so neither the copy nor the loop below runs
  // past the size of the full set.
  const int64_t r = n_reduced == nullptr ? 0 : std::clamp<int64_t>(*n_reduced, 0, count);
  const std::vector<double> copy(reduced, reduced + r);  // reduced may lie inside full
  std::fill(full, full + count, 0.0);
  // Scatters the reduced values to their places; places not named by the map stay 0. With count 3,
  // map 3, 1 and reduced 0.4, 0.6 the result is 0.6, 0, 0.4. Map entries outside 1..count are
  // ignored.
  for (int64_t j = 0; map != nullptr && j < r; ++j)
    if (map[j] >= 1 && map[j] <= count) full[map[j] - 1] = copy[static_cast<size_t>(j)];
}

extern "C" void TK_ChemistryBubble(const int64_t* n, const double* x, const int64_t* components, const int64_t* options,
                                   int64_t* n_reduced, int64_t* components_reduced, double* x_reduced, int64_t* map,
                                   int64_t* differs) {
  (void)options;  // no electrolytes: nothing to reduce
  // A null or negative count is treated as 0, so the reduced count comes back as 0 and no array is
  // touched.
  const int64_t count = n == nullptr ? 0 : std::max<int64_t>(*n, 0);
  if (components == nullptr) return;
  identity_reduction(count, components, x, x_reduced, n_reduced, components_reduced, map);
  if (differs != nullptr) *differs = 0;
}
