// The properties of stages that hold water as a phase of its own: a vapour, a water-free liquid
// and free water (pure water, leaving through a boot), or a vapour and two liquids. Property
// providers hand them out by free_water_stage and two_liquid_stage.
#pragma once

#include "properties/stage_properties.h"

namespace lpsim {

// Vapour, water-free liquid and free water. The inherited operations are those of the vapour and
// the water-free liquid (the equilibrium rows of water are not used: water does not dissolve in
// that liquid); start() and refresh() take the free water's fraction in liquid2_fraction.
class FreeWaterProperties : public StageProperties {
 public:
  // K of water between free water and vapour: y_water = K when free water is present. dz: by y.
  virtual void free_water_k(double T, double P, const Vec& y, Scalar& out) = 0;
  virtual void free_water_enthalpy(double T, double P, Scalar& out) = 0;      // GJ/kmol
  virtual void free_water_molar_volume(double T, double P, Scalar& out) = 0;  // m3/kmol
};

// Residuals of the relation of a second liquid with the rest of its stage, one per component.
struct LiquidLiquidRows {
  Vec r;
  Mat dx1, dx2, dy;
  Vec dT, dP;
};

// Vapour and two liquids. The inherited liquid operations are those of liquid 1 (its equilibrium
// rows: y = K1 x1); start() and refresh() take liquid 2 in x2 and liquid2_fraction.
class TwoLiquidProperties : public StageProperties {
 public:
  virtual void liquid2_enthalpy(double T, double P, const Vec& x2, Scalar& out) = 0;      // GJ/kmol
  virtual void liquid2_molar_volume(double T, double P, const Vec& x2, Scalar& out) = 0;  // m3/kmol
  // The equilibrium of liquid 2 with liquid 1 and the vapour: the local models state it as
  // x2 = KLL x1 by the liquid-liquid distribution coefficients, the platform as y = K(x2) x2.
  virtual void liquid_liquid(double T, double P, const Vec& x1, const Vec& x2, const Vec& y,
                             LiquidLiquidRows& out) = 0;
  // Flips of the two liquids' labels that the properties made (the local models' fit labels
  // the liquids by density and may exchange them); the unit follows with its own labels.
  virtual long label_flips() const { return 0; }
};

}  // namespace lpsim
