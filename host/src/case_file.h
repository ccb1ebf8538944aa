// A dynamic flash-drum case as read from its JSON file, checked field by field.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lpsim {

// A bad case file: the message names the file and the field.
class CaseError : public std::runtime_error {
 public:
  CaseError(const std::string& field, const std::string& what);
  const std::string& field() const { return field_; }
  // The same error with the case file's name in front.
  CaseError in_file(const std::string& path) const;

 private:
  CaseError(std::string field, std::string message, int) : std::runtime_error(message), field_(std::move(field)) {}
  std::string field_;
};

// Settings of the host's solver; the options handler answers the module's requests from them.
struct SolverSettings {
  std::string integrator = "bdf2";  // "implicit-euler" or "bdf2"
  double step_s = 5.0;
  double end_s = 1800.0;
  double newton_tolerance = 1e-9;   // on the scaled residuals
  int max_newton_iterations = 25;
  int max_refreshes_per_step = 6;   // re-solves of one step after negative data-set numbers
  int procedure_tearing = 1;        // option 30: 1 "update", 2 "start", 0 "none", 3 "complete"
  int tear_update = 1;              // option 38: 1 "direct", 2 "wegstein"
  int integrator_variant = 0;       // option 18
  int solution_mode = 0;            // option 35
  double refresh_relative = 1e-4;   // options 42 (t > 0) and 33 (t = 0, initialisation)
  double refresh_absolute = 1e-5;   // options 36 and 34
  double initial_refresh_relative = 1e-4;
  double initial_refresh_absolute = 1e-5;
  bool k_relaxation = false;        // pFlash2_par relaxation switch

  int integration_method() const;  // option 37
};

// Largest deviation between the modes that the case accepts.
struct Agreement {
  double T_C = 0.5;
  double P_bar = 0.05;
  double vapour_fraction = 0.01;
  double mole_fraction = 0.01;
};

struct CompositionStep {
  double time_s = 0.0;
  std::vector<double> z;
};

struct DutyRamp {
  double start_s = 0.0;
  double end_s = 0.0;
  double final_kW = 0.0;
};

struct Case {
  std::string name;
  std::string source;  // file it came from
  std::vector<std::string> components;
  std::string property_method = "PENG-ROB";
  std::string free_water_method;  // empty: none

  double volume_m3 = 0.0;
  double liquid_outflow_per_s = 0.0;          // L = k_L * liquid holdup
  double vapour_valve_kmol_per_s_bar = 0.0;   // V = k_V * (P - outlet pressure)
  double outlet_pressure_bar = 0.0;

  double feed_kmol_per_h = 0.0;
  double feed_T_C = 0.0;
  double feed_P_bar = 0.0;
  std::vector<double> feed_z;
  std::optional<CompositionStep> feed_step;

  double duty_kW = 0.0;
  std::optional<DutyRamp> duty_ramp;

  // Starting estimate of the initial steady state.
  double guess_T_C = 0.0;
  double guess_P_bar = 0.0;
  double guess_vapour_fraction = 0.05;
  std::vector<double> guess_x;
  std::vector<double> guess_y;

  SolverSettings solver;
  Agreement agreement;

  std::size_t n() const { return components.size(); }
  const std::vector<double>& feed_composition(double t_s) const;
  double duty_at_kW(double t_s) const;
};

// Tells whether the property platform knows a component id.
using ComponentCheck = std::function<bool(std::string_view)>;

Case parse_case(const nlohmann::json& doc, const std::string& source, const ComponentCheck& known);
Case load_case(const std::string& path, const ComponentCheck& known);

}  // namespace lpsim
