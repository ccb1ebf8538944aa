// LmPrint: the printf-like formatter behind every message of the module. It builds lines of at
// most 256 characters, wraps long lines at a blank or punctuation outside double quotes, and
// shows any formatting error inside the message instead of failing.
#include "hostlink/host_calls.h"
#include "hostlink/formatter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "hostlink/handshake.h"
#include "hostlink/messages.h"

namespace lp {

namespace {

constexpr const char* kErrWidthTooLarge = "BAD FORMATTING (width exceeds 512 characters)>>>";
constexpr const char* kErrWidthDigits = "BAD FORMATTING (width digits expected)>>>";
constexpr const char* kErrPrecisionDigits = "BAD FORMATTING (precision digits expected)>>>";
constexpr const char* kErrPrecisionTooLarge = "BAD FORMATTING (precision exceeds 512 digits)>>>";
constexpr const char* kErrSpecifierTooLong = "BAD FORMATTING (format specifier too long)>>>";
constexpr const char* kErrType = "BAD FORMATTING (unrecognized type specifier)>>>";
constexpr const char* kErrTooMany = "BAD FORMATTING (too many format specifiers)>>>";
constexpr const char* kErrCheck = "BAD FORMATTING (check format string)>>>";
constexpr const char* kErrException = "Exception in LmPrint()";

constexpr int kUnlimitedAllowance = 9999;
constexpr int kDefaultWidth = 40;     // assumed for sizing when a specifier gives no width
constexpr size_t kConversionSlack = 20;
constexpr size_t kProcedureTextMax = 1023;  // longest procedure-side string value taken

// What unused or missing value addresses read as: zeros, wide enough for every conversion.
alignas(8) constexpr char kZeros[16] = {};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void emit(const char* text) {
  if (MessageSink* sink = host_link().sink) {
    host::print_line(sink, text);
    return;
  }
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The line is full: print it up to the last blank (or other punctuation) outside double quotes
// and keep the rest, cut character included, as the start of the next line.
void wrap_line() {
  FormatterState& st = formatter();
  int last_other = -1;
  int last_blank = -1;
  bool quoted = false;
  for (int i = 0; i < kLineMax; ++i) {
    const char c = st.line[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted || is_alnum(c)) continue;
    last_other = i;
    if (c == ' ') last_blank = i;
  }
  const int cut = last_blank > 0 ? last_blank : (last_other > 0 ? last_other : kLineMax);
  const char kept = st.line[cut];
  st.line[cut] = '\0';
  emit(st.line);
  st.line[cut] = kept;
  st.length = kLineMax - cut;
  std::memmove(st.line, st.line + cut, static_cast<size_t>(st.length));
}

void append_char(char c) {
  FormatterState& st = formatter();
  if (c == '\n') {
    flush_line();
    return;
  }
  if (st.length == kLineMax) wrap_line();
  st.line[st.length++] = c;
  st.pending = true;
}

void append_text(const char* text) {
  while (*text != '\0') append_char(*text++);
}

enum class SizePrefix { none, h, l, L, I64 };

// One specifier as read from the format, rebuilt as text starting with %.
struct Specifier {
  char text[kSpecifierMax] = {};
  int length = 0;
  int core_length = 0;  // % with flags, width and precision: everything before the size prefix
  int width = kDefaultWidth;
  SizePrefix prefix = SizePrefix::none;
  char conversion = '\0';

  bool push(char c) {
    if (length >= kSpecifierMax - 1) return false;
    text[length++] = c;
    return true;
  }
};

// Reads digits into the specifier; the value saturates just above limit.
const char* read_digits(const char*& p, Specifier& specifier, int limit, int& value) {
  value = 0;
  while (is_digit(*p)) {
    if (!specifier.push(*p)) return kErrSpecifierTooLong;
    value = std::min(value * 10 + (*p - '0'), limit + 1);
    ++p;
  }
  return nullptr;
}

// Parses the specifier whose % is at p[-1]. Returns an error text, or null with *end set past
// the conversion character.
const char* parse_specifier(const char* p, Specifier& specifier, const char** end) {
  specifier.push('%');
  while (*p != '\0' && std::strchr("-+0 #", *p) != nullptr) {
    if (!specifier.push(*p++)) return kErrSpecifierTooLong;
  }
  if (is_digit(*p)) {
    int width = 0;
    if (const char* error = read_digits(p, specifier, kMaxWidth, width)) return error;
    if (width > kMaxWidth) return kErrWidthTooLarge;
    specifier.width = width;
  }
  if (*p == '*') return kErrWidthDigits;
  if (*p == '.') {
    if (!specifier.push(*p++)) return kErrSpecifierTooLong;
    if (!is_digit(*p)) return kErrPrecisionDigits;
    int precision = 0;
    if (const char* error = read_digits(p, specifier, kMaxPrecision, precision)) return error;
    if (precision > kMaxPrecision) return kErrPrecisionTooLarge;
  }
  specifier.core_length = specifier.length;
  if (*p == 'h' || *p == 'l' || *p == 'L') {
    specifier.prefix = *p == 'h' ? SizePrefix::h : (*p == 'l' ? SizePrefix::l : SizePrefix::L);
    if (!specifier.push(*p++)) return kErrSpecifierTooLong;
  } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
    specifier.prefix = SizePrefix::I64;
    for (int i = 0; i < 3; ++i) {
      if (!specifier.push(*p++)) return kErrSpecifierTooLong;
    }
  }
  if (*p == '\0' || std::strchr("cdiouxXfeEgGps&", *p) == nullptr) return kErrType;
  if (!specifier.push(*p)) return kErrSpecifierTooLong;
  specifier.conversion = *p;
  *end = p + 1;
  return nullptr;
}

bool is_integer_conversion(char c) { return std::strchr("diouxX", c) != nullptr; }
bool is_wide(const Specifier& specifier) {
  return specifier.prefix == SizePrefix::l || specifier.prefix == SizePrefix::L;
}

// The specifier as the system's printf reads it: integer sizes become h, ll or nothing (32-bit),
// every other conversion takes no size prefix (16-bit texts are narrowed before printing).
void system_format(const Specifier& specifier, char* out) {
  std::memcpy(out, specifier.text, static_cast<size_t>(specifier.core_length));
  int n = specifier.core_length;
  if (is_integer_conversion(specifier.conversion)) {
    if (specifier.prefix == SizePrefix::h) out[n++] = 'h';
    if (specifier.prefix == SizePrefix::I64) {
      out[n++] = 'l';
      out[n++] = 'l';
    }
  }
  out[n++] = specifier.conversion;
  out[n] = '\0';
}

char* grow(GrowBuffer& buffer, size_t needed) {
  if (needed > formatter().conversion_limit) throw std::length_error("LmPrint conversion buffer limit");
  if (needed > buffer.capacity) {
    buffer.data.reset();
    buffer.capacity = 0;
    buffer.data.reset(new char[needed]);
    buffer.capacity = needed;
  }
  return buffer.data.get();
}

template <class T>
T read_value(const void* address) {
  T value;
  std::memcpy(&value, address, sizeof value);
  return value;
}

char narrow_char(uint16_t unit) { return unit < 0x80 ? static_cast<char>(unit) : '?'; }

// A 16-bit string, narrowed (non-ASCII units become '?') into the narrowed buffer.
const char* narrow_string(const void* address, size_t max_units, size_t& units) {
  const auto* bytes = static_cast<const unsigned char*>(address);
  units = 0;
  while (units < max_units && read_value<uint16_t>(bytes + 2 * units) != 0) ++units;
  char* out = grow(formatter().narrowed, units + 1);
  for (size_t i = 0; i < units; ++i) out[i] = narrow_char(read_value<uint16_t>(bytes + 2 * i));
  out[units] = '\0';
  return out;
}

// A narrow string value. From the procedure side at most 1023 characters are taken; a text that
// long loses its trailing blanks.
const char* narrow_text(const char* text, size_t& length) {
  if (!formatter().procedure_side) {
    length = std::strlen(text);
    return text;
  }
  length = strnlen(text, kProcedureTextMax);
  if (length < kProcedureTextMax) return text;
  const char* trimmed = trim_text(text, static_cast<int64_t>(kProcedureTextMax));
  length = std::strlen(trimmed);
  return trimmed;
}

// Formats one value into the conversion buffer and appends it. Returns an error text or null.
// The room given to the print is what this value asks for, not the buffer's capacity, so that
// whether a value fits does not depend on earlier messages.
const char* convert_value(const Specifier& specifier, const void* address) {
  FormatterState& st = formatter();
  const void* value = address != nullptr ? address : kZeros;
  char format[kSpecifierMax];
  system_format(specifier, format);
  size_t needed = static_cast<size_t>(specifier.width) + kConversionSlack;
  const char conv = specifier.conversion;
  int produced = 0;
  bool empty_allowed = false;
  if (conv == 's') {
    size_t length = 0;
    const char* text = nullptr;
    if (is_wide(specifier)) {
      text = narrow_string(value, st.procedure_side ? kProcedureTextMax : SIZE_MAX / 4, length);
      needed = std::max(needed, 2 * length + 1);
    } else {
      text = narrow_text(static_cast<const char*>(value), length);
      needed = std::max(needed, length + 1);
    }
    char* out = grow(st.conversion, needed);
    produced = std::snprintf(out, needed, format, text);
    empty_allowed = true;
  } else {
    char* out = grow(st.conversion, needed);
    const size_t capacity = needed;
    if (std::strchr("eEfgG", conv) != nullptr) {
      produced = std::snprintf(out, capacity, format, read_value<double>(value));
    } else if (conv == 'p') {
      produced = std::snprintf(out, capacity, format, address);
    } else if (conv == 'c') {
      const char c = is_wide(specifier) ? narrow_char(read_value<uint16_t>(value)) : read_value<char>(value);
      produced = std::snprintf(out, capacity, format, c);
    } else if (specifier.prefix == SizePrefix::h) {
      produced = std::snprintf(out, capacity, format, static_cast<int>(read_value<int16_t>(value)));
    } else if (specifier.prefix == SizePrefix::I64) {
      produced = std::snprintf(out, capacity, format, static_cast<long long>(read_value<int64_t>(value)));
    } else {
      produced = std::snprintf(out, capacity, format, static_cast<int>(read_value<int32_t>(value)));
    }
  }
  if (produced == 0 && empty_allowed) return nullptr;
  if (produced < 1 || static_cast<size_t>(produced) >= needed) return kErrCheck;
  // A NUL character produced by %c counts as output but is not put into the line, which would
  // cut it short at the sink.
  const char* out = st.conversion.data.get();
  for (int i = 0; i < produced; ++i) {
    if (out[i] != '\0') append_char(out[i]);
  }
  return nullptr;
}

const char* convert(const Specifier& specifier, const void* address) {
  try {
    return convert_value(specifier, address);
  } catch (...) {
    std::printf("LmPrint() Exception caught at line %d\n", 680);
    std::fflush(stdout);
    return kErrException;
  }
}

void format_message(const char* format, va_list& values) {
  FormatterState& st = formatter();
  int allowance = st.procedure_side ? kProcedureAllowance : kUnlimitedAllowance;
  st.pending = true;
  bool formatting = true;
  const char* p = format != nullptr ? format : "";
  while (*p != '\0') {
    if (p[0] == '\\' && p[1] == 'n') {
      flush_line();
      p += 2;
      continue;
    }
    if (p[0] != '%' || !formatting) {
      append_char(*p++);
      continue;
    }
    if (p[1] == '%') {
      append_char('%');
      p += 2;
      continue;
    }
    Specifier specifier;
    const char* next = p + 1;
    const char* error = parse_specifier(p + 1, specifier, &next);
    if (error == nullptr && specifier.conversion == '&') {
      st.pending = false;  // keeps the line open for the next message
      p = next;
      continue;
    }
    if (error == nullptr && allowance == 0) {
      std::printf("LmPrint() Bad format at line %d\n", 691);
      std::fflush(stdout);
      error = kErrTooMany;
    }
    if (error == nullptr) {
      --allowance;
      error = convert(specifier, va_arg(values, const void*));
    }
    if (error != nullptr) {
      // The failed specifier and all that follows it are shown literally after the error text.
      append_text(error);
      formatting = false;
      continue;
    }
    p = next;
  }
}

}  // namespace

FormatterState& formatter() {
  static FormatterState state;
  return state;
}

void reset_formatter() {
  FormatterState& st = formatter();
  st.length = 0;
  st.pending = false;
  st.procedure_side = false;
  st.line[0] = '\0';
  st.conversion_limit = kDefaultConversionLimit;
}

void flush_line() {
  FormatterState& st = formatter();
  st.line[st.length] = '\0';
  emit(st.line);
  st.length = 0;
  st.pending = false;
}

void LmPrint(int32_t severity, const char* format, ...) {
  FormatterState& st = formatter();
  if (host_link().sink == nullptr && severity < 0) {
    std::fputs("Error: ", stdout);
    std::fflush(stdout);
  }
  va_list values;
  va_start(values, format);
  try {
    format_message(format, values);
    if (st.pending) flush_line();
    if (MessageSink* sink = host_link().sink) host::end_message(sink, severity);
  } catch (...) {
    // Only the host's sink can throw here; the export guard reports it. The undelivered line
    // is dropped so that it does not leak into the next message.
    va_end(values);
    st.length = 0;
    st.pending = false;
    st.procedure_side = false;
    throw;
  }
  va_end(values);
  st.procedure_side = false;
}

}  // namespace lp
