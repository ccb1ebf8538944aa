// Host entry points of the equilibrium-stage procedures. Each lists the procedure-side
// arguments in order: inputs (each vector with its size entry), the residual output, the
// output-size list where the procedure sizes itself by it, then the host items.
#include "procif/entry_point.h"
#include "stage/local_stage.h"
#include "stage/phase_fraction.h"
#include "stage/rigorous_stage.h"

using lp::SPPHASEF;
using lp::SPYKX;
using lp::SPYKX_MURPHREE;
using lp::SPYKX_MURPHREED;
using lp::SPYKX_MURPHREEL;
using lp::SPYKX_MURPHREEW;
using lp::SPYKXD;
using lp::SPYKXL;
using lp::SPYKXW;

namespace {
using namespace lp::entry;
// The phase option and the component identifier occupy 40 characters of the input vector.
using Text40 = Text<40>;
using RigorousItems = Items<RealOut, OutputSizes, Status, HostCallRecord>;
using DerivativeItems = Items<Derivatives, LeadingDim, Reserved13, CallPhase>;
constexpr lp::FpRegisters kLocalStageFlags = lp::FpRegisters::sse_only;
}  // namespace

// y(NY), x(NX), E(NE), s, T, P, phase option -> r(n)
LP_ENTRY_POINT(SPYKX, Vector, Vector, Vector, Real, Real, Real, Text40, RigorousItems)
LP_ENTRY_POINT(SPYKXD, Vector, Vector, Vector, Real, Real, Real, Text40, RigorousItems, DerivativeItems)
// y(NY), x(NX), E(NE), T, P -> r(n)
LP_ENTRY_POINT(SPYKXW, Vector, Vector, Vector, Real, Real, RigorousItems)
// y(NY), x(NX), E(NE), s, yin(NYin), T, P, phase option -> r(n)
LP_ENTRY_POINT(SPYKX_MURPHREE, Vector, Vector, Vector, Real, Vector, Real, Real, Text40, RigorousItems)
LP_ENTRY_POINT(SPYKX_MURPHREED, Vector, Vector, Vector, Real, Vector, Real, Real, Text40, RigorousItems,
               DerivativeItems)
// y(NY), x(NX), E(NE), yin(NYin), T, P -> r(n)
LP_ENTRY_POINT(SPYKX_MURPHREEW, Vector, Vector, Vector, Vector, Real, Real, RigorousItems)
// The data-set relations run the module's own arithmetic and exp, and reach the platform only for
// a component's position on a cache miss (a text lookup): like the evaluation procedures, their
// guard keeps the SSE flags alone (see FpRegisters), which pays for the overlap check of a call
// this short.
// y, x, E, s, T, P, component id, data set, phase index -> r
LP_ENTRY_POINT_KEEPING(SPYKXL, SPYKXL, kLocalStageFlags, Real, Real, Real, Real, Real, Real, Text40, Real, Integer,
                       RealOut, EvaluationItems)
// y, x, E, s, yin, T, P, component id, data set, phase index -> r
LP_ENTRY_POINT_KEEPING(SPYKX_MURPHREEL, SPYKX_MURPHREEL, kLocalStageFlags, Real, Real, Real, Real, Real, Real, Real,
                       Text40, Real, Integer, RealOut, EvaluationItems)
// a, b -> r; the work array is the procedure state vector
LP_ENTRY_POINT(SPPHASEF, Real, Real, RealOut, Status, HostCallRecord, State, Reserved10, Derivatives, LeadingDim,
               Reserved13, CallPhase)
