// Message output of the module: the formatter, the procedure-side message call and its helpers.
#pragma once

#include <cstdint>

#include "localprops/host_abi.h"

namespace lp {

// Severity codes the module uses.
inline constexpr int32_t kSeverityError = LP_SEVERITY_ERROR;
inline constexpr int32_t kSeverityInfo = LP_SEVERITY_INFO;

// printf-like formatter. Every variadic argument is the ADDRESS of a value, never the value.
// Lines of at most 256 characters go to the host's sink (or standard output without one).
void LmPrint(int32_t severity, const char* format, ...);

// Procedure-side message call: blank-padded text of text_length characters, five value
// addresses (unused ones point at a zero), at most five specifiers honoured.
void message_call(const int32_t* severity, const char* text, const void* v1, const void* v2, const void* v3,
                  const void* v4, const void* v5, int64_t text_length);

// Convenience for module code: a NUL-terminated text and up to five value addresses.
void message(int32_t severity, const char* text, const void* v1 = nullptr, const void* v2 = nullptr,
             const void* v3 = nullptr, const void* v4 = nullptr, const void* v5 = nullptr);

// Copies field[0..length) without trailing blanks into a module-wide 1024-character buffer,
// NUL-terminated; the next call overwrites it.
const char* trim_text(const char* field, int64_t length);

// Replaces everything from the first NUL to the end of the field with blanks.
void fill_blanks(char* field, int64_t length);

// Prints each of count fields of field_length characters as a line of its own.
void print_string_list(const int64_t* severity, const int64_t* count, const char* fields, int64_t field_length);

// Reports an exception caught at an export boundary (procedure name and what happened).
void report_exception(const char* where, const char* what) noexcept;

}  // namespace lp
