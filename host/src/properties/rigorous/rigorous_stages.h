// The rigorous stages the provider hands out beside its two-phase stage.
#pragma once

#include <memory>
#include <string>

#include "properties/rigorous/rigorous_properties.h"

namespace lpsim {

// Construction evaluates free water at 25 C and 1 bar, so a context without water is refused with
// a PropertyError here and not during a solve.
std::unique_ptr<FreeWaterProperties> rigorous_free_water_stage(RigorousProvider& p, const std::string& label);
// Both liquids get a two-phase stage of their own from p; the vapour's properties come from the
// first.
std::unique_ptr<TwoLiquidProperties> rigorous_two_liquid_stage(RigorousProvider& p, const std::string& label);
std::unique_ptr<TrayProperties> rigorous_tray(RigorousProvider& p, const std::string& label);
std::unique_ptr<SinglePhaseProperties> rigorous_single_phase(RigorousProvider& p, bool vapour, const std::string& label);
std::unique_ptr<PhaseStateProperties> rigorous_phase_state(RigorousProvider& p, MachinePhase phase, const std::string& label);
// Throws a PropertyError when the context holds no water.
std::unique_ptr<LiquidWaterProperties> rigorous_liquid_water_stage(RigorousProvider& p, const std::string& label);
std::unique_ptr<SettlerProperties> rigorous_settler(RigorousProvider& p, const std::string& label);
std::unique_ptr<FreeWaterTrayProperties> rigorous_free_water_tray(RigorousProvider& p, const std::string& label, std::size_t water);

}  // namespace lpsim
