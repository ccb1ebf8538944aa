// Typed packed-call bindings of the module's free-water and three-phase procedures: the free-water
// K-value, enthalpy and density, the liquid-liquid distribution coefficients, and the parameter
// procedures pFlash2w_par, pFlash3_par and pLLE_par that fit the data sets they read.
#pragma once

#include <string>
#include <vector>

#include "modulelink/module_bindings.h"

namespace lpsim {

// pKValues_Wat: T, P, data set -> K of water between free water and vapour.
struct FreeWaterKBinding : Binding {
  FreeWaterKBinding(const Module& m, const char* why);
  RealIn T, P, dataset;
  RealOut K;
};

// pEnth_Mol_Wat: T, data set -> molar enthalpy of free water.
struct FreeWaterEnthalpyBinding : Binding {
  FreeWaterEnthalpyBinding(const Module& m, const char* why);
  RealIn T, dataset;
  RealOut h;
};

// pDens_Mass_Wat: T, data set -> mass density of free water.
struct FreeWaterDensityBinding : Binding {
  FreeWaterDensityBinding(const Module& m, const char* why);
  RealIn T, dataset;
  RealOut rho;
};

// SPYKXW: y(n), x(n), E(n), T, P -> r(n), values alone: the stage relation of every component,
// water's with the free-water K-value (r_w = y_w - E_w K_w x_w while K_w < 1).
struct FreeWaterStageBinding : Binding {
  FreeWaterStageBinding(const Module& m, std::size_t n, const char* why);
  VectorIn y, x, E;
  RealIn T, P;
  VectorOut r;
};

// pKllValues: T, data set -> K(n), liquid 2 over liquid 1.
struct LiquidLiquidKBinding : Binding {
  LiquidLiquidKBinding(const Module& m, std::size_t n, const char* why);
  RealIn T, dataset;
  VectorOut K;
};

// pFlash2w_par: T, P, x(n) of the water-free liquid, y(n), its fraction and the free water's,
// then the host variables it overwrites with the fresh models' values (K(n), the free-water K,
// the enthalpies of the liquid, free water and vapour, the mass densities of the liquid and free
// water, the molar densities of both and of the vapour, the molar weights of liquid and vapour)
// -> data-set number.
struct Flash2wBinding : Binding {
  Flash2wBinding(const Module& m, std::size_t n, const char* why);
  RealIn T, P;
  VectorIn x, y;
  RealIn L1, Lw;
  VectorIn K;
  RealIn Kw, hL, hW, hV, rhoL, rhoW, denL, denW, denV, mwL, mwV;
  RealOut dataset;
};

// pFlash3_par: T, P, x1(n), x2(n), y(n), the liquids' fractions, then the host variables it
// overwrites (K1(n), K2(n), the enthalpies of both liquids and the vapour, both liquids' mass
// and molar densities, the vapour's molar density, the three molar weights), the relaxation
// switch -> data-set number and the two absent-liquid markers.
struct Flash3Binding : Binding {
  Flash3Binding(const Module& m, std::size_t n, const char* why);
  // flash3_par (GPL3PFKC): the same, labelling its liquids by the key components given (which
  // gather in liquid 2); its data-set number changes sign at each refit beyond tolerance.
  Flash3Binding(const Module& m, std::size_t n, const std::vector<std::string>& keys, const char* why);
  RealIn T, P;
  VectorIn x1, x2, y;
  RealIn L1, L2;
  VectorIn K1, K2;
  RealIn h1, h2, hV, rho1, rho2, den1, den2, denV, mw1, mw2, mwV;
  FixedIn relaxation;
  RealOut dataset, absent1, absent2;

 private:
  void lay_out(std::size_t n, const std::vector<std::string>* keys);
};

// pLLE_par: T, P, x1(n), x2(n), the liquids' fractions, then the host variables it overwrites
// (KLL(n), both liquids' enthalpies, mass and molar densities and molar weights) -> data-set
// number.
struct LiquidLiquidBinding : Binding {
  LiquidLiquidBinding(const Module& m, std::size_t n, const char* why);
  // llekc_par (GPLLLEKC): the same, labelled by key components as flash3_par.
  LiquidLiquidBinding(const Module& m, std::size_t n, const std::vector<std::string>& keys, const char* why);
  RealIn T, P;
  VectorIn x1, x2;
  RealIn L1, L2;
  VectorIn KLL;
  RealIn h1, h2, rho1, rho2, den1, den2, mw1, mw2;
  RealOut dataset, unused1, unused2;

 private:
  void lay_out(std::size_t n, const std::vector<std::string>* keys);
};

}  // namespace lpsim
