// Every call the module makes on a host object goes through these. Host objects need only the
// agreed slot layout: a host written in C (or any language) builds them without C++ type
// information, so the sanitizer's check of an object's dynamic type must not be applied here.
#pragma once

#include <cstdint>

#include "localprops/host_abi.h"

#if defined(__clang__)
#define LP_CALLS_HOST_OBJECT __attribute__((no_sanitize("vptr")))
#else
#define LP_CALLS_HOST_OBJECT
#endif

namespace lp::host {

LP_CALLS_HOST_OBJECT inline void print_line(MessageSink* sink, const char* text) { sink->PrintLine(text); }

LP_CALLS_HOST_OBJECT inline void end_message(MessageSink* sink, int32_t severity) { sink->EndMessage(severity); }

LP_CALLS_HOST_OBJECT inline int32_t request(ZRVOptionsHandler* handler, int32_t code, int32_t* integer_value,
                                            double* real_value, const char** text) {
  return handler->Request(code, integer_value, real_value, text);
}

LP_CALLS_HOST_OBJECT inline LpHResult query_interface(ServiceProvider* provider, const LpGuid* iid, void** out) {
  return provider->QueryInterface(iid, out);
}

LP_CALLS_HOST_OBJECT inline uint32_t release(ServiceProvider* object) { return object->Release(); }

LP_CALLS_HOST_OBJECT inline LpHResult get_strings(StringListService* service, int32_t selector, int32_t count,
                                                  char** texts) {
  return service->GetStrings(selector, count, texts);
}

}  // namespace lp::host
