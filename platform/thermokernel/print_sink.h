// Output of platform messages and diagnostic prints (private to the platform library).
#pragma once

#include <string_view>

namespace tp {

// Writes text to the host's print sink (standard output when there is none), one sink call per
// line: the text is split at line breaks; a trailing line break adds no empty line.
void print_text(std::string_view text);

// print_text of a printf-style formatted text (at most 1023 characters; longer is cut).
void print_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Restores standard output as the sink.
void print_sink_reset();

}  // namespace tp
