// The host's service record as the module keeps it, and the proxy that puts a fallback options
// handler behind the host's own. Everything that reaches the host goes through this state.
#pragma once

#include <cstdint>

#include "localprops/host_abi.h"

namespace lp {

// Asks the first handler; when it is missing or does not answer (-1), asks the fallback.
class ProxyOptionsHandler final : public ZRVOptionsHandler {
 public:
  int32_t Request(int32_t code, int32_t* integer_value, double* real_value, const char** text) override;

  ZRVOptionsHandler* fallback = nullptr;  // the handler given to RegisterDummyOptionsHandler
  ZRVOptionsHandler* first = nullptr;     // the handler that was current before the registration
};

// Module-wide host-link state; all zero or null until the host's handshake.
struct HostLinkState {
  DLLInitializationData record{};  // what GetDLLInitializationData hands back
  MessageSink* sink = nullptr;
  ZRVOptionsHandler* options = nullptr;  // the host's handler or the proxy
  ServiceProvider* provider = nullptr;
  ProxyOptionsHandler proxy;
};

HostLinkState& host_link();

// Back to the state at load: no handshake, no proxy. Also resets the formatter and the option
// state, so a test starts from a freshly loaded module.
void reset_hostlink();

// Looks up a host interface through the stored service provider (needs a version-3 record).
LpHResult lookup_service(const LpGuid* iid, void** out);

// Procedure-side: asks the host's string-list service for count texts and copies text i into
// field i of fields (count fields of field_length characters each), blank-filled. The HRESULT
// goes to *status; the fields are written only when it is not negative.
void fetch_string_list(const int64_t* selector, const int64_t* count, char* fields, int64_t* status,
                       int64_t field_length);

// The stored service provider (null before a version-2 or version-3 handshake).
ServiceProvider* current_service_provider();

}  // namespace lp
