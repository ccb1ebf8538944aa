// Pure-component data of the platform's database and the Peng-Robinson binary parameters.
// The data are compiled in (platform/data/component_data.inc, generated from the CSV files
// beside it by platform/data/generate_component_table.py); nothing is read at run time.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tp {

// One row of platform/data/components.csv, same columns, same units.
struct ComponentRecord {
  int64_t database_index;  // 1-based row number; the kernel orders a context's components by it
  const char* id;          // upper case, at most 8 characters ("WATER", "N-BUTANE")
  const char* name;
  const char* cas;
  const char* formula;
  double mw_kg_per_kmol;
  double tc_K;
  double pc_Pa;
  double omega;
  double vc_m3_per_kmol;
  double zc;
  double zra_rackett;
  double tb_K;                  // NaN where the table has none (CO2)
  double cpig_R[5];             // Cp_ig/R = a0 + a1 T + a2 T^2 + a3 T^3 + a4 T^4, T in K
  double cpig_tmin_K;
  double cpig_tmax_K;
  double hf_ig_298_J_per_mol;   // ideal-gas enthalpy of formation at 298.15 K
  double s0_ig_298_1bar_J_per_mol_K;
  double vp_c[5];               // ln(P/Pa) = C1 + C2/T + C3 ln T + C4 T^C5 (vp_c[0] = C1)
  double vp_tmin_K;
  double vp_tmax_K;
};

// All components in database order.
std::span<const ComponentRecord> component_table();

// The component with this id (compared without case and surrounding blanks); nullptr if none.
const ComponentRecord* find_component(std::string_view id);

// The component at a 1-based database index; nullptr outside 1..component_table().size().
const ComponentRecord* component_at(int64_t database_index);

// Peng-Robinson kij of a pair (symmetric; 0 for a pair the table does not list, and for i = j).
double pr_kij(int64_t database_index1, int64_t database_index2);
double pr_kij(std::string_view id1, std::string_view id2);

// Peng-Robinson kij of a pair in an aqueous liquid (pr_kij_aqueous.csv): kij at 298.15 K and
// its coefficients in T - 298.15 K; kij NaN for a pair the table does not list, which takes pr_kij
// there too.
struct AqueousKijRecord {
  double kij, kij_T, kij_TT;
};
AqueousKijRecord pr_kij_aqueous(int64_t database_index1, int64_t database_index2);

}  // namespace tp
