// The procedure-side routines of the evaluation procedures, without the export guard. The
// exports (GPP0KX ... GPPWSX) run them inside the guard; their host entry points call them
// directly, so that one host call passes one guard. Each has the type of its export. (pKValues
// is local to kvalues.cpp, which defines its entry point too.)
#pragma once

#include "hostlink/export_guard.h"
#include "localprops/host_abi.h"

namespace lp::evaluate {

// The guard of the evaluation exports and entry points: the bodies run double arithmetic, exp and
// log and the host's options handler, never x87 code, so the guard keeps the SSE flags alone.
inline constexpr FpRegisters kEvaluationFlags = FpRegisters::sse_only;

decltype(::GPP0KW) pKValues_Wat;
decltype(::GPPKLL) pKllValues;
decltype(::GPPKLW) pKlwValues;
decltype(::GPPLEX) pEnth_Mol_Liq;
decltype(::GPPVEX) pEnth_Mol_Vap;
decltype(::GPPWEX) pEnth_Mol_Wat;
decltype(::GPPLDX) pDens_Mass_Liq;
decltype(::GPPVMX) pDens_mole_vap;
decltype(::GPPWDX) pDens_Mass_Wat;
decltype(::GPP0WX) pMolweight;
decltype(::GPPLSX) pEntr_Mol_Liq;
decltype(::GPPVSX) pEntr_Mol_Vap;
decltype(::GPPWSX) pEntr_Mol_Wat;

}  // namespace lp::evaluate
