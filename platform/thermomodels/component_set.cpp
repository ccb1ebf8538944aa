// Gathering model constants from database records, with a one-entry cache for repeated calls.
#include "thermomodels/component_set.h"

#include <algorithm>
#include <array>
#include <memory>
#include <cstring>
#include <string_view>

#include "thermokernel/contexts.h"

namespace thermo {
namespace {

// Gathers the constants of an ordered list of component records into one set that the phase models
// can read, and keeps recent sets for reuse. A request first turns component numbers into records,
// then looks for a cached set with the same records and kij choice, and builds one only on a miss.
// Callers get a pointer into the cache, which owns the set. The builder can also be called
// directly, and then returns a set by value that the caller owns.
bool is_water(const tp::ComponentRecord& c) { return std::string_view(c.id) == "WATER"; }

bool same_request(const ComponentSet& cached, bool cached_kij, std::span<const tp::ComponentRecord* const> records,
                  bool use_kij) {
  // Records are compared by address and in order, so the same components in another order are a
  // different set. The size test comes first because std::equal reads as many cached entries as
  // there are records.
  return cached_kij == use_kij && cached.records.size() == records.size() &&
         std::equal(records.begin(), records.end(), cached.records.begin());
}

}  // namespace

ComponentSet make_component_set(std::span<const tp::ComponentRecord* const> records, bool use_kij) {
  ComponentSet s;
  s.n = static_cast<int>(records.size());
  s.records.assign(records.begin(), records.end());
  std::vector<PrComponent> pr;
  // Row-major n by n matrix: with n = 3, pair (1, 2) is at 1 * 3 + 2 = 5. Without use_kij it stays
  // all zero.
  std::vector<double> kij(records.size() * records.size(), 0.0);
  std::vector<AqueousKij> kij_aqueous(records.size() * records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const tp::ComponentRecord& c = *records[i];
    IdealGasCoeffs ig{};
    std::memcpy(ig.cp_over_R, c.cpig_R, sizeof ig.cp_over_R);
    // The table is per mol and the models work per kmol, hence the factor 1e3.
    ig.hf_J_per_kmol = c.hf_ig_298_J_per_mol * 1e3;
    ig.s0_J_per_kmolK = c.s0_ig_298_1bar_J_per_mol_K * 1e3;
    s.ideal_gas.push_back(ig);
    VapourPressure vp{};
    std::memcpy(vp.c, c.vp_c, sizeof vp.c);
    vp.tmax_K = c.vp_tmax_K;
    s.vapour_pressure.push_back(vp);
    s.rackett.push_back({c.tc_K, c.pc_Pa, c.zra_rackett});
    s.mw.push_back(c.mw_kg_per_kmol);
    pr.push_back({c.tc_K, c.pc_Pa, c.omega});
    if (is_water(c)) s.water = static_cast<int>(i);
    for (size_t j = 0; use_kij && j < records.size(); ++j) {
      if (j == i) continue;
      kij[i * records.size() + j] = tp::pr_kij(c.database_index, records[j]->database_index);
      const tp::AqueousKijRecord aq = tp::pr_kij_aqueous(c.database_index, records[j]->database_index);
      kij_aqueous[i * records.size() + j] = {aq.kij, aq.kij_T, aq.kij_TT};
    }
  }
  // Built after the loop because it needs the full matrices and the final water position.
  s.pr = make_pr_system(pr, kij, kij_aqueous, s.water);
  return s;
}

const ComponentSet* component_set_for(int64_t context_number, const int64_t* components, int64_t count, bool use_kij) {
  // A few recent sets stay valid together, so that one operation may hold a set for each phase.
  struct Entry {
    std::unique_ptr<ComponentSet> set;
    bool kij = false;
  };
  static std::array<Entry, 8> cache;
  static size_t next = 0;
  const tp::Context* ctx = tp::context_by_number(context_number);
  if (ctx == nullptr || components == nullptr || count < 1) return nullptr;
  std::vector<const tp::ComponentRecord*> records;
  records.reserve(static_cast<size_t>(count));  // one allocation: the monitors come here on every call
  for (int64_t k = 0; k < count; ++k) {
    const tp::ComponentRecord* r = tp::kernel_component(*ctx, components[k]);
    if (r == nullptr) return nullptr;
    records.push_back(r);
  }
  for (const Entry& e : cache)
    if (e.set && same_request(*e.set, e.kij, records, use_kij)) return e.set.get();
  // Slots are reused in the order they were filled, and a hit does not renew its entry. Replacing
  // a set destroys the old one, which ends the life of pointers handed out for it.
  Entry& slot = cache[next];
  next = (next + 1) % cache.size();
  slot.set = std::make_unique<ComponentSet>(make_component_set(records, use_kij));
  slot.kij = use_kij;
  return slot.set.get();
}

}  // namespace thermo
