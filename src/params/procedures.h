// The procedure-side routines of the parameter procedures, without the export guard. The exports
// (GPL2PF ... GPLWSP) run them inside the guard; their host entry points call them directly, so
// that one host call passes one guard. Each has the type of its export.
#pragma once

#include "localprops/host_abi.h"

namespace lp::params {

decltype(::GPL2PF) gpl2pf;  // pFlash2_par
decltype(::GPL2PW) gpl2pw;  // pFlash2w_par
decltype(::GPLLPR) gpllpr;  // pLiquid_par
decltype(::GPLVPR) gplvpr;  // pVapor_par
decltype(::GPLWPR) gplwpr;  // pWat_par
decltype(::GPL3PF) gpl3pf;  // pFlash3_par
decltype(::GPL3PFKC) gpl3pfkc;  // flash3_par
decltype(::GPLLLE) gpllle;  // pLLE_par
decltype(::GPLLLEKC) gplllekc;  // llekc_par
decltype(::GPLLWE) gpllwe;  // pLWE_par
decltype(::GPLLSP) gpllsp;  // pLiq_Entr_par
decltype(::GPLVSP) gplvsp;  // pVap_Entr_par
decltype(::GPLWSP) gplwsp;  // pWat_Entr_par

}  // namespace lp::params
