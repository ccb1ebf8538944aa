// The steps pFlash3_par (GPL3PF) and flash3_par (GPL3PFKC) share: the local models of a vapour and
// two liquids, fitted by SALPAR, stored in a data set and evaluated at the current state into the
// host's slots, with liquid 1 and liquid 2 kept on the same physical phases from call to call
// (params/liquid_split_state.h). Each procedure strings these steps together with what is its own.
#pragma once

#include <cstdint>

#include "params/lifecycle.h"
#include "rigorous/salpar.h"

namespace lp::params::three_phase {

// Arguments 1 to 26 of both procedures (T in degrees C, P in bar, vectors in host order) and
// their results, status and host items. K1 to MWV and the rewritten P, X1, X2, Y, FL1, FL2 land
// in the host's input slots.
struct Args {
  double T;
  double* P;
  double* X1;
  int64_t nx1;  // the component count: bounds every per-component loop
  double* X2;
  int64_t nx2;
  double* Y;
  int64_t ny;
  double* FL1;
  double* FL2;
  double* K1;
  int64_t nk1;
  double* K2;
  int64_t nk2;
  double *HL1, *HL2, *HV, *RHOL1, *RHOL2, *DENL1, *DENL2, *DENV, *MWL1, *MWL2, *MWV;
  int64_t itol;  // > 0 switches on the K-value relaxation
  double* dsno;
  double* abs1;
  double* abs2;
  int64_t* status;
  const int64_t* host_call_record;
  double* state;
  int64_t icall;
};

// State words besides the split history: the data-set number, the relaxation history (the
// temperatures of the last two calls and the weight, words 17 to 19) and flash3_par's
// identical-liquids flag of the precall.
enum StateWord : int { kDataSetWord = 16, kPreviousT = 17, kBeforeT = 18, kRelaxationWeight = 19, kIdenticalWord = 20 };

// The fitted parameters, in the order they are printed. Liquid index 1 of the data set always
// holds the phase labelled liquid 1 at the end of the call.
enum Block : std::size_t { kAHL1, kAHL2, kAHV, kAVL1, kAVL2, kAVV, kAKVL1, kAKVL2, kMW, kBlockCount };
extern const BlockLayout kLayout[kBlockCount];

inline constexpr rigorous::RequestFlags kFlags = rigorous::request(1, 1, 0, 1);


// The procedure-side arguments as the exports and entry points receive them.
Args args_of(const double* T, double* P, double* X1, const int64_t* nx1, double* X2, const int64_t* nx2, double* Y,
             const int64_t* ny, double* FL1, double* FL2, double* K1, const int64_t* nk1, double* K2,
             const int64_t* nk2, double* HL1, double* HL2, double* HV, double* RHOL1, double* RHOL2, double* DENL1,
             double* DENL2, double* DENV, double* MWL1, double* MWL2, double* MWV, const int64_t* itol,
             double* dsno, double* abs1, double* abs2, int64_t* status, const int64_t* host_call_record,
             double* state, const int64_t* icall);

int32_t severity_of(int64_t status);

// First call: the system has no vapour (FL1 + FL2 > 0.99999).
bool without_vapour(const Args& a);
// First call: an empty liquid takes the other liquid (or 1/NX1 each), judged by the sums before
// either is replaced; an empty vapour takes 1/NY each, or with vapour_from_liquids the overall
// liquid FL1 * X1 + FL2 * X2.
void guard_compositions(Args& a, bool vapour_from_liquids);
// First call with relaxation: the temperature history starts at T with weight 0.
void start_relaxation(Args& a);
// Normal call with relaxation: the weight after this call's temperature (words 17 to 19).
double relaxation_weight(Args& a);

// TK_SetupCall (a status below 2 counts as 1) and the vector lengths against the context, before
// anything reads or writes the host's vectors. False when the call ends (status 4).
bool open_call(const ProcedureInfo& procedure, Args& a, rigorous::PlatformCall& at);
// Then the floored pressure, the inputs print under prefix, the kernel's temperature and pressure
// and the phases in kernel order. False when the call ends (status 4).
bool take_state(const char* prefix, Args& a, rigorous::PlatformCall& at);
// The precall's new data set, or the normal call's relaxed and tested parameters, then every
// parameter into the data set. False when the call ends (status 4, reported).
bool store(const ProcedureInfo& procedure, Args& a, Params& p, bool relaxing);

// The inputs under "<prefix>/Liq 1", "<prefix>/Liq 2", "<prefix>/Vap" (print level 2 or more).
void print_inputs(const char* prefix, const Args& a, const rigorous::PlatformCall& setup, double Pe);
// X1, X2 and Y to mole fractions in host order (Work::kLiquid1Host, kLiquid2Host, kVapourHost)
// and kernel order (kLiquid1, kLiquid2, kVapour). False at status 4.
bool phases_in_kernel_order(const rigorous::PlatformCall& setup, Args& a);
// First call without vapour: the overall liquid FL1 * x1 + FL2 * x2 (kernel order) into feed,
// its bubble point at T_K over the full component list (phase set 3) with the two flash work
// vectors given, the incipient vapour into Work::kVapour and Y (host order). False at status 4.
bool bubble_point(const rigorous::PlatformCall& setup, Args& a, double T_K, double* feed, double* work1,
                  double* work2, double& P_bubble_Pa);

// After the bubble point: when the host's pressure was the request for it (0.001234 within 1e-6),
// P := the bubble pressure in host units and the call goes on there. True when it was.
bool take_bubble_pressure(Args& a, rigorous::PlatformCall& at, double P_bubble_Pa);

// SALPAR on the kernel-order phases with the host sums of X1, X2 and Y as weights. False at 4.
bool fit(const rigorous::PlatformCall& setup, const Args& a, double T_K, double P_Pa, rigorous::SalparResult& r);

// SALPAR's per-component results (kernel order) wherever they are held, and its phase volumes.
struct KernelFit {
  const double *hl1_a, *hl1_b, *hl2_a, *hl2_b, *hv_c, *hv_d, *hv_e;
  const double *k1_A, *k1_B, *k1_C, *k2_A, *k2_B, *k2_C, *mw;
  double vl1_a, vl1_b, vl2_a, vl2_b, vv_0, vv_T, vv_P;
};
KernelFit kernel_fit(const rigorous::SalparResult& r);
// Into host order and the call's host units.
void to_host(const rigorous::PlatformCall& setup, const KernelFit& k, Params& p);

// The fresh models at the current state: K1, K2 and, on the first call without vapour
// (estimate_vapour), a vapour estimate in Y; the composition of an absent liquid from the
// vapour; enthalpies, densities and molar weights of the three phases. False at status 4.
bool phase_properties(Args& a, const Params& p, double T_K, double Pe, int s, bool estimate_vapour);
// Two liquids of equal mass density (within 1e-5): reported whatever the print level; status 2.
void warn_equal_densities(Args& a, int s);
// ABS1, ABS2: 0.1 for the absent liquid of a lone liquid.
void set_absent_markers(Args& a, int s);
// The flip: "pFlash3_par-W-Liquid phases have flipped around" at print level 2 or more (status 2
// with it), then liquid 1 and liquid 2 exchanged: compositions, fractions and phase properties
// when they were computed in this call, and in every flip the parameters and K-values.
void flip_liquids(Args& a, Params& p, bool properties_ran);
// The tolerance plan of a normal call: the phases present, K-values relaxed by weight w.
void plan_tests(const Args& a, Params& p, double w);
// The results under label (print level 2 or more); with_molar adds the molar densities and
// molar weights.
void print_results(const char* label, const rigorous::PlatformCall& setup, const Args& a, bool with_molar);

}  // namespace lp::params::three_phase
