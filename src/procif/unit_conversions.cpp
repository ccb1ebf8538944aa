// The 21 unit-conversion exports.
#include "procif/unit_conversions.h"

#include <algorithm>
#include <cstring>

#include "hostlink/export_guard.h"
#include "hostlink/messages.h"
#include "thermoplatform/platform.h"

namespace lp::units {

// The name is copied into a local buffer so that it can be passed as a NUL-terminated value of %s.
// It ends at the first NUL, at name_length or at 255 characters, whichever comes first; a null
// name or a negative length prints as an empty one.
void report_conversion_error(const char* name, int64_t name_length, int32_t unit_set, int32_t direction) {
  if (TK_PRINT_LEVEL < 2) return;
  // The routine's name may be the host's text: it is the value of %s, never part of the format,
  // so that a name holding % conversions prints as it stands instead of reading values never passed.
  static constexpr char kText[] =
      "%s-F-invalid UOM conversion flag or direction flag.         IUOM flag= %d, IDRCT flag= %d \\n";
  char shown[256];  // at most 255 characters of the name, NUL-terminated
  // The clamp comes before any read of name: a length of 300 becomes 255, which leaves shown[255]
  // for the closing NUL, and -1 becomes 0.
  std::size_t used = name ? static_cast<std::size_t>(std::clamp<int64_t>(name_length, 0, sizeof shown - 1)) : 0;
  if (const void* nul = used ? std::memchr(name, '\0', used) : nullptr)
    used = static_cast<std::size_t>(static_cast<const char*>(nul) - name);
  while (used > 0 && name[used - 1] == ' ') --used;
  if (used > 0) std::memcpy(shown, name, used);
  shown[used] = '\0';
  const int32_t severity = kSeverityError;
  const int32_t zero = 0;
  // The flags go by reference, with zero filling the two slots the text has no conversion for; the
  // trailing length leaves out the NUL of kText.
  message_call(&severity, kText, shown, &unit_set, &direction, &zero, &zero, sizeof kText - 1);
}

namespace {

double checked_conversion(Quantity q, const char* name, const double* value, const int32_t* direction,
                          const int32_t* unit_set) {
  bool ok = true;
  // Validity rests on the combined key: direction 0 with unit set 3 gives 3 + 0 - 2 = 1 and
  // converts as metric to internal, while direction 3 with unit set 1 gives 5, clears ok and
  // returns 0.0.
  const double result = convert(q, *value, *direction, *unit_set, ok);
  if (!ok) report_conversion_error(name, static_cast<int64_t>(std::strlen(name)), *unit_set, *direction);
  return result;
}

// Tests the unit set by itself, so 3 is an error here; with no direction flag to show, the message
// prints 0 for it.
double unit_set_constant(const char* name, const int32_t* unit_set, double metric, double english) {
  if (*unit_set == kMetric) return metric;
  if (*unit_set == kEnglish) return english;
  report_conversion_error(name, static_cast<int64_t>(std::strlen(name)), *unit_set, 0);
  return 0.0;
}

}  // namespace
}  // namespace lp::units

#define LP_DEFINE_CONVERSION(name)                                                                        \
  extern "C" double name(const double* value, const int32_t* direction, const int32_t* unit_set) {        \
    return lp::guarded(#name, nullptr, [&] {                                                              \
      return lp::units::checked_conversion(lp::units::Quantity::name, #name, value, direction, unit_set); \
    });                                                                                                   \
  }
LP_UNIT_CONVERSIONS(LP_DEFINE_CONVERSION)
#undef LP_DEFINE_CONVERSION

extern "C" double GPGASR(const int32_t* unit_set) {
  return lp::guarded("GPGASR", nullptr, [&] {
    return lp::units::unit_set_constant("GPGASR", unit_set, lp::units::kGasConstantMetric,
                                        lp::units::kGasConstantEnglish);
  });
}

extern "C" double GPTOFF(const int32_t* unit_set) {
  return lp::guarded("GPTOFF", nullptr, [&] {
    return lp::units::unit_set_constant("GPTOFF", unit_set, lp::units::kCelsiusOffset_K,
                                        lp::units::kFahrenheitOffset_R);
  });
}

// The flags come here as unit set, then direction, the reverse of the conversion exports.
extern "C" void GPCERR(const char* name, const int32_t* unit_set, const int32_t* direction, int64_t name_length) {
  lp::guarded("GPCERR", nullptr, [&] { lp::units::report_conversion_error(name, name_length, *unit_set, *direction); });
}
