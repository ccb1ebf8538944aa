// libFuzzer target: the 21 unit conversions and the handshake exports with arbitrary values and
// texts, checked against what the host can know of them.
//
// The input is read as a sequence of operations (the first byte of each, modulo kOperations):
// a two-flag conversion, GPGASR or GPTOFF, GPCERR with a routine name of any bytes and length,
// the print level, WXInitialize with a record of any version (or none), RegisterDummyOptionsHandler,
// GPLSETAH, a change of what the two host handlers answer, and an option request through the
// module. Every flag, record and text is a heap allocation of exactly its size; names are not
// NUL-terminated. After each operation the fuzzer compares:
//  - conversions: an invalid key (IUOM + 2·IDRCT − 2 outside 1..4) gives 0.0, a valid one a value
//    that the opposite direction turns back; an error message exactly when the key is invalid and
//    the print level is 2 or more (GPCERR: whenever the print level is 2 or more);
//  - the record GetDLLInitializationData returns, the results of WXInitialize and
//    RegisterDummyOptionsHandler and the routing of option requests, with a model of the host link
//    kept here;
//  - every message line at most 256 characters.
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "fuzz/host_buffer.h"
#include "hostlink/handshake.h"
#include "hostlink/options.h"
#include "localprops/host_abi.h"
#include "thermoplatform/platform.h"

namespace lp::fuzz {
namespace {

[[noreturn]] void finding(const char* where, const char* what) {
  std::fprintf(stderr, "FINDING in %s: %s\n", where, what);
  std::abort();
}

struct CheckingSink final : MessageSink {
  int ends = 0;
  void PrintLine(const char* text) override {
    if (std::strlen(text) > 256) finding("message sink", "a line longer than 256 characters");
  }
  void EndMessage(int32_t) override { ++ends; }
};

// Answers the codes of its table, -1 for the others.
struct AnswerTable final : ZRVOptionsHandler {
  struct Answer {
    int32_t status = 0;
    int32_t integer = 0;
    double real = 0.0;
    std::string text;
    bool has_text = false;
  };
  std::map<int32_t, Answer> answers;
  int32_t Request(int32_t code, int32_t* integer_value, double* real_value, const char** text) override {
    const auto found = answers.find(code);
    if (found == answers.end()) return -1;
    *integer_value = found->second.integer;
    *real_value = found->second.real;
    if (found->second.has_text) *text = found->second.text.c_str();
    return found->second.status;
  }
};

struct NullProvider final : ServiceProvider {
  LpHResult QueryInterface(const LpGuid*, void** out) override {
    *out = nullptr;
    return LP_E_FAIL;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
};

CheckingSink sink;
AnswerTable handlers[2];
NullProvider provider;

// What the host knows of the module's host link.
struct Model {
  DLLInitializationData record{};
  ZRVOptionsHandler* current = nullptr;  // the module's current handler, the proxy included
  ZRVOptionsHandler* first = nullptr;
  ZRVOptionsHandler* fallback = nullptr;
  bool proxied = false;
  int64_t builtin = 0;
} model;

ZRVOptionsHandler* proxy() { return &host_link().proxy; }

// ---- Unit conversions ----------------------------------------------------------------------

using Conversion = double (*)(const double*, const int32_t*, const int32_t*);
#define LP_FUZZ_CONVERSION(name) {#name, &name},
const struct {
  const char* name;
  Conversion convert;
} kConversions[] = {LP_UNIT_CONVERSIONS(LP_FUZZ_CONVERSION)};
#undef LP_FUZZ_CONVERSION

const double kValues[] = {0.0, -0.0, 1.0, -1.0, 25.0, 1e-5, 1e300, -1e300, 5e-324,
                          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
const int32_t kFlags[] = {1, 2, 0, 3, -1, 4, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};

double any_value(ByteReader& r) {
  const uint8_t m = r.byte();
  return m < std::size(kValues) ? kValues[m] : r.raw<double>();
}
int32_t any_flag(ByteReader& r) {
  const uint8_t m = r.byte();
  return m < std::size(kFlags) ? kFlags[m] : r.raw<int32_t>();
}

// A flag as the host passes it: a heap integer of its own.
std::unique_ptr<int32_t> flag(int32_t v) { return std::make_unique<int32_t>(v); }

bool valid_key(int32_t unit_set, int32_t direction) {
  const int64_t key = int64_t{unit_set} + 2 * int64_t{direction} - 2;
  return key >= 1 && key <= 4;
}

// Messages reach the sink only while a handshake has stored it (else standard output).
void expect_messages(const char* where, int before, bool expected) {
  if (model.record.printSink != &sink) return;
  if (sink.ends != before + (expected ? 1 : 0)) finding(where, expected ? "no error message" : "an unexpected message");
}

void conversion(ByteReader& r) {
  const auto& c = kConversions[r.byte() % std::size(kConversions)];
  const auto value = std::make_unique<double>(any_value(r));
  const auto direction = flag(any_flag(r)), unit_set = flag(any_flag(r));
  const int before = sink.ends;
  const double result = c.convert(value.get(), direction.get(), unit_set.get());
  const bool valid = valid_key(*unit_set, *direction);
  expect_messages(c.name, before, !valid && TK_PRINT_LEVEL >= 2);
  if (!valid) {
    if (result != 0.0) finding(c.name, "an invalid flag pair did not give 0");
    return;
  }
  // Back the other way: keys 1 and 3 (2 and 4) are each other's inverse.
  if (!std::isfinite(*value) || std::fabs(*value) > 1e100 || !std::isfinite(result)) return;
  const int32_t key = *unit_set + 2 * *direction - 2;
  const auto back_direction = flag(key <= 2 ? 2 : 1);
  const auto back_unit_set = flag(key % 2 == 1 ? 1 : 2);
  const double back = c.convert(&result, back_direction.get(), back_unit_set.get());
  if (std::fabs(back - *value) > 1e-9 * std::max(1.0, std::fabs(*value)))
    finding(c.name, "the opposite direction does not give the value back");
}

void constant(ByteReader& r) {
  const bool gas = r.byte() % 2 == 0;
  const auto unit_set = flag(any_flag(r));
  const int before = sink.ends;
  const double result = gas ? GPGASR(unit_set.get()) : GPTOFF(unit_set.get());
  const bool valid = *unit_set == 1 || *unit_set == 2;
  const char* name = gas ? "GPGASR" : "GPTOFF";
  expect_messages(name, before, !valid && TK_PRINT_LEVEL >= 2);
  if (valid != (result > 0.0 && std::isfinite(result))) finding(name, "the constant does not match the unit set");
}

void conversion_error(ByteReader& r) {
  const std::size_t length = r.byte() % 2 == 0 ? r.byte() : r.byte() * 4;
  const std::unique_ptr<char[]> name(new char[length > 0 ? length : 1]);
  for (std::size_t k = 0; k < length; ++k) name[k] = static_cast<char>(r.byte());
  const uint8_t how = r.byte();
  const int64_t declared = how == 1 ? 0 : how == 2 ? -1 : how == 3 ? std::numeric_limits<int64_t>::min()
                                                                 : static_cast<int64_t>(length);
  const auto unit_set = flag(any_flag(r)), direction = flag(any_flag(r));
  const int before = sink.ends;
  GPCERR(length > 0 ? name.get() : nullptr, unit_set.get(), direction.get(), length > 0 ? declared : 0);
  expect_messages("GPCERR", before, TK_PRINT_LEVEL >= 2);
}

// ---- Handshake -----------------------------------------------------------------------------

ZRVOptionsHandler* any_handler(uint8_t m) {
  switch (m % 3) {
    case 0: return &handlers[0];
    case 1: return &handlers[1];
    default: return nullptr;
  }
}

void initialize(ByteReader& r) {
  const uint8_t how = r.byte();
  if (how == 0) {
    if (WXInitialize(nullptr) != 0) finding("WXInitialize", "a null record was stored");
    return;
  }
  const int32_t versions[] = {1, 2, 3, 0, 4, -1};
  const int32_t version = how % 7 < 6 ? versions[how % 7] : r.raw<int32_t>();
  const uint8_t objects = r.byte();
  DLLInitializationData full{version, objects & 1 ? nullptr : &sink, any_handler(objects >> 1),
                             objects & 0x80 ? &provider : nullptr};
  // A version-1 record, and one of a version the module does not know, end after optionsHandler.
  const std::size_t bytes = version == 2 || version == 3 ? sizeof full : offsetof(DLLInitializationData, serviceProvider);
  const std::unique_ptr<unsigned char[]> record(new unsigned char[bytes]);
  std::memcpy(record.get(), &full, bytes);
  const int32_t result = WXInitialize(reinterpret_cast<const DLLInitializationData*>(record.get()));
  const bool valid = version >= 1 && version <= 3;
  if (result != (valid ? 1 : 0)) finding("WXInitialize", "the result does not match the version");
  if (!valid) return;
  model.record = {version, full.printSink, full.optionsHandler, version >= 2 ? full.serviceProvider : nullptr};
  model.current = full.optionsHandler;
  model.proxied = false;
  model.first = model.fallback = nullptr;
}

void register_fallback(ByteReader& r) {
  ZRVOptionsHandler* h = any_handler(r.byte());
  const int32_t result = RegisterDummyOptionsHandler(h);
  int32_t expected;
  if (model.proxied) {
    model.fallback = h;
    expected = model.first == nullptr ? 1 : 0;
  } else {
    expected = model.current == nullptr ? 1 : 0;
    if (model.current == nullptr && model.record.version == 0) model.record.version = 1;
    model.first = model.current;
    model.fallback = h;
    model.proxied = true;
    model.current = proxy();
    model.record.optionsHandler = proxy();
  }
  if (result != expected) finding("RegisterDummyOptionsHandler", "the result does not tell whether h answers alone");
}

void builtin_answers(ByteReader& r) {
  const uint8_t m = r.byte();
  const auto value = std::make_unique<int64_t>(m == 3 ? r.raw<int64_t>() : m == 2 ? -1 : m % 2);
  GPLSETAH(value.get());
  model.builtin = *value;
}

void change_answer(ByteReader& r) {
  AnswerTable& h = handlers[r.byte() % 2];
  const int32_t code = static_cast<int32_t>(r.byte() % 48);
  if (r.byte() % 4 == 0) {
    h.answers.erase(code);
    return;
  }
  AnswerTable::Answer& a = h.answers[code];
  a.status = static_cast<int8_t>(r.byte());
  if (a.status == -1) a.status = 0;  // -1 means "not answered"; the table's absence says that
  a.integer = r.raw<int32_t>();
  a.real = any_value(r);
  a.has_text = r.byte() % 2 == 1;
  a.text.clear();
  const std::size_t length = r.byte() % 40;
  for (std::size_t k = 0; k < length; ++k) a.text.push_back(static_cast<char>(r.byte() | 1));
}

struct Expected {
  int64_t status, integer;
  double real;
  const char* text;  // the handler's text, or null
  bool refused_message;
};

// What a handler-answered request gives (not answered: -1, integer 0, the caller's real).
Expected asked(ZRVOptionsHandler* h, int32_t code, double real_before) {
  const AnswerTable* t = static_cast<AnswerTable*>(h);
  const auto found = t->answers.find(code);
  if (found == t->answers.end()) return {-1, 0, real_before, nullptr, false};
  const AnswerTable::Answer& a = found->second;
  return {a.status, a.integer, a.real, a.has_text ? a.text.c_str() : nullptr, false};
}

Expected expected_answer(int32_t code, double real_before) {
  if (model.builtin != 0) {
    switch (code) {
      case LP_OPTION_INTEGRATOR_VARIANT:
      case LP_OPTION_SOLUTION_MODE:
        return {0, 4, 0.0, nullptr, false};
      case LP_OPTION_PROCEDURE_TEARING:
      case LP_OPTION_INTEGRATION_METHOD:
      case LP_OPTION_TEAR_UPDATE:
        return {0, 1, 0.0, nullptr, false};
      case LP_OPTION_TIME:
        return {0, 0, std::numeric_limits<double>::quiet_NaN(), nullptr, false};  // processor time
      case LP_OPTION_RELATIVE_TOLERANCE_INITIAL:
      case LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL:
      case LP_OPTION_ABSOLUTE_TOLERANCE:
      case LP_OPTION_RELATIVE_TOLERANCE:
        return {0, 0, 1e-5, nullptr, false};
      default: return {4, 0, 0.0, nullptr, false};
    }
  }
  if (model.current == nullptr) return {-1, 0, 0.0, nullptr, true};
  if (!model.proxied) return asked(model.current, code, real_before);
  if (model.first != nullptr) {
    const Expected e = asked(model.first, code, real_before);
    if (e.status != -1) return e;
  }
  if (model.fallback != nullptr) return asked(model.fallback, code, real_before);
  return {-1, 0, real_before, nullptr, false};
}

void request(ByteReader& r) {
  const uint8_t m = r.byte();
  const auto code = std::make_unique<int64_t>(m < 200 ? m % 48 : r.raw<int32_t>());
  const auto integer = std::make_unique<int64_t>(-77);
  const auto real = std::make_unique<double>(-7.5);
  const auto status = std::make_unique<int64_t>(-77);
  HostBuffer<double> field_words(2);  // the 10-character field in a 16-byte allocation, the rest fenced
  char* field = reinterpret_cast<char*>(field_words.data());
  std::memset(field, '#', 10);
  ASAN_POISON_MEMORY_REGION(field + 10, 6);
  const Expected e = expected_answer(static_cast<int32_t>(*code), *real);
  const int before = sink.ends;
  option_request(code.get(), integer.get(), real.get(), field, status.get());
  ASAN_UNPOISON_MEMORY_REGION(field + 10, 6);
  if (e.refused_message != (sink.ends != before) && model.record.printSink == &sink)
    finding("option request", "a refusal message is missing or a message was not expected");
  if (*status != e.status || *integer != e.integer) finding("option request", "status or integer answer differs");
  if (!std::isnan(e.real) && std::memcmp(real.get(), &e.real, sizeof e.real) != 0 &&
      !(std::isnan(*real) && std::isnan(e.real)))
    finding("option request", "the real answer differs");
  char expected_field[10];
  std::memset(expected_field, '#', 10);
  if (e.text) std::memcpy(expected_field, e.text, std::min<std::size_t>(std::strlen(e.text), 10));
  // Past the copied text the field may be blank-filled; only the copied characters are fixed.
  if (e.text && std::memcmp(field, expected_field, std::min<std::size_t>(std::strlen(e.text), 10)) != 0)
    finding("option request", "the handler's text was not copied");
  if (!e.text && std::memcmp(field, expected_field, 10) != 0) finding("option request", "the text field was written");
}

void print_level(ByteReader& r) {
  const uint8_t m = r.byte();
  TK_PRINT_LEVEL = m < 200 ? m % 4 : static_cast<int8_t>(m);
}

void check_record() {
  const DLLInitializationData* got = GetDLLInitializationData();
  if (got == nullptr || got->version != model.record.version || got->printSink != model.record.printSink ||
      got->optionsHandler != model.record.optionsHandler || got->serviceProvider != model.record.serviceProvider)
    finding("GetDLLInitializationData", "the stored record differs from the handshakes made");
}

using Operation = void (*)(ByteReader&);
const Operation kOperations[] = {conversion,  constant,        conversion_error, print_level, initialize,
                                 register_fallback, builtin_answers, change_answer, request};

}  // namespace
}  // namespace lp::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Messages without a sink go to standard output; keep the fuzzer's own output readable.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lp::fuzz;
  lp::reset_hostlink();
  TK_PRINT_LEVEL = 0;
  model = Model{};
  for (AnswerTable& h : handlers) h.answers.clear();
  ByteReader r(data, size);
  for (int k = 0; k < 64 && !r.done(); ++k) {
    kOperations[r.byte() % std::size(kOperations)](r);
    check_record();
  }
  return 0;
}
