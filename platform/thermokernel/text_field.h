// Fixed-length, blank-padded text fields as they pass the platform's interface.
#pragma once

#include <cstdint>
#include <string_view>

namespace tp {

// The field's text up to its first NUL, without trailing blanks; empty for a null pointer or a
// length below 1.
inline std::string_view field_text(const char* text, int64_t length) {
  if (text == nullptr || length < 1) return {};
  std::string_view s(text, static_cast<size_t>(length));
  s = s.substr(0, s.find('\0'));
  const size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

// Writes text into the field, cut or blank-padded to its length.
inline void fill_field(char* field, int64_t length, std::string_view text) {
  if (field == nullptr) return;
  for (int64_t k = 0; k < length; ++k) field[k] = static_cast<size_t>(k) < text.size() ? text[static_cast<size_t>(k)] : ' ';
}

}  // namespace tp
