// The measured and published reference figures of platform/data, read from their CSV files, for
// the tests and the validation program. Nothing is compiled in: a figure that changes in the
// file changes in every check.
#pragma once

#include <string>
#include <vector>

namespace refdata {

// The directory that holds the files (platform/data of this source tree).
std::string data_dir();

// A CSV file with one header line; lines starting with '#' are comments. Cells are texts; an
// empty numeric cell reads as NaN. Throws std::runtime_error naming the file and line.
class Table {
 public:
  explicit Table(const std::string& path);
  std::size_t rows() const { return cells_.size(); }
  const std::string& text(std::size_t row, const std::string& column) const;
  double number(std::size_t row, const std::string& column) const;

 private:
  std::size_t column(const std::string& name) const;
  std::string path_;
  std::vector<std::string> header_;
  std::vector<std::vector<std::string>> cells_;
};

// Bubble points of methane (1) + propane (2): T, liquid and vapour mole fractions of methane,
// bubble pressure, and the expanded uncertainties of pressure and vapour fraction.
struct BubblePoint {
  double T_K, x1, P_Pa, y1, U_P_Pa, U_y1;
};
std::vector<BubblePoint> methane_propane_bubble_points(const std::string& dir = data_dir());

// The minor component's mole fraction in one liquid of a water + hydrocarbon pair.
struct Solubility {
  std::string system;  // "water+n-hexane"
  double T_K;
  std::string phase;   // "water-rich" or "<hydrocarbon>-rich"
  std::string solute;  // platform component id of the minor component
  double x;
  std::string kind, source;  // "measured" or "correlation"
};
std::vector<Solubility> liquid_liquid_solubilities(const std::string& dir = data_dir());

// A published correlation of a mutual solubility over temperature: ln x = A + B/T + C ln T (T in
// K) for the minor component of one liquid, fitted by its authors to measurements from T_min to
// T_max.
struct SolubilityCorrelation {
  std::string system, solute, phase;
  double A, B, C, T_min_K, T_max_K;
  std::string source;
  double x(double T_K) const;
};
std::vector<SolubilityCorrelation> liquid_liquid_correlations(const std::string& dir = data_dir());

// A reference vapour pressure of a pure component (platform id): kind "measured (compiled)" for
// a handbook's compiled measurement, "reference equation" for a value of a reference equation of
// state (the normal boiling points of components.csv, the NIST Chemistry WebBook's fluid
// properties), which represents the measurements within their uncertainty but is not one.
struct VapourPressure {
  std::string id;
  double T_K, P_Pa;
  std::string point, source, kind;
};
std::vector<VapourPressure> measured_vapour_pressures(const std::string& dir = data_dir());

// One IAPWS-IF97 verification value. Region "1", "2", "4" or "B23"; for p_sat and p_B23 the
// pressure is the result (p_MPa NaN), for T_sat the temperature (T_K NaN).
struct If97Value {
  std::string region;
  double T_K, p_MPa;
  std::string quantity;  // v, h, u, s, cp, w, p_sat, T_sat, p_B23
  double value;
  std::string unit, table;
};
std::vector<If97Value> if97_verification(const std::string& dir = data_dir());

}  // namespace refdata
