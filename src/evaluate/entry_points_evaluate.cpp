// Host entry points of the evaluation procedures: inputs in order, then the output, then the
// evaluation items (status, reserved, derivative array, leading dimension, reserved, call mode).
// Each calls the procedure's unguarded body; the entry point's own guard covers the call.
#include "evaluate/procedures.h"
#include "procif/entry_point.h"

namespace ev = lp::evaluate;

// Every entry point has the evaluation guard (ev::kEvaluationFlags: the SSE flags alone).
constexpr lp::FpRegisters kSse = ev::kEvaluationFlags;

// clang-format off
//                     entry   procedure            flags  inputs                              output
// GPP0KX (T, P, data set, u -> K(n)) is defined beside its procedure, in kvalues.cpp.
LP_ENTRY_POINT_KEEPING(GPP0KW, ev::pKValues_Wat,    kSse, Real, Real, Real,                    RealOut, EvaluationItems)    // T, P, data set -> K
LP_ENTRY_POINT_KEEPING(GPPKLL, ev::pKllValues,      kSse, Real, Real,                          VectorOut, EvaluationItems)  // T, data set -> K(n)
LP_ENTRY_POINT_KEEPING(GPPKLW, ev::pKlwValues,      kSse, Real, Real,                          RealOut, EvaluationItems)    // T, data set -> K
LP_ENTRY_POINT_KEEPING(GPPLEX, ev::pEnth_Mol_Liq,   kSse, Real, Vector, Real, IntegerIn,       RealOut, EvaluationItems)    // T, z(n), data set, u -> H
LP_ENTRY_POINT_KEEPING(GPPVEX, ev::pEnth_Mol_Vap,   kSse, Real, Real, Vector, Real,            RealOut, EvaluationItems)    // T, P, z(n), data set -> H
LP_ENTRY_POINT_KEEPING(GPPWEX, ev::pEnth_Mol_Wat,   kSse, Real, Real,                          RealOut, EvaluationItems)    // T, data set -> H
LP_ENTRY_POINT_KEEPING(GPPLDX, ev::pDens_Mass_Liq,  kSse, Real, Real, IntegerIn,               RealOut, EvaluationItems)    // T, data set, u -> rho
LP_ENTRY_POINT_KEEPING(GPPVMX, ev::pDens_mole_vap,  kSse, Real, Real, Real,                    RealOut, EvaluationItems)    // T, P, data set -> rho
LP_ENTRY_POINT_KEEPING(GPPWDX, ev::pDens_Mass_Wat,  kSse, Real, Real,                          RealOut, EvaluationItems)    // T, data set -> rho
LP_ENTRY_POINT_KEEPING(GPP0WX, ev::pMolweight,      kSse, Vector, Real,                        RealOut, EvaluationItems)    // z(n), data set -> M
LP_ENTRY_POINT_KEEPING(GPPLSX, ev::pEntr_Mol_Liq,   kSse, Real, Vector, Real,                  RealOut, EvaluationItems)    // T, z(n), data set -> s
LP_ENTRY_POINT_KEEPING(GPPVSX, ev::pEntr_Mol_Vap,   kSse, Real, Real, Vector, Real,            RealOut, EvaluationItems)    // T, P, z(n), data set -> s
LP_ENTRY_POINT_KEEPING(GPPWSX, ev::pEntr_Mol_Wat,   kSse, Real, Real,                          RealOut, EvaluationItems)    // T, data set -> s
// clang-format on
