// The procedure-side side of message output: the message call in front of LmPrint, text
// trimming, blank filling and the string-list print.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hostlink/host_calls.h"
#include "hostlink/export_guard.h"
#include "hostlink/formatter.h"
#include "hostlink/handshake.h"
#include "hostlink/messages.h"

namespace lp {

namespace {

constexpr int64_t kCopyMax = 1023;  // longest text the message call and the trimming keep

// Length of field[0..length) without its trailing blanks.
int64_t trimmed_length(const char* field, int64_t length) {
  if (field == nullptr || length <= 0) return 0;
  while (length > 0 && field[length - 1] == ' ') --length;
  return length;
}

}  // namespace

void message_call(const int32_t* severity, const char* text, const void* v1, const void* v2, const void* v3,
                  const void* v4, const void* v5, int64_t text_length) {
  char copy[kCopyMax + 1];
  const int64_t length = std::min(trimmed_length(text, text_length), kCopyMax);
  if (length > 0) std::memcpy(copy, text, static_cast<size_t>(length));
  copy[length] = '\0';
  FormatterState& st = formatter();
  st.procedure_side = true;
  LmPrint(severity != nullptr ? *severity : kSeverityError, copy, v1, v2, v3, v4, v5);
  st.procedure_side = false;
}

void message(int32_t severity, const char* text, const void* v1, const void* v2, const void* v3, const void* v4,
             const void* v5) {
  const auto length = static_cast<int64_t>(text != nullptr ? std::strlen(text) : 0);
  message_call(&severity, text, v1, v2, v3, v4, v5, length);
}

const char* trim_text(const char* field, int64_t length) {
  char* out = formatter().trimmed;
  const int64_t n = std::min(trimmed_length(field, length), kCopyMax);
  if (n > 0) std::memcpy(out, field, static_cast<size_t>(n));
  out[n] = '\0';
  return out;
}

void fill_blanks(char* field, int64_t length) {
  if (field == nullptr || length <= 0) return;
  const auto size = static_cast<size_t>(length);
  if (char* nul = static_cast<char*>(std::memchr(field, '\0', size))) {
    std::memset(nul, ' ', size - static_cast<size_t>(nul - field));
  }
}

void print_string_list(const int64_t* severity, const int64_t* count, const char* fields, int64_t field_length) {
  // The severity is a 32-bit message code carried in a 64-bit procedure-side integer.
  const auto code = static_cast<int32_t>(severity != nullptr ? *severity : kSeverityError);
  const int64_t n = (count != nullptr && fields != nullptr && field_length >= 0) ? *count : 0;
  MessageSink* sink = host_link().sink;
  for (int64_t i = 0; i < n; ++i) {
    const char* line = trim_text(fields + i * field_length, field_length);
    if (sink != nullptr) {
      host::print_line(sink, line);
    } else {
      std::printf("%s%s\n", code < 0 ? "Error: " : "", line);
    }
  }
  std::fflush(stdout);
  if (sink != nullptr) host::end_message(sink, code);
}

void report_overlap(const char* where) noexcept {
  char line[kLineMax + 1];
  std::snprintf(line, sizeof line,
                "%s-F-Another call of the module is in progress (a call from the options handler or the message "
                "sink, or from another thread): this call is refused",
                where != nullptr ? where : "localprops");
  if (MessageSink* sink = host_link().sink) {
    host::print_line(sink, line);
    host::end_message(sink, kSeverityError);
    return;
  }
  std::printf("%s\n", line);
  std::fflush(stdout);
}

void report_exception(const char* where, const char* what) noexcept {
  try {
    message(kSeverityError, "%s-F-Unexpected failure: %s", where != nullptr ? where : "localprops",
            what != nullptr ? what : "unknown");
  } catch (...) {
    // The host's sink failed as well; there is nowhere left to report to.
  }
}

}  // namespace lp
