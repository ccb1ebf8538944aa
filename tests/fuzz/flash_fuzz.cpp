// libFuzzer target: tp_flash_tp, the platform's isothermal flash, with arbitrary contexts, phase
// sets, temperatures, pressures, declared sizes, compositions and missing vectors. Every vector
// is a heap allocation of exactly its declared words (at most 16) with guard words after it, so
// a read or write past what the caller declared is reported at once. After each call:
//  - a refusal leaves the result record and the three output vectors as they were and writes a
//    message that starts "tp_flash_tp refused: "; a call the model here calls valid may only be
//    refused for a flash that did not converge;
//  - a success comes only for a valid call and gives phase fractions in [0, 1] summing to 1,
//    phase bits that match them, compositions summing to 1 for the phases present and 0 for the
//    others, the material balance of the feed and finite enthalpies.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/host_buffer.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace {

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "FINDING in tp_flash_tp: %s\n", what);
  std::abort();
}

struct Reader {
  const uint8_t* data;
  size_t size, at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
  uint64_t bits() {
    uint64_t b = 0;
    for (int k = 0; k < 8; ++k) b |= static_cast<uint64_t>(byte()) << (8 * k);
    return b;
  }
  double raw() {
    const uint64_t b = bits();
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
  }
  // Mostly a value within [lo, hi]; sometimes one of the values a careless host passes.
  double value(double lo, double hi) {
    constexpr double kSpecial[] = {NAN, INFINITY, -INFINITY, 0.0, -1.0, -273.15, -300.0, -263.0, 1e308, -1e-300};
    const uint8_t kind = byte();
    if (kind < 200) return lo + (hi - lo) * word() / 65535.0;
    if (kind < 240) return kSpecial[kind % std::size(kSpecial)];
    return raw();
  }
};

struct Context {
  int64_t record = 0, n = 0;
  bool water = false;
};

const std::vector<Context>& contexts() {
  static const std::vector<Context> opened = [] {
    struct Spec {
      std::vector<const char*> ids;
      const char* method;
      const char* free_water;
    };
    const Spec specs[] = {
        {{"METHANE", "ETHANE", "PROPANE", "N-BUTANE", "PENTANE", "HEXANE"}, "PENG-ROB", nullptr},
        {{"HEXANE", "WATER", "METHANE"}, "PENG-ROB", "STEAM"},
        {{"WATER", "METHANOL"}, "IDEAL", "STEAM"},
        {{"BENZENE", "TOLUENE", "NITROGEN"}, "IDEAL", nullptr},
    };
    std::vector<Context> out;
    for (const Spec& s : specs) {
      TpContextSpec definition{s.ids.data(), static_cast<int64_t>(s.ids.size()), s.method, s.free_water, nullptr};
      Context c;
      char message[256];
      if (tp_context_open(&definition, &c.record, message, sizeof message) != TP_OK) finding(message);
      c.n = static_cast<int64_t>(s.ids.size());
      c.water = std::find_if(s.ids.begin(), s.ids.end(), [](const char* id) { return std::strcmp(id, "WATER") == 0; }) !=
                s.ids.end();
      out.push_back(c);
    }
    return out;
  }();
  return opened;
}

constexpr double kPattern = -12345.678;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using lp::fuzz::HostBuffer;
  Reader in{data, size};
  const Context& c = contexts()[in.byte() % contexts().size()];
  const uint8_t record_kind = in.byte();
  const int64_t record = record_kind < 250 ? c.record : (record_kind == 250 ? 0 : c.record + record_kind);
  const uint8_t set_kind = in.byte();
  const int64_t sets[] = {TP_FLASH_VL, TP_FLASH_VLL, TP_FLASH_FREE_WATER};
  const int64_t phase_set = set_kind < 240 ? sets[set_kind % 3] : static_cast<int64_t>(in.bits());
  const double T_C = in.value(-60.0, 400.0);
  const double P_bar = in.value(0.05, 150.0);
  const uint8_t size_kind = in.byte();
  const int64_t sizes[] = {c.n, c.n - 1, c.n + 1, 0, -1, int64_t{1} << 40, std::numeric_limits<int64_t>::min()};
  const int64_t n = size_kind < 200 ? c.n : sizes[size_kind % std::size(sizes)];
  const size_t words = static_cast<size_t>(std::clamp<int64_t>(n, 0, 16));

  // The feed: fractions of a sum, scaled to 1 unless the input asks otherwise.
  HostBuffer<double> z(words, lp::fuzz::kGuardWords);
  const uint8_t feed_kind = in.byte();
  double sum = 0.0;
  for (size_t i = 0; i < words; ++i) sum += z[i] = feed_kind < 230 ? in.byte() : in.value(-1.0, 2.0);
  if (feed_kind < 200 && sum > 0.0)
    for (size_t i = 0; i < words; ++i) z[i] /= sum;
  const uint8_t nulls = in.byte() < 230 ? 0 : in.byte();
  HostBuffer<double> y(words, lp::fuzz::kGuardWords), x1(words, lp::fuzz::kGuardWords),
      x2(words, lp::fuzz::kGuardWords);
  for (HostBuffer<double>* v : {&y, &x1, &x2})
    for (size_t i = 0; i < words; ++i) (*v)[i] = kPattern;
  TpFlashResult result;
  std::memset(&result, 0x5A, sizeof result);
  TpFlashResult untouched;
  std::memcpy(&untouched, &result, sizeof result);
  const size_t message_size = (nulls & 32) != 0 ? 0 : 1 + in.byte();
  std::vector<char> message(std::max<size_t>(message_size, 1), 'x');

  const int64_t status = tp_flash_tp(record, phase_set, T_C, P_bar, (nulls & 1) ? nullptr : z.data(), n,
                                     (nulls & 2) ? nullptr : &result, (nulls & 4) ? nullptr : y.data(),
                                     (nulls & 8) ? nullptr : x1.data(), (nulls & 16) ? nullptr : x2.data(),
                                     message_size == 0 ? nullptr : message.data(), message_size);
  for (HostBuffer<double>* v : {&z, &y, &x1, &x2})
    if (!v->intact()) finding("a guard word after a vector was written");
  if (message_size > 0 && std::memchr(message.data(), '\0', message_size) == nullptr) finding("message not terminated");

  // What the call deserves, by the rules of context.h.
  double feed_sum = 0.0;
  bool feed_ok = true;
  for (size_t i = 0; i < words; ++i) {
    feed_ok = feed_ok && std::isfinite(z[i]) && z[i] >= 0.0;
    feed_sum += z[i];
  }
  const double T_K = T_C + 273.15;
  const bool valid = record == c.record && (nulls & 31) == 0 && n == c.n &&
                     (phase_set == TP_FLASH_VL || phase_set == TP_FLASH_VLL ||
                      (phase_set == TP_FLASH_FREE_WATER && c.water)) &&
                     std::isfinite(T_C) && std::isfinite(P_bar * 1e5) && P_bar * 1e5 >= HS_USER_CONTROL[6] && T_K >= HS_USER_CONTROL[7] &&
                     T_K <= HS_USER_CONTROL[8] && feed_ok && std::fabs(feed_sum - 1.0) <= TP_FLASH_SUM_TOLERANCE;

  if (status != TP_OK) {
    if (status != TP_REFUSED) finding("a status other than TP_OK or TP_REFUSED");
    if (std::memcmp(&result, &untouched, sizeof result) != 0) finding("a refusal changed the result record");
    for (HostBuffer<double>* v : {&y, &x1, &x2})
      for (size_t i = 0; i < words; ++i)
        if ((*v)[i] != kPattern) finding("a refusal changed an output vector");
    const std::string text(message.data(), strnlen(message.data(), message.size()));
    if (message_size > 22 && text.rfind("tp_flash_tp refused: ", 0) != 0) finding("a refusal without its message");
    if (valid && message_size > 200 && text.find("did not converge") == std::string::npos &&
        text.find("trivial") == std::string::npos)
      finding(("a valid call refused: " + text).c_str());
    return 0;
  }
  if (!valid) finding("an invalid call reported success");
  const double fractions[] = {result.vapour_fraction, result.liquid1_fraction, result.liquid2_fraction};
  const int64_t bits[] = {TP_FLASH_HAS_VAPOUR, TP_FLASH_HAS_LIQUID1, TP_FLASH_HAS_LIQUID2};
  HostBuffer<double>* compositions[] = {&y, &x1, &x2};
  double total = 0.0;
  for (int p = 0; p < 3; ++p) {
    if (!(fractions[p] >= 0.0 && fractions[p] <= 1.0)) finding("a phase fraction outside [0, 1]");
    if (((result.phases & bits[p]) != 0) != (fractions[p] > 0.0)) finding("phase bits that do not match the fractions");
    total += fractions[p];
    double s = 0.0;
    for (size_t i = 0; i < words; ++i) {
      const double v = (*compositions[p])[i];
      if (!(v >= 0.0 && v <= 1.0 + 1e-14)) finding("a mole fraction outside [0, 1]");
      s += v;
    }
    if (std::fabs(s - (fractions[p] > 0.0 ? 1.0 : 0.0)) > 1e-9) finding("a phase composition that does not sum right");
  }
  if (std::fabs(total - 1.0) > 1e-9) finding("phase fractions that do not sum to 1");
  for (size_t i = 0; i < words; ++i) {
    double moles = 0.0;
    for (int p = 0; p < 3; ++p) moles += fractions[p] * (*compositions[p])[i];
    if (std::fabs(moles - z[i] / feed_sum) > 1e-8) finding("the material balance does not close");
  }
  for (double h : {result.h_vapour, result.h_liquid1, result.h_liquid2, result.h_mixture})
    if (!std::isfinite(h)) finding("an enthalpy that is not finite");
  if (result.liquid2_is_free_water != 0 && phase_set != TP_FLASH_FREE_WATER) finding("free water without asking");
  return 0;
}
