// Host interfaces reached through the service provider of a version-3 handshake.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "hostlink/host_calls.h"
#include "hostlink/handshake.h"

namespace lp {

namespace {

const LpGuid kStringListServiceId = LP_IID_STRING_LIST_SERVICE_INIT;

// Releases the looked-up interface on every way out.
struct InterfaceHold {
  StringListService* service = nullptr;
  ~InterfaceHold() {
    if (service != nullptr) host::release(service);
  }
};

}  // namespace

LpHResult lookup_service(const LpGuid* iid, void** out) {
  const HostLinkState& s = host_link();
  if (s.record.version < 3 || s.provider == nullptr) return LP_E_FAIL;
  return host::query_interface(s.provider, iid, out);
}

ServiceProvider* current_service_provider() { return host_link().provider; }

void fetch_string_list(const int64_t* selector, const int64_t* count, char* fields, int64_t* status,
                       int64_t field_length) {
  if (status == nullptr) return;
  // The count goes to the host as a 32-bit integer, hence the upper limit. A count of 0 passes
  // even with null fields: the host is still asked, and its result becomes the status.
  if (selector == nullptr || count == nullptr || *count < 0 || *count > std::numeric_limits<int32_t>::max() ||
      (*count > 0 && (fields == nullptr || field_length < 0))) {
    *status = LP_E_FAIL;
    return;
  }
  const auto n = static_cast<size_t>(*count);
  // Zeroed, so a text the host leaves untouched reads as empty.
  std::vector<char> storage(n * LP_STRING_LIST_FIELD, '\0');
  // The pointers lead into storage, which must not be resized until the texts have been copied
  // out.
  std::vector<char*> texts(n);
  for (size_t i = 0; i < n; ++i) texts[i] = storage.data() + i * LP_STRING_LIST_FIELD;

  InterfaceHold hold;
  void* found = nullptr;
  LpHResult hr = lookup_service(&kStringListServiceId, &found);
  // A lookup that succeeds but yields no interface counts as a failure, so the call below has an
  // object to work on.
  if (hr >= 0 && found == nullptr) hr = LP_E_FAIL;
  if (hr < 0) {
    *status = hr;
    return;
  }
  // From here on hold owns the reference, and both ways out release it.
  hold.service = static_cast<StringListService*>(found);
  hr = host::get_strings(hold.service, static_cast<int32_t>(*selector), static_cast<int32_t>(n), texts.data());
  *status = hr;
  if (hr < 0) return;
  const auto width = static_cast<size_t>(field_length);
  for (size_t i = 0; i < n; ++i) {
    char* field = fields + i * width;
    // A text is cut at the field width or padded with blanks, without a NUL: "WATER" in a field of
    // 8 becomes 5 letters and 3 blanks. The strnlen limit keeps an unterminated text from being
    // read into its neighbour.
    const size_t length = std::min(strnlen(texts[i], LP_STRING_LIST_FIELD), width);
    std::memcpy(field, texts[i], length);
    std::memset(field + length, ' ', width - length);
  }
}

}  // namespace lp
