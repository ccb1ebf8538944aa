// Module-wide state of the message formatter (LmPrint) and the line it is building.
#pragma once

#include <cstddef>
#include <memory>

namespace lp {

inline constexpr int kLineMax = 256;         // characters per output line
inline constexpr int kMaxWidth = 512;        // largest field width a specifier may ask for
inline constexpr int kMaxPrecision = 512;    // largest precision a specifier may ask for
inline constexpr int kSpecifierMax = 64;     // specifier text buffer, terminator included
inline constexpr int kProcedureAllowance = 5;  // specifiers honoured in a procedure-side message
inline constexpr size_t kDefaultConversionLimit = size_t{1} << 24;

// A character buffer that only grows; growing discards the old contents.
struct GrowBuffer {
  std::unique_ptr<char[]> data;
  size_t capacity = 0;
};

struct FormatterState {
  char line[kLineMax + 1] = {};
  int length = 0;
  bool pending = false;          // the line holds text not yet printed, or was started by this message
  bool procedure_side = false;   // a message from the message call is being formatted
  GrowBuffer conversion;         // one converted value
  GrowBuffer narrowed;           // a 16-bit string narrowed before it is converted
  // Growing a buffer past this raises an error (shown as the formatter's exception text), so one
  // value can never make the module take unbounded memory. Tests lower it to reach that path.
  size_t conversion_limit = kDefaultConversionLimit;
  char trimmed[1024] = {};       // result of the last text trimming
};

FormatterState& formatter();
void reset_formatter();

// Emits the line buffer as one line (to the sink, or standard output) and empties it.
void flush_line();

}  // namespace lp
