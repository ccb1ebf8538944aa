// The validation's parts. Each writes its CSV files into the output directory and returns the
// summary figures that go into run.json.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace validation {

struct Settings {
  std::string out_dir;
  std::string data_dir;
  std::string module_path;
  bool quick = false;  // fewer points on every curve and grid
};

// The platform against published and measured values.
nlohmann::json if97_verification(const Settings& s);
nlohmann::json saturation_pressures(const Settings& s);
nlohmann::json methane_propane(const Settings& s);
nlohmann::json critical_region(const Settings& s);
nlohmann::json liquid_liquid(const Settings& s);

// The module's local models against the platform away from the fit point.
nlohmann::json local_model_errors(const Settings& s);

}  // namespace validation
