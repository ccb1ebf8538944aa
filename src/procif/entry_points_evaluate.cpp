// Host entry points of the evaluation procedures: inputs in order, then the output, then the
// evaluation items (status, reserved, derivative array, leading dimension, reserved, call mode).
#include "procif/entry_point.h"

LP_ENTRY_POINT(GPP0KX, Real, Real, Real, Integer, VectorOut, EvaluationItems)  // T, P, data set, u -> K(n)
LP_ENTRY_POINT(GPP0KW, Real, Real, Real, RealOut, EvaluationItems)             // T, P, data set -> K
LP_ENTRY_POINT(GPPKLL, Real, Real, VectorOut, EvaluationItems)                 // T, data set -> K(n)
LP_ENTRY_POINT(GPPKLW, Real, Real, RealOut, EvaluationItems)                   // T, data set -> K
LP_ENTRY_POINT(GPPLEX, Real, Vector, Real, Integer, RealOut, EvaluationItems)  // T, z(n), data set, u -> H
LP_ENTRY_POINT(GPPVEX, Real, Real, Vector, Real, RealOut, EvaluationItems)     // T, P, z(n), data set -> H
LP_ENTRY_POINT(GPPWEX, Real, Real, RealOut, EvaluationItems)                   // T, data set -> H
LP_ENTRY_POINT(GPPLDX, Real, Real, Integer, RealOut, EvaluationItems)          // T, data set, u -> rho
LP_ENTRY_POINT(GPPVMX, Real, Real, Real, RealOut, EvaluationItems)             // T, P, data set -> rho
LP_ENTRY_POINT(GPPWDX, Real, Real, RealOut, EvaluationItems)                   // T, data set -> rho
LP_ENTRY_POINT(GPP0WX, Vector, Real, RealOut, EvaluationItems)                 // z(n), data set -> M
LP_ENTRY_POINT(GPPLSX, Real, Vector, Real, RealOut, EvaluationItems)           // T, z(n), data set -> s
LP_ENTRY_POINT(GPPVSX, Real, Real, Vector, Real, RealOut, EvaluationItems)     // T, P, z(n), data set -> s
LP_ENTRY_POINT(GPPWSX, Real, Real, RealOut, EvaluationItems)                   // T, data set -> s
