// Host entry points of the parameter procedures: the procedure-side arguments in order (inputs,
// each vector with its size entry, the outputs, then the host items). Each calls the procedure's
// unguarded body; the entry point's own guard covers the call.
#include "params/procedures.h"
#include "procif/entry_point.h"

namespace pp = lp::params;

namespace {
using namespace lp::entry;
using ParameterItems = Items<Status, HostCallRecord, State, Reserved10, CallPhase>;
// The labelling criterion and the key components' identifiers occupy 40 characters each.
using Text40 = Text<40>;
}  // namespace

// clang-format off
LP_ENTRY_POINT_VIA(GPL2PF, pp::gpl2pf, Real, Real, Vector, Vector, Real, Vector, Real, Real, Real, Real, Real, Real, Integer, RealOut, ParameterItems)  // pFlash2_par
LP_ENTRY_POINT_VIA(GPL2PW, pp::gpl2pw, Real, Real, Vector, Vector, Real, Real, Vector, Real, Real, Real, Real, Real, Real, Real, Real, Real, Real, Real, RealOut, ParameterItems)  // pFlash2w_par
LP_ENTRY_POINT_VIA(GPLLPR, pp::gpllpr, Real, Real, Vector, RealOut, ParameterItems)  // pLiquid_par
LP_ENTRY_POINT_VIA(GPLVPR, pp::gplvpr, Real, Real, Vector, RealOut, ParameterItems)  // pVapor_par
LP_ENTRY_POINT_VIA(GPLWPR, pp::gplwpr, Real, Real, RealOut, ParameterItems)  // pWat_par
LP_ENTRY_POINT_VIA(GPL3PF, pp::gpl3pf, Real, Real, Vector, Vector, Vector, Real, Real, Vector, Vector, Real, Real, Real, Real, Real, Real, Real, Real, Real, Real, Real, Integer, RealOut, RealOut, RealOut, ParameterItems)  // pFlash3_par
LP_ENTRY_POINT_VIA(GPL3PFKC, pp::gpl3pfkc, Real, Real, Vector, Vector, Vector, Real, Real, Vector, Vector, Real, Real, Real, Real, Real, Real, Real, Real, Real, Real, Real, Integer, Text40, Text40, InputSize<6>, RealOut, RealOut, RealOut, ParameterItems)  // flash3_par
LP_ENTRY_POINT_VIA(GPLLLE, pp::gpllle, Real, Real, Vector, Vector, Real, Real, Vector, Real, Real, Real, Real, Real, Real, Real, Real, RealOut, RealOut, RealOut, ParameterItems)  // pLLE_par
LP_ENTRY_POINT_VIA(GPLLLEKC, pp::gplllekc, Real, Real, Vector, Vector, Real, Real, Vector, Real, Real, Real, Real, Real, Real, Real, Real, Text40, Text40, InputSize<4>, RealOut, RealOut, RealOut, ParameterItems)  // llekc_par
LP_ENTRY_POINT_VIA(GPLLWE, pp::gpllwe, Real, Real, Vector, Real, Real, Real, Real, Real, Real, Real, Real, Real, Real, RealOut, ParameterItems)  // pLWE_par
LP_ENTRY_POINT_VIA(GPLLSP, pp::gpllsp, Real, Real, Vector, RealOut, ParameterItems)  // pLiq_Entr_par
LP_ENTRY_POINT_VIA(GPLVSP, pp::gplvsp, Real, Real, Vector, RealOut, ParameterItems)  // pVap_Entr_par
LP_ENTRY_POINT_VIA(GPLWSP, pp::gplwsp, Real, Real, RealOut, ParameterItems)  // pWat_Entr_par
// clang-format on
