// Host entry points of the evaluation procedures: inputs in order, then the output, then the
// evaluation items (status, reserved, derivative array, leading dimension, reserved, call mode).
// Each calls the procedure's unguarded body; the entry point's own guard covers the call.
#include "evaluate/procedures.h"
#include "procif/entry_point.h"

namespace ev = lp::evaluate;

// clang-format off
//                  entry   procedure           inputs                              output
LP_ENTRY_POINT_VIA(GPP0KX, ev::pKValues,       Real, Real, Real, Integer,          VectorOut, EvaluationItems)  // T, P, data set, u -> K(n)
LP_ENTRY_POINT_VIA(GPP0KW, ev::pKValues_Wat,   Real, Real, Real,                   RealOut, EvaluationItems)    // T, P, data set -> K
LP_ENTRY_POINT_VIA(GPPKLL, ev::pKllValues,     Real, Real,                         VectorOut, EvaluationItems)  // T, data set -> K(n)
LP_ENTRY_POINT_VIA(GPPKLW, ev::pKlwValues,     Real, Real,                         RealOut, EvaluationItems)    // T, data set -> K
LP_ENTRY_POINT_VIA(GPPLEX, ev::pEnth_Mol_Liq,  Real, Vector, Real, Integer,        RealOut, EvaluationItems)    // T, z(n), data set, u -> H
LP_ENTRY_POINT_VIA(GPPVEX, ev::pEnth_Mol_Vap,  Real, Real, Vector, Real,           RealOut, EvaluationItems)    // T, P, z(n), data set -> H
LP_ENTRY_POINT_VIA(GPPWEX, ev::pEnth_Mol_Wat,  Real, Real,                         RealOut, EvaluationItems)    // T, data set -> H
LP_ENTRY_POINT_VIA(GPPLDX, ev::pDens_Mass_Liq, Real, Real, Integer,                RealOut, EvaluationItems)    // T, data set, u -> rho
LP_ENTRY_POINT_VIA(GPPVMX, ev::pDens_mole_vap, Real, Real, Real,                   RealOut, EvaluationItems)    // T, P, data set -> rho
LP_ENTRY_POINT_VIA(GPPWDX, ev::pDens_Mass_Wat, Real, Real,                         RealOut, EvaluationItems)    // T, data set -> rho
LP_ENTRY_POINT_VIA(GPP0WX, ev::pMolweight,     Vector, Real,                       RealOut, EvaluationItems)    // z(n), data set -> M
LP_ENTRY_POINT_VIA(GPPLSX, ev::pEntr_Mol_Liq,  Real, Vector, Real,                 RealOut, EvaluationItems)    // T, z(n), data set -> s
LP_ENTRY_POINT_VIA(GPPVSX, ev::pEntr_Mol_Vap,  Real, Real, Vector, Real,           RealOut, EvaluationItems)    // T, P, z(n), data set -> s
LP_ENTRY_POINT_VIA(GPPWSX, ev::pEntr_Mol_Wat,  Real, Real,                         RealOut, EvaluationItems)    // T, data set -> s
// clang-format on
