// Typed packed-call bindings of the procedures a machine (compressor, expander, pump) and a
// coalescer call: the parameter procedures of one phase (enthalpy and volume, or entropy), the
// entropy evaluations, and the liquid-over-free-water parameter procedure with its distribution
// coefficient.
#pragma once

#include "modulelink/module_bindings.h"
#include "properties/machine_properties.h"

namespace lpsim {

// The parameter procedure of one phase at a state: pVapor_par, pLiquid_par or pWat_par
// (enthalpy and volume), or pVap_Entr_par, pLiq_Entr_par or pWat_Entr_par (entropy):
// T, P and, but for water, z(n) -> data-set number.
struct PhaseParBinding : Binding {
  PhaseParBinding(const Module& m, MachinePhase phase, bool entropy, std::size_t n, const char* why);
  RealIn T, P;
  VectorIn z;  // n = 0 for water
  RealOut dataset;
};

// pEntr_Mol_Vap (T, P, y(n), data set), pEntr_Mol_Liq (T, x(n), data set) or pEntr_Mol_Wat
// (T, data set) -> molar entropy.
struct EntropyBinding : Binding {
  EntropyBinding(const Module& m, MachinePhase phase, std::size_t n, const char* why);
  bool has_P = false;
  RealIn T, P;
  VectorIn z;  // n = 0 for water
  RealIn dataset;
  RealOut s;
};

// pLWE_par: T, P, x(n) of the liquid, the liquid's and the free water's fractions, then the host
// variables it overwrites (the distribution coefficient, the enthalpies of liquid and free water,
// their mass and molar densities, the liquid's molar weight) -> data-set number.
struct LiquidWaterParBinding : Binding {
  LiquidWaterParBinding(const Module& m, std::size_t n, const char* why);
  RealIn T, P;
  VectorIn x;
  RealIn L, W;
  RealIn K, hL, hW, rhoL, rhoW, denL, denW, mwL;
  RealOut dataset;
};

// pKlwValues: T, data set -> water's distribution coefficient between liquid and free water.
struct LiquidWaterKBinding : Binding {
  LiquidWaterKBinding(const Module& m, const char* why);
  RealIn T, dataset;
  RealOut K;
};

}  // namespace lpsim
