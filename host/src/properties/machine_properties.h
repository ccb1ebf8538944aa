// What a machine that raises or lowers a stream's pressure (compressor, expander, pump) needs of
// a property method: one phase's enthalpy, entropy and molar volume near one of its states, with
// derivatives; the water dissolved in a hydrocarbon liquid standing over free water; and two
// liquids without a vapour.
#pragma once

#include "properties/stage_properties.h"

namespace lpsim {

// The phase a machine moves: a vapour, a hydrocarbon liquid, or water (pure, as free water).
enum class MachinePhase { vapour, liquid, water };
const char* machine_phase_name(MachinePhase p);

// One phase near one state of a unit (its inlet or its outlet). Local models are fitted at that
// state and refitted there after every converged solve. Water ignores z (pure water).
class PhaseStateProperties {
 public:
  virtual ~PhaseStateProperties() = default;
  virtual void start(double T, double P, const Vec& z) = 0;
  // After a converged solve: true when the solve must be repeated with the refitted models.
  virtual bool refresh(double T, double P, const Vec& z) = 0;
  virtual void enthalpy(double T, double P, const Vec& z, Scalar& out) = 0;      // GJ/kmol
  virtual void entropy(double T, double P, const Vec& z, Scalar& out) = 0;       // kJ/(kmol K)
  virtual void molar_volume(double T, double P, const Vec& z, Scalar& out) = 0;  // m3/kmol
};

// The water mole fraction at which water's distribution coefficient is taken: far below what a
// hydrocarbon liquid dissolves, where the liquid does not split in the platform's three-phase
// evaluation (a split liquid's water coefficient gives x_water K = 1 at whatever water it holds).
inline constexpr double kWaterTrace = 1e-12;

// A hydrocarbon liquid (water dissolved in it) over free water, no vapour. The liquid's
// operations take its full composition x, water included.
class LiquidWaterProperties {
 public:
  virtual ~LiquidWaterProperties() = default;
  // x: the liquid; liquid_fraction and water_fraction: moles of each phase over all moles.
  virtual void start(double T, double P, const Vec& x, double liquid_fraction, double water_fraction) = 0;
  virtual bool refresh(double T, double P, const Vec& x, double liquid_fraction, double water_fraction) = 0;
  // Water's distribution between the liquid and free water: x_water K = 1 at equilibrium.
  // dz: by x.
  virtual void water_distribution(double T, double P, const Vec& x, Scalar& out) = 0;
  virtual void liquid_enthalpy(double T, double P, const Vec& x, Scalar& out) = 0;      // GJ/kmol
  virtual void liquid_molar_volume(double T, double P, const Vec& x, Scalar& out) = 0;  // m3/kmol
  virtual void free_water_enthalpy(double T, double P, Scalar& out) = 0;               // GJ/kmol
  virtual void free_water_molar_volume(double T, double P, Scalar& out) = 0;           // m3/kmol
};

// Two liquids without a vapour (a settler), liquid 2 the one richer in the key components.
class SettlerProperties {
 public:
  virtual ~SettlerProperties() = default;
  // x1, x2: the liquids; L1, L2: moles of each over all moles.
  virtual void start(double T, double P, const Vec& x1, const Vec& x2, double L1, double L2) = 0;
  virtual bool refresh(double T, double P, const Vec& x1, const Vec& x2, double L1, double L2) = 0;
  // Distribution coefficients K_i = x2_i / x1_i at equilibrium, with their derivatives by T, P
  // and both compositions (dx1(i, j) = dK_i / dx1_j).
  struct Distribution {
    Vec K, dT, dP;
    Mat dx1, dx2;
  };
  virtual void distribution(double T, double P, const Vec& x1, const Vec& x2, Distribution& out) = 0;
  // Liquid u (1 or 2): its molar enthalpy [GJ/kmol] and molar volume [m3/kmol].
  virtual void liquid_enthalpy(int u, double T, double P, const Vec& x, Scalar& out) = 0;
  virtual void liquid_molar_volume(int u, double T, double P, const Vec& x, Scalar& out) = 0;
};

}  // namespace lpsim
