// A case as read from its JSON file: the components and property method, the flowsheet's units
// by type (each type parses its own keys through its own schema), the solver settings and the
// agreement the two modes must reach. Checked field by field against the schema.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "case/case_schema.h"
#include "case/unit_registry.h"
#include "flowsheet/flowsheet.h"
#include "localprops/host_abi.h"
#include "numerics/integrator.h"

namespace lpsim {

// The largest relative local-model error at a converged state that is accepted without
// solving the step again.
inline constexpr double kDefaultModelErrorLimit = 1e-4;

// Settings of the host's solver; the options handler answers the module's requests from them.
struct SolverSettings {
  std::string integrator = "bdf2";  // "implicit-euler", "bdf2" or "ida"
  double step_s = 5.0;              // with "ida": the output interval
  double relative_tolerance = 1e-6; // "ida": its error test's
  double absolute_tolerance = 1e-8;
  double end_s = 1800.0;
  double newton_tolerance = 1e-9;   // on the scaled residuals
  int max_newton_iterations = 25;
  int max_refreshes_per_step = 6;   // re-solves of one step after negative data-set numbers
  int procedure_tearing = LP_TEARING_UPDATE;  // LP_OPTION_PROCEDURE_TEARING: "update", "start", "none", "complete"
  int tear_update = LP_TEAR_UPDATE_DIRECT;    // LP_OPTION_TEAR_UPDATE: "direct", or 2 "wegstein"
  int integrator_variant = 0;       // option 18
  int solution_mode = 0;            // option 35
  double refresh_relative = 1e-4;   // options 42 (t > 0) and 33 (t = 0, initialisation)
  double refresh_absolute = 1e-5;   // options 36 and 34
  // Tight: a start refreshed only to the run's tolerance is not a steady state of the models
  // the run goes on with, and its first step would jump.
  double initial_refresh_relative = 1e-8;
  double initial_refresh_absolute = 1e-11;
  bool k_relaxation = false;        // pFlash2_par relaxation switch
  bool refit_at_prediction = true;  // see RefitPrediction
  double model_error_limit = kDefaultModelErrorLimit;  // relative; see ModelError

  int integration_method() const;  // option 37
  IntegratorSettings integrator_settings() const;
};

// Largest deviation between the modes that the case accepts.
struct Agreement {
  double T_C = 0.5;
  double P_bar = 0.05;
  double vapour_fraction = 0.01;
  double mole_fraction = 0.01;
};

struct CaseUnit {
  std::string type, id;
  std::vector<std::string> inlets;  // stream names
  std::vector<std::string> outlet_ports;
  // What it calls of the platform in each mode (its type's words, for the summary's note).
  std::vector<std::string> local_platform_calls, rigorous_platform_calls;
  UnitBuilder build;
};

struct Case {
  std::string name;
  std::string source;  // file it came from
  std::vector<std::string> components;
  std::string property_method = "PENG-ROB";
  std::string free_water_method;  // empty: none
  std::vector<CaseUnit> units;
  SolverSettings solver;
  Agreement agreement;

  std::size_t n() const { return components.size(); }
};

// The property platform's id for a component id as a user wrote it (its case, or another usual
// name such as N-HEXANE for HEXANE); empty when the platform does not know it.
using ComponentCheck = std::function<std::string(std::string_view)>;

// valid_ids: the ids the platform knows, listed in the message for an unknown one (none: not listed).
Case parse_case(const nlohmann::json& doc, const std::string& source, const ComponentCheck& known,
                const std::vector<std::string>& valid_ids = {});
// A JSON syntax error names the file, line and column.
Case load_case(const std::string& path, const ComponentCheck& known, const std::vector<std::string>& valid_ids = {});

// The case's units on a flowsheet, their properties from the provider.
void build_flowsheet(const Case& c, PropertyProvider& provider, Flowsheet& f);

// The case-file reference in Markdown (host/CASES.md), from the schemas.
std::string case_reference();

}  // namespace lpsim
