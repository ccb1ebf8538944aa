// The local stages the provider hands out, one per kind of stage, each keeping its own data sets
// fitted by its own parameter procedures.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "properties/free_water_tray.h"
#include "properties/local/local_context.h"

namespace lpsim {

// The stage keeps a reference to c, so the context must outlive it; start() has to fit the data
// set before refresh() or prefit() reads it.
std::unique_ptr<StageProperties> local_two_phase_stage(LocalContext& c, const std::string& label);
// Throws PropertyError on construction when no component id is exactly WATER.
std::unique_ptr<FreeWaterProperties> local_free_water_stage(LocalContext& c, const std::string& label);
// pFlash3_par and pLLE_par can exchange their liquid labels independently, so the stage tracks a
// swap for each.
std::unique_ptr<TwoLiquidProperties> local_two_liquid_stage(LocalContext& c, const std::string& label);
std::unique_ptr<TwoLiquidProperties> local_key_component_stage(LocalContext& c, const std::string& label,
                                                               const std::vector<std::string>& keys);
std::unique_ptr<TrayProperties> local_tray(LocalContext& c, const std::string& label);
std::unique_ptr<SinglePhaseProperties> local_single_phase(LocalContext& c, bool vapour, const std::string& label);
std::unique_ptr<PhaseStateProperties> local_phase_state(LocalContext& c, MachinePhase phase, const std::string& label);
std::unique_ptr<LiquidWaterProperties> local_liquid_water_stage(LocalContext& c, const std::string& label);
// The distribution coefficient is x2 / x1 in the host's labels: while the fit's labels are
// exchanged, a fitted 4 is returned as 0.25.
std::unique_ptr<SettlerProperties> local_settler(LocalContext& c, const std::string& label,
                                                 const std::vector<std::string>& keys);
std::unique_ptr<FreeWaterTrayProperties> local_free_water_tray(LocalContext& c, const std::string& label, std::size_t water);

}  // namespace lpsim
