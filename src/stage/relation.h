// One component's stage relation, shared by every equilibrium-stage procedure.
//
// The Murphree relation y = (1 - E)·yin + E·a·K·x, with a = 1 + s, is written per component as
//   K < 1:  r = w - a·E·K·x        K >= 1:  r = w / K - a·E·x,        w = y - (1 - E)·yin.
// With yin = 0 it is the plain relation y = E·a·K·x, so the plain and the Murphree procedures,
// rigorous or local, all evaluate this one form. Dividing by K when K >= 1 keeps the residual
// of the order of a mole fraction for light components.
#pragma once

namespace lp::stage {

struct RelationPoint {
  double K;    // K-value of the component
  double y;    // vapour mole fraction leaving the stage
  double x;    // liquid mole fraction
  double E;    // efficiency factor (Murphree efficiency in the Murphree forms)
  double a;    // 1 + s
  double yin;  // entering vapour mole fraction; 0 for the plain relation
};

// Partial derivatives of r with respect to each quantity of the point, the others held.
// d_dK multiplies the K-value derivatives to give the T, P and composition terms.
struct RelationSlopes {
  double d_dy;
  double d_dx;
  double d_dE;
  double d_ds;
  double d_dyin;
  double d_dK;
};

inline bool divides_by_K(const RelationPoint& p) { return p.K >= 1.0; }

inline double relation_residual(const RelationPoint& p) {
  const double w = p.y - (1.0 - p.E) * p.yin;
  if (divides_by_K(p)) return w / p.K - p.a * p.E * p.x;
  return w - p.a * p.E * p.K * p.x;
}

inline RelationSlopes relation_slopes(const RelationPoint& p) {
  const double w = p.y - (1.0 - p.E) * p.yin;
  if (divides_by_K(p)) {
    const double inv_K = 1.0 / p.K;  // one division for the four slopes that divide by K
    return {inv_K, -p.a * p.E, p.yin * inv_K - p.a * p.x, -p.E * p.x, (p.E - 1.0) * inv_K, -w * inv_K * inv_K};
  }
  return {1.0, -p.a * p.E * p.K, p.yin - p.a * p.K * p.x, -p.E * p.K * p.x, p.E - 1.0, -p.a * p.E * p.x};
}

}  // namespace lp::stage
