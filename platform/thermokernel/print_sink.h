// Output of platform messages and diagnostic prints (private to the platform library).
#pragma once

#include <string_view>

namespace tp {

// Writes text to the host's print sink (standard output when there is none), one sink call per
// line: the text is split at line breaks, a trailing line break adds no empty line.
void print_text(std::string_view text);

}  // namespace tp
