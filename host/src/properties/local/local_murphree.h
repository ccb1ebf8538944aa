// The Murphree rows of a tray from a data set's K-values through pyKx's Murphree form, one call
// per component (its clamped effective factor keeps y >= 0 where the entering vapour would pull
// it negative): what every local tray shares, whichever parameter procedure fits its data set.
// The calls are not timed one by one: the caller times the whole (n calls of a few hundred
// nanoseconds each, where two clock reads per call cost a third as much).
#pragma once

#include "modulelink/column_bindings.h"
#include "properties/column_properties.h"
#include "properties/local/local_context.h"

namespace lpsim {

void local_murphree_rows(LocalMurphreeBinding& mb, LocalContext& p, double dataset, double T, double P, const Vec& x,
                         const Vec& y, const Vec& yin, double E, double s, MurphreeRows& out);

// Sized for n components, the derivative matrices zero.
void size_murphree_rows(MurphreeRows& out, Eigen::Index n);

}  // namespace lpsim
