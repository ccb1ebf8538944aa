// TK_FlashErrorHandler: turns a flash result code into the module's status and a report.
#include <algorithm>

#include "thermokernel/print_sink.h"
#include "thermokernel/text_field.h"
#include "thermoplatform/platform.h"

extern "C" void TK_FlashErrorHandler(const int64_t* flash_status, const char* label, int64_t* status,
                                     int64_t label_length) {
  // A null code becomes -1 and is thus reported as a failed flash.
  const int64_t code = flash_status == nullptr ? -1 : *flash_status;
  // Success leaves the caller's status untouched, including an earlier warning.
  if (code == 0) return;
  const std::string_view l = tp::field_text(label, label_length);
  // The label is a view with its own length, so it is printed with %.*s, whose precision argument
  // must be an int.
  const int n = static_cast<int>(l.size());
  if (code == 1) {
    if (TK_PRINT_LEVEL >= 1) tp::print_format("%.*s-W-flash converged only loosely (flash status 1)", n, l.data());
    // Taking the maximum keeps a higher status set earlier.
    if (status != nullptr) *status = std::max<int64_t>(*status, TP_STATUS_WARNING);
    return;
  }
  tp::print_format("%.*s-F-flash failed (flash status %lld)", n, l.data(), static_cast<long long>(code));
  if (status != nullptr) *status = TP_STATUS_FAILED;
}
