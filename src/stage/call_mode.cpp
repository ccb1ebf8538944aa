/*
 * Retests a derivative array in the inline check's order, null pointer first, and prints the first
 * failure as an error.
 */
#include "stage/call_mode.h"

#include <cstdio>

#include "hostlink/messages.h"

namespace lp::stage {

bool refuse_derivative_layout(const char* procedure, const double* derivs, int64_t leading_dim, int64_t rows) {
  char text[160];
  if (derivs == nullptr) {
    std::snprintf(text, sizeof text, "%s-F-No derivative array passed by the host", procedure);
    message(kSeverityError, text);
    return false;
  }
  if (leading_dim < rows || leading_dim < 1) {
    // The doubled percent leaves %I64d in the text for message, which gets both numbers by
    // pointer.
    std::snprintf(text, sizeof text, "%s-F-Leading dimension %%I64d of the derivative array is below %%I64d rows",
                  procedure);
    // With rows 0 and leading_dim 0 the minimum reported is 1.
    const int64_t needed = rows < 1 ? 1 : rows;
    message(kSeverityError, text, &leading_dim, &needed);
    return false;
  }
  return true;
}

}  // namespace lp::stage
