// One call of a liquid-liquid parameter procedure (pLLE_par, llekc_par): two liquids without
// vapour, fitted through SALPAR into per-component distribution coefficients linear in T
// (Kd = AKLL + BKLL*T, liquid 2 over liquid 1), liquid enthalpies per component, liquid specific
// volumes and molar weights, stored in a data set, with the fresh models' values at the current
// state written back into the host's input slots.
//
// The two procedures run the same steps; a Variant says where they part: units, thresholds,
// texts, which molar weight they report, when a flip inverts the distribution coefficients, how
// the first-call marker is cleared, and whether the liquids may be labelled by key components.
#pragma once

#include <cstdint>
#include <span>

#include "params/lifecycle.h"

namespace lp::params::lle {

// Arguments 1 to 18 of GPLLLE and GPLLLEKC (T in degrees C, P in bar, host order).
struct LiquidLiquid {
  double T;
  double P;
  double* X1;
  int64_t NX1;
  double* X2;
  int64_t NX2;
  double* FL1;
  double* FL2;
  double* KLL;
  int64_t NKLL;
  double *HL1, *HL2, *RHOL1, *RHOL2, *DENL1, *DENL2, *MWL1, *MWL2;
};

// The host values a procedure prints after storing its parameters.
enum class Output { FL1, FL2, KLL, HL1, HL2, RHOL1, RHOL2, DENL1, DENL2, MWL1, MWL2 };
struct PrintedOutput {
  const char* name;
  Output what;
};

struct Variant {
  ProcedureInfo procedure;  // name, flags (1, 1, 0, 0), status 1, marker, data-set word 16
  const char* input_label;      // TK_PrintInputs of both liquids
  const char* parameter_label;  // the fitted parameters
  const char* output_label;     // the host values after the data set is written
  // Blocks AKLL (AKLL, BKLL), AHL phase 1 and 2, AVL phase 1 and 2, MW, in print order.
  std::span<const BlockLayout> layout;
  std::span<const PrintedOutput> outputs;
  // llekc_par: kelvin, pascal and enthalpies by the module's fixed metric conversions (T + 273.15f,
  // pressure floor 1e-5 bar, 1e-9 GJ/J); pLLE_par: the kernel's (T + 273.15, floor 1 Pa).
  bool module_units;
  double distinct_liquids;  // the split state's threshold on the summed composition difference
  // Prefix of the split-test reports at print level 2 ("<prefix>: Liquid phase split
  // established." ...); nullptr: no reports.
  const char* split_report_prefix;
  const char* equal_densities_text;
  const char* flip_text;
  bool molar_weight_from_host;    // MWL from the host's amounts, not their mole fractions
  bool invert_kll_in_every_flip;  // also on calls that left KLL as the host passed it
  // llekc_par: the first-call marker is cleared as soon as it is read (before the precall writes
  // 999 again), the split test's fractions go back to FL1, FL2, a return code of 3 or more is a
  // warning, the flip flag of a later call starts from the split test's exchange, the
  // absent-liquid markers are written and the liquids may be labelled by key components.
  bool second_variant;
};

// llekc_par's labelling: by density, or by key components (liquid 2 is the one richer in them).
struct Labelling {
  bool by_density = true;
  const char* keys = nullptr;  // nkeys blank-padded fields of key_length characters
  int64_t nkeys = 0;
  int64_t key_length = 0;
  double* ABS1 = nullptr;  // absent-liquid markers
  double* ABS2 = nullptr;
};

// The whole call. dataset: the data-set number output; labelling: llekc_par's, nullptr for
// pLLE_par.
void fit_liquid_liquid(const Variant& v, LiquidLiquid& a, const Labelling* labelling, double* dataset,
                       int64_t* status, const int64_t* host_call_record, double* state, int64_t icall);

// The tangent of 1/Kd at T for the exchanged labels: with Kd = a + b*T at T, the new coefficients
// are a' = (a + 2bT)/Kd^2 and b' = -b/Kd^2, so that a' + b'*T = 1/Kd. Kd is taken as at least
// kKllFloor, as in the inversion of KLL.
inline constexpr double kKllFloor = 1e-15;
void relinearise_inverse(double& a, double& b, double T);

}  // namespace lp::params::lle
