// How a case runs under each integrator: its own BDF2 at the case's step and IDA at the case's
// tolerances, each in both modes, against a reference (rigorous BDF2 at a tenth of the step):
// what each integrator did, what it cost, the speed-up of local over rigorous mode and how far
// each run is from the reference.
#pragma once

#include <string>

namespace lpsim {

// The table; repeat: runs of each integrator and mode, the median wall times reported. A run
// that fails is a row saying why.
std::string integrator_comparison_table(const std::string& case_path, const std::string& module_path, int repeat);

}  // namespace lpsim
