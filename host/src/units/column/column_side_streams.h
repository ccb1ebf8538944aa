// What a case says of a column's side streams: feeds beside the main one, each onto its tray, and
// draws of liquid or vapour from a tray, each a fraction of the phase's flow leaving the tray and
// an outlet stream of the column ("id.name") other units take. A liquid draw takes its share of
// the liquid over the tray's weir before it reaches the tray below; a vapour draw its share of the
// vapour rising from the tray before it reaches the tray above.
#pragma once

#include <string>
#include <vector>

#include "case/case_schema.h"
#include "flowsheet/unit_operation.h"

namespace lpsim {

struct ColumnDraw {
  std::string name;  // the outlet port
  int tray = 1;      // 1 is the top tray
  bool vapour = false;
  double fraction = 0.0;
};

struct ColumnSideStreams {
  std::vector<int> feed_trays;  // of the side feeds, in inlet order after the main feed
  std::vector<ColumnDraw> draws;

  // The fraction of stage k's (0 is tray 1) liquid or vapour drawn off; 0 without a draw.
  double drawn(std::size_t k, bool vapour) const;
};

// The column's keys for them ("side_feeds", "side_draws").
std::vector<Field> side_stream_fields();
// Reads them, with refusals naming the field: trays beyond the column, a vapour draw from tray 1
// (its vapour is the condenser's), two draws of one phase from one tray, names used twice or
// reserved (reserved: the ports the column names itself).
ColumnSideStreams read_side_streams(const Reader& r, int trays, const std::vector<std::string>& reserved);
// The draws' names as the case writes them, for the column's outlet ports.
std::vector<std::string> draw_names(const Reader& r);

// The flow of a phase from stage values (derivatives by the unit's own unknowns) into a stream
// whose derivatives are by the flowsheet's: flow = fraction * F, of composition z (the unit's
// unknowns from z_first on), enthalpy h and pressure P (the unit's unknown iP).
void write_draw(Stream& s, const UnitEquations& eq, double fraction, const Value& F, std::size_t z_first, VecView u,
                std::size_t n, const Value& h, std::size_t iP);

}  // namespace lpsim
