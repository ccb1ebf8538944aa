// What a case file says of a distillation column (see column.h), and the case file's "column"
// type that reads it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "case/unit_registry.h"
#include "units/column/column_free_water_case.h"
#include "units/column/column_side_streams.h"
#include "units/holdup_unit_parts.h"

namespace lpsim {

// A linear change of the reboiler duty, after the ones before it.
using DutyChange = DutyRamp;

struct ColumnSpec {
  int trays = 20;
  int feed_tray = 10;  // 1 is the top tray
  double murphree_efficiency = 0.7;
  // Tray hydraulics.
  double tray_area_m2 = 1.0;
  double weir_length_m = 0.8;
  double weir_height_m = 0.05;
  double vapour_flow_coefficient = 1.0;  // kmol/(s bar) per bar of pressure difference over the tray
  double liquid_head_bar_per_kmol = 0.0;  // the liquid head of a tray per kmol held on it
  // Condenser and reflux drum.
  double condenser_pressure_bar = 15.0;
  double reflux_T_C = 40.0;
  double reflux_ratio = 2.0;
  double drum_outflow_per_s = 0.005;  // drum outflow (reflux + distillate) over drum holdup
  // Reboiler.
  double reboiler_outflow_per_s = 0.002;
  double reboiler_duty_kW = 1000.0;
  std::vector<DutyChange> duty_changes;
  // Starting estimate of the initial steady state.
  double guess_top_T_C = 40.0, guess_bottom_T_C = 100.0;
  double guess_distillate_kmol_per_h = 30.0;
  std::vector<double> guess_distillate, guess_bottoms;
  ColumnSideStreams side;
  ColumnFreeWaterSpec free_water;

  double duty_at_kW(double t_s) const;
};

// The unit for a run (column.cpp).
std::unique_ptr<UnitOperation> make_distillation_column(const std::string& id, const ColumnSpec& spec,
                                                        const std::vector<std::string>& components,
                                                        PropertyProvider& provider);

// The case file's "column" type.
UnitType column_unit_type();

}  // namespace lpsim
