// The handshake exports: WXInitialize stores the host's record, GetDLLInitializationData gives
// the stored copy back, RegisterDummyOptionsHandler puts a fallback handler behind the host's.
#include "hostlink/host_calls.h"
#include "hostlink/handshake.h"

#include "hostlink/export_guard.h"
#include "hostlink/formatter.h"
#include "hostlink/options.h"

namespace lp {

int32_t ProxyOptionsHandler::Request(int32_t code, int32_t* integer_value, double* real_value, const char** text) {
  // A handler equal to the proxy itself is skipped: asking it would recurse without end.
  int32_t answer = -1;
  if (first != nullptr && first != this) {
    answer = host::request(first, code, integer_value, real_value, text);
    if (answer != -1) return answer;
  }
  if (fallback != nullptr && fallback != this) return host::request(fallback, code, integer_value, real_value, text);
  return answer;
}

HostLinkState& host_link() {
  static HostLinkState state;
  return state;
}

void reset_hostlink() {
  HostLinkState& s = host_link();
  s.record = DLLInitializationData{};
  s.sink = nullptr;
  s.options = nullptr;
  s.provider = nullptr;
  s.proxy.fallback = nullptr;
  s.proxy.first = nullptr;
  reset_formatter();
  reset_option_state();
}

namespace {

int32_t store_record(const DLLInitializationData* record) {
  if (record == nullptr) return 0;
  const int32_t version = record->version;
  if (version < 1 || version > 3) return 0;
  HostLinkState& s = host_link();
  s.sink = record->printSink;
  s.options = record->optionsHandler;
  // A version-1 record ends after optionsHandler: the provider member is not read from it.
  s.provider = version >= 2 ? record->serviceProvider : nullptr;
  s.record.version = version;
  s.record.printSink = s.sink;
  s.record.optionsHandler = s.options;
  s.record.serviceProvider = s.provider;
  return 1;
}

int32_t register_fallback(ZRVOptionsHandler* handler) {
  HostLinkState& s = host_link();
  if (s.options == &s.proxy) {
    // Already proxied: the new handler replaces the fallback; the first handler stays in front.
    s.proxy.fallback = handler;
    return s.proxy.first == nullptr ? 1 : 0;
  }
  ZRVOptionsHandler* before = s.options;
  s.proxy.first = before;
  s.proxy.fallback = handler;
  s.options = &s.proxy;
  s.record.optionsHandler = &s.proxy;
  if (before == nullptr && s.record.version == 0) s.record.version = 1;
  return before == nullptr ? 1 : 0;
}

}  // namespace
}  // namespace lp

extern "C" {

int32_t WXInitialize(const DLLInitializationData* record) {
  return lp::guarded("WXInitialize", nullptr, [&] { return lp::store_record(record); });
}

DLLInitializationData* GetDLLInitializationData(void) {
  return lp::guarded<lp::FpRegisters::sse_and_x87, lp::Overlap::allowed>("GetDLLInitializationData", nullptr, [] { return &lp::host_link().record; });
}

int32_t RegisterDummyOptionsHandler(ZRVOptionsHandler* handler) {
  return lp::guarded("RegisterDummyOptionsHandler", nullptr, [&] { return lp::register_fallback(handler); });
}

}  // extern "C"
