/*
 * Turns comma-separated reference files into typed records. A Table reads its whole file in the
 * constructor, keeps the header and data rows as text, and finds cells by column name, converting
 * to double only on request. Each loader hands rows_of a path and a lambda that builds one record,
 * so columns may stand in any order in a file but their names must match exactly. Nothing is
 * cached: every loader call reads its file again.
 */
#include "reference_data.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace refdata {
namespace {

// Quotes have no special meaning, so the text of a cell cannot contain a comma.
std::vector<std::string> split_line(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, ',')) cells.push_back(cell);
  // getline yields nothing after a final comma: "a,b," gives only "a" and "b". The empty third
  // cell is added here, or a row with a blank last column would fail the width check.
  if (!line.empty() && line.back() == ',') cells.emplace_back();
  return cells;
}

// One record per row of the file.
template <class Row, class Make>
std::vector<Row> rows_of(const std::string& path, Make make) {
  const Table t(path);
  std::vector<Row> rows;
  for (std::size_t r = 0; r < t.rows(); ++r) rows.push_back(make(t, r));
  return rows;
}

}  // namespace

std::string data_dir() { return LOCALPROPS_DATA_DIR; }

Table::Table(const std::string& path) : path_(path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // With CRLF line ends the '\r' would otherwise stick to the last cell, and the last column's
    // name would never match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells = split_line(line);
    // The first line that is neither blank nor a comment becomes the header; an empty header_
    // marks that it is still to come.
    if (header_.empty()) {
      header_ = std::move(cells);
    } else if (cells.size() != header_.size()) {
      throw std::runtime_error(path + ":" + std::to_string(number) + ": " + std::to_string(cells.size()) +
                               " cells where the header has " + std::to_string(header_.size()));
    } else {
      cells_.push_back(std::move(cells));
    }
  }
  if (header_.empty()) throw std::runtime_error(path + ": no header line");
}

std::size_t Table::column(const std::string& name) const {
  for (std::size_t k = 0; k < header_.size(); ++k)
    if (header_[k] == name) return k;
  throw std::runtime_error(path_ + ": no column '" + name + "'");
}

// Only the row needs a checked access: the constructor gives every row as many cells as the
// header, so an index from column() fits.
const std::string& Table::text(std::size_t row, const std::string& name) const { return cells_.at(row)[column(name)]; }

double Table::number(std::size_t row, const std::string& name) const {
  const std::string& cell = text(row, name);
  if (cell.empty()) return NAN;
  std::size_t used = 0;
  double v = NAN;
  try {
    v = std::stod(cell, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stod stops at the first character it cannot use, so "1.5x" leaves used at 3 of 4 and is
  // rejected. The row in the message counts data rows from 1, not file lines.
  if (used != cell.size())
    throw std::runtime_error(path_ + ": row " + std::to_string(row + 1) + ", column '" + name + "': '" + cell +
                             "' is not a number");
  return v;
}

std::vector<BubblePoint> methane_propane_bubble_points(const std::string& dir) {
  return rows_of<BubblePoint>(dir + "/mixtures/vle_methane_propane.csv", [](const Table& t, std::size_t r) {
    // Pressure and its uncertainty are scaled together from kPa to Pa, so 250 becomes 250000; a
    // NaN from an empty cell stays NaN.
    return BubblePoint{t.number(r, "T_K"), t.number(r, "x_methane"), t.number(r, "P_kPa") * 1e3,
                       t.number(r, "y_methane"), t.number(r, "U_P_kPa") * 1e3, t.number(r, "U_y_methane")};
  });
}

std::vector<Solubility> liquid_liquid_solubilities(const std::string& dir) {
  return rows_of<Solubility>(dir + "/mixtures/liquid_liquid_298K.csv", [](const Table& t, std::size_t r) {
    return Solubility{t.text(r, "system"), t.number(r, "T_K"), t.text(r, "phase"), t.text(r, "solute"),
                      t.number(r, "x_solute"), t.text(r, "kind"), t.text(r, "source")};
  });
}

// T_min_K and T_max_K are not applied here, so a temperature outside them extrapolates.
double SolubilityCorrelation::x(double T_K) const { return std::exp(A + B / T_K + C * std::log(T_K)); }

std::vector<SolubilityCorrelation> liquid_liquid_correlations(const std::string& dir) {
  return rows_of<SolubilityCorrelation>(dir + "/mixtures/liquid_liquid_correlations.csv", [](const Table& t, std::size_t r) {
    return SolubilityCorrelation{t.text(r, "system"),   t.text(r, "solute"),   t.text(r, "phase"),
                                 t.number(r, "A"),      t.number(r, "B"),      t.number(r, "C"),
                                 t.number(r, "T_min_K"), t.number(r, "T_max_K"), t.text(r, "source")};
  });
}

std::vector<VapourPressure> measured_vapour_pressures(const std::string& dir) {
  return rows_of<VapourPressure>(dir + "/vapour_pressures.csv", [](const Table& t, std::size_t r) {
    // Values fill the struct by position: swapping two text columns here would still compile but
    // mislabel the data.
    return VapourPressure{t.text(r, "id"), t.number(r, "T_K"), t.number(r, "P_Pa"), t.text(r, "point"),
                          t.text(r, "source"), t.text(r, "kind")};
  });
}

std::vector<If97Value> if97_verification(const std::string& dir) {
  return rows_of<If97Value>(dir + "/if97_verification.csv", [](const Table& t, std::size_t r) {
    return If97Value{t.text(r, "region"), t.number(r, "T_K"), t.number(r, "p_MPa"), t.text(r, "quantity"),
                     t.number(r, "value"), t.text(r, "unit"), t.text(r, "release_table")};
  });
}

}  // namespace refdata
