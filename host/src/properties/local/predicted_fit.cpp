#include "properties/local/predicted_fit.h"

#include <algorithm>
#include <cmath>

namespace lpsim {

namespace {

constexpr double kKelvinOffset = 273.15;

// Compositions of different lengths are no neighbours.
double largest_change(const Vec& a, const Vec& b) {
  if (a.size() != b.size()) return INFINITY;
  return a.size() == 0 ? 0.0 : (a - b).cwiseAbs().maxCoeff();
}

}  // namespace

double state_distance(const StageState& a, const StageState& b) {
  return std::max({std::fabs(a.T_C - b.T_C) / std::fabs(b.T_C + kKelvinOffset),
                   std::fabs(a.P_bar - b.P_bar) / std::fabs(b.P_bar), largest_change(a.x, b.x),
                   largest_change(a.y, b.y), std::fabs(a.liquid_fraction - b.liquid_fraction)});
}

void PredictedFit::predicted(const StageState& at, const StageState& fitted, const ModelError& e) {
  at_ = at;
  error_ = e;
  distance_ = state_distance(at, fitted);
  // Over no move the error says nothing of its growth; a NaN distance or error fails here too.
  known_ = distance_ > 0.0 && std::isfinite(distance_) && std::isfinite(e.largest());
}

std::optional<ModelError> PredictedFit::error_at(const StageState& s) {
  if (!known_) return std::nullopt;
  known_ = false;
  const double d = state_distance(s, at_);
  if (!std::isfinite(d)) return std::nullopt;
  ModelError e = error_;
  for (double& v : e.value) v *= d / distance_;
  return e;
}

}  // namespace lpsim
