// Where lpsim finds the module, its example cases and its plot script when the command line does
// not say: in an installed tree, relative to the program's own folder; otherwise the paths of the
// build tree it was built in.
#pragma once

#include <string>

namespace lpsim {

std::string default_module_path();
std::string default_examples_dir();
std::string default_plot_script();

}  // namespace lpsim
