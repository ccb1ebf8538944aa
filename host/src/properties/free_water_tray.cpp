/*
 * Evaluates the relation of water between vapour and free water, with its derivatives, in one of
 * two scalings chosen by K_w.
 */
#include "properties/free_water_tray.h"

#include "properties/properties.h"

namespace lpsim {

void free_water_relation(const Scalar& Kw, const Vec& y, double yin_w, double E, std::size_t water,
                         FreeWaterRow& out) {
  const auto w = static_cast<Eigen::Index>(water);
  const double K = Kw.value, v = y[w] - (1.0 - E) * yin_w;
  out.dy = Vec::Zero(y.size());
  if (K < 1.0) {
    // Zero at equilibrium: K = 0.5, E = 0.8 and v = 0.4 give r = 0.
    out.r = v - E * K;
    out.dT = -E * Kw.dT;
    out.dP = -E * Kw.dP;
    out.dy = -E * Kw.dz;
    // Added, not set: y_w acts both directly and through K_w.
    out.dy[w] += 1.0;
    out.dyin = -(1.0 - E);
    out.dE = yin_w - K;
    return;
  }
  // d(v / K) = dv / K - v dK / K^2
  const double q = -v / (K * K);
  // Divided by K, so a large K does not inflate the residual: K = 2, E = 0.5, v = 1 give 0.
  out.r = v / K - E;
  out.dT = q * Kw.dT;
  out.dP = q * Kw.dP;
  out.dy = q * Kw.dz;
  out.dy[w] += 1.0 / K;
  out.dyin = -(1.0 - E) / K;
  out.dE = yin_w / K - 1.0;
}

double& FreeWaterTrayOnStage::seconds() const { return provider_.tally().counters.*seconds_; }

}  // namespace lpsim
