// Host entry points of the equilibrium-stage procedures. Each lists the procedure-side
// arguments in order: inputs (each vector with its size entry), the residual output, the
// output-size list where the procedure sizes itself by it, then the host items.
#include "procif/entry_point.h"
#include "stage/phase_fraction.h"
#include "stage/rigorous_stage.h"

using lp::SPPHASEF;
using lp::SPYKX;
using lp::SPYKX_MURPHREE;
using lp::SPYKX_MURPHREED;
using lp::SPYKX_MURPHREEW;
using lp::SPYKXD;
using lp::SPYKXW;

namespace {
using namespace lp::entry;
// The phase option and the component identifier occupy 40 characters of the input vector.
using Text40 = Text<40>;
using RigorousItems = Items<RealOut, OutputSizes, Status, HostCallRecord>;
using DerivativeItems = Items<Derivatives, LeadingDim, Reserved13, CallPhase>;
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
// SPYKXL and SPYKX_MURPHREEL: stage/local_stage.cpp, beside the bodies they inline.
// a, b -> r; the work array is the procedure state vector
LP_ENTRY_POINT(SPPHASEF, Real, Real, RealOut, Status, HostCallRecord, State, Reserved10, Derivatives, LeadingDim,
               Reserved13, CallPhase)
