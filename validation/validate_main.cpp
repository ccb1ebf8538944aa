// localprops_validate: holds the platform against measured and published data and the module's
// local models against the platform, and writes what it finds as CSV files and run.json for
// report.py. Every figure of the report comes from these files.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "checks.h"
#include "app/install_paths.h"
#include "reference_data.h"

namespace {

constexpr const char* kUsage =
    "usage: localprops_validate [--out DIR] [--quick] [--data DIR] [--module PATH]\n"
    "  --out DIR      where the CSV files and run.json go (default validation-out)\n"
    "  --quick        a few points per curve and grid only (for the test suite)\n"
    "  --data DIR     the reference data (default: platform/data of this source tree)\n"
    "  --module PATH  liblocalprops.so to load (default: the one of this build)\n";

// Returns 0 after a full run or --help and 1 for a bad argument. An exception from a part passes
// through to main before run.json is written.
int run(int argc, char** argv) {
  validation::Settings s{"validation-out", refdata::data_dir(), lpsim::default_module_path(), false};
  for (int k = 1; k < argc; ++k) {
    const std::string a = argv[k];
    // An option that needs a value but comes last falls through to the error branch: with "--quick
    // --out", k is 2 and argc 3, so this is false.
    const bool has_value = k + 1 < argc;
    if (a == "--quick") {
      s.quick = true;
    } else if (a == "--out" && has_value) {
      s.out_dir = argv[++k];
    } else if (a == "--data" && has_value) {
      s.data_dir = argv[++k];
    } else if (a == "--module" && has_value) {
      s.module_path = argv[++k];
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "unknown or incomplete argument '%s'\n%s", a.c_str(), kUsage);
      return 1;
    }
  }
  // Must come before the output stream is opened, since ofstream creates no directories; one that
  // already exists is no error.
  std::filesystem::create_directories(s.out_dir);

  nlohmann::json run;
  run["quick"] = s.quick;
  run["data_dir"] = s.data_dir;
  run["module"] = s.module_path;
  // Each name is both the progress label and the key in run.json, so it must differ from the
  // others and from the three settings keys above.
  const struct {
    const char* name;
    nlohmann::json (*part)(const validation::Settings&);
  } parts[] = {{"if97", validation::if97_verification},
               {"saturation", validation::saturation_pressures},
               {"methane_propane", validation::methane_propane},
               {"critical_region", validation::critical_region},
               {"liquid_liquid", validation::liquid_liquid},
               {"local_models", validation::local_model_errors}};
  for (const auto& p : parts) {
    std::printf("validation: %s\n", p.name);
    // Flushed so that the name shows before the part starts, even when stdout is a pipe.
    std::fflush(stdout);
    run[p.name] = p.part(s);
  }
  std::ofstream(s.out_dir + "/run.json") << run.dump(2) << "\n";
  std::printf("validation: results in %s\n", s.out_dir.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    // Reports failures to run; the results the parts return go into run.json and do not change the
    // exit code.
    std::fprintf(stderr, "localprops_validate: %s\n", e.what());
    return 1;
  }
}
