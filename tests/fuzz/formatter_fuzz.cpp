// libFuzzer target: arbitrary procedure-side message texts with five values.
// Input layout: byte 0 gives how many of the following bytes (at most 80) fill the value
// buffers, 16 bytes each (byte 0 modulo 81; its bit 0x80 makes the message an error, bit 0x40
// sends it to standard output instead of the sink); the rest is the blank-padded message text (not NUL-terminated, so
// reading past its length is caught). Every value buffer stays zero-terminated and is wide
// enough for any conversion. The sink checks that no line exceeds 256 characters and that
// every message is ended exactly once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hostlink/handshake.h"
#include "hostlink/messages.h"

namespace {

constexpr size_t kValueBytes = 16;
constexpr size_t kValueBuffer = 256;

struct CheckingSink : MessageSink {
  int ends = 0;
  void PrintLine(const char* text) override {
    if (std::strlen(text) > 256) std::abort();
  }
  void EndMessage(int32_t) override { ++ends; }
};

CheckingSink sink;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The formatter's notes go to standard output; keep the fuzzer's own output readable.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
  const DLLInitializationData record{3, &sink, nullptr, nullptr};
  WXInitialize(&record);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  alignas(8) static char values[5][kValueBuffer];
  std::memset(values, 0, sizeof values);
  const size_t value_bytes = std::min<size_t>({static_cast<size_t>(data[0] % 81), size - 1, 5 * kValueBytes});
  for (size_t i = 0; i < value_bytes; ++i) values[i / kValueBytes][i % kValueBytes] = static_cast<char>(data[1 + i]);
  const size_t text_length = size - 1 - value_bytes;
  std::vector<char> text(data + 1 + value_bytes, data + size);  // exactly text_length bytes
  const int32_t severity = (data[0] & 0x80) != 0 ? -1 : 0;
  const bool to_sink = (data[0] & 0x40) == 0;
  lp::host_link().sink = to_sink ? &sink : nullptr;
  const int ends_before = sink.ends;
  lp::message_call(&severity, text.data(), values[0], values[1], values[2], values[3], values[4],
                   static_cast<int64_t>(text_length));
  if (sink.ends != ends_before + (to_sink ? 1 : 0)) std::abort();
  return 0;
}
