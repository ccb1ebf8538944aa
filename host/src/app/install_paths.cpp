#include "app/install_paths.h"

#include <filesystem>
#include <system_error>

namespace lpsim {
namespace {

namespace fs = std::filesystem;

fs::path program_folder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

// The first of the candidates (relative to the program's folder) that exists, else built_path.
std::string first_existing(std::initializer_list<const char*> relative_to_program, const char* built_path) {
  const fs::path folder = program_folder();
  if (!folder.empty()) {
    for (const char* relative : relative_to_program) {
      std::error_code ec;
      const fs::path candidate = (folder / relative).lexically_normal();
      if (fs::exists(candidate, ec)) return candidate.string();
    }
  }
  return built_path;
}

}  // namespace

// The build tree keeps lpsim in host/ beside the module one folder up; an installed tree keeps
// the module in the library folder.
std::string default_module_path() {
  return first_existing({"../liblocalprops.so", LPSIM_INSTALLED_MODULE}, LPSIM_DEFAULT_MODULE);
}

std::string default_examples_dir() {
  return first_existing({LPSIM_INSTALLED_EXAMPLES}, LPSIM_EXAMPLES_DIR);
}

std::string default_plot_script() {
  return first_existing({LPSIM_INSTALLED_PLOT_SCRIPT}, LPSIM_PLOT_SCRIPT);
}

}  // namespace lpsim
