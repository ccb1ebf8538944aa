/*
 * Lays out the parameter, entropy and liquid-over-water calls of machines and coalescers. One
 * table maps a phase to its three procedures, so a single constructor serves vapour, liquid and
 * water, and adds P or the composition only where that phase's procedure takes it.
 */
#include "modulelink/machine_bindings.h"

namespace lpsim {

namespace {

struct PhaseProcedures {
  Entry fit;
  const char* fit_name;
  Entry entropy_fit;
  const char* entropy_fit_name;
  Entry entropy;
  const char* entropy_name;
};

// By MachinePhase: vapour, liquid, water.
constexpr PhaseProcedures kProcedures[] = {
    {Entry::GPLVPR, "pVapor_par", Entry::GPLVSP, "pVap_Entr_par", Entry::GPPVSX, "pEntr_Mol_Vap"},
    {Entry::GPLLPR, "pLiquid_par", Entry::GPLLSP, "pLiq_Entr_par", Entry::GPPLSX, "pEntr_Mol_Liq"},
    {Entry::GPLWPR, "pWat_par", Entry::GPLWSP, "pWat_Entr_par", Entry::GPPWSX, "pEntr_Mol_Wat"}};

// The enumerator's value is the row number, so the table's rows must stay in the order of
// MachinePhase.
const PhaseProcedures& procedures(MachinePhase p) { return kProcedures[static_cast<std::size_t>(p)]; }

}  // namespace

PhaseParBinding::PhaseParBinding(const Module& m, MachinePhase phase, bool entropy, std::size_t n, const char* why)
    : Binding(m, entropy ? procedures(phase).entropy_fit : procedures(phase).fit,
              entropy ? procedures(phase).entropy_fit_name : procedures(phase).fit_name, why) {
  T = call.real();
  P = call.real();
  // Water's procedure has no composition argument; adding z for it would shift every argument
  // after it. The handle then stays as default-constructed.
  if (phase != MachinePhase::water) z = call.vector(n);
  dataset = call.out_scalar();
}

EntropyBinding::EntropyBinding(const Module& m, MachinePhase phase, std::size_t n, const char* why)
    : Binding(m, procedures(phase).entropy, procedures(phase).entropy_name, why) {
  has_P = phase == MachinePhase::vapour;
  T = call.real();
  // P exists for vapour only, so callers must check has_P before they set it.
  if (has_P) P = call.real();
  if (phase != MachinePhase::water) z = call.vector(n);
  dataset = call.real();
  s = call.out_scalar();
  call.derivatives();
}

LiquidWaterParBinding::LiquidWaterParBinding(const Module& m, std::size_t n, const char* why)
    : Binding(m, Entry::GPLLWE, "pLWE_par", why) {
  T = call.real();
  P = call.real();
  x = call.vector(n);
  L = call.real();
  W = call.real();
  // The order of this list is the argument order after W, so it must follow the procedure and not
  // the struct.
  for (RealIn* a : {&K, &hL, &hW, &rhoL, &rhoW, &denL, &denW, &mwL}) *a = call.real();
  dataset = call.out_scalar();
}

LiquidWaterKBinding::LiquidWaterKBinding(const Module& m, const char* why)
    : Binding(m, Entry::GPPKLW, "pKlwValues", why) {
  T = call.real();
  dataset = call.real();
  K = call.out_scalar();
  call.derivatives();
}

}  // namespace lpsim
