// How a column case's cost grows with its trays: the case run in both modes with its columns'
// tray count replaced (the feed kept on the middle tray), one table row per size and mode.
#pragma once

#include <string>
#include <vector>

namespace lpsim {

// The table; repeat: runs of each mode per size, the median wall times reported.
std::string tray_scaling_table(const std::string& case_path, const std::vector<int>& trays,
                               const std::string& module_path, int repeat);

}  // namespace lpsim
