// The entry points' one refusal of their own: lists the host did not pass.
#include "procif/entry_point.h"

#include "hostlink/messages.h"
#include "localprops/host_abi.h"

namespace lp::entry::detail {

void report_missing_lists(const char* entry_name, int64_t* status) {
  // The entry's name is the value of %s, as every text that is not the module's own format.
  message(kSeverityError, "%s-F-No input or output vector, offset list, size list or status passed by the host",
          entry_name);
  if (status) *status = LP_STATUS_FAILED;
}

}  // namespace lp::entry::detail
