/*
 * Names the phase sets, raises the error for a stage a provider does not offer, and supplies the
 * default vapour summation row.
 */
#include "properties.h"

namespace lpsim {

const char* phase_set_name(PhaseSet s) {
  switch (s) {
    case PhaseSet::vapour_liquid: return "vapour and liquid";
    case PhaseSet::vapour_liquid_free_water: return "vapour, liquid and free water";
    case PhaseSet::vapour_two_liquids: return "vapour and two liquids";
  }
  // Reached only by a value outside the three cases above.
  return "unknown phases";
}

void throw_unsupported(const PropertyProvider& p, PhaseSet s, const std::string& label) {
  throw PropertyError(std::string(p.name()) + " properties offer no stage with " + phase_set_name(s) + " (asked for " +
                      label + ")");
}

void StageProperties::vapour_summation(double T, double P, const Vec& x, const Vec& y, SummationRow& out) {
  (void)T, (void)P;
  out.value = y.sum() - 1.0;
  out.dT = out.dP = 0.0;
  // The sum is linear in y, so its slopes are exactly 1 by each y and 0 by x.
  out.dx = Vec::Zero(x.size());
  out.dy = Vec::Ones(y.size());
}

}  // namespace lpsim
