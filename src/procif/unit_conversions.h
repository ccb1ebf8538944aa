// Conversions between the host's two unit sets and the internal (SI) units: one table of factors
// and one function. The exported routines (GPAREA ... GPVOL, GPGASR, GPTOFF, GPCERR) wrap these;
// module code uses the constexpr forms directly.
#pragma once

#include <cstdint>

#include "localprops/host_abi.h"

namespace lp::units {

// One quantity per two-flag routine, in the order of LP_UNIT_CONVERSIONS.
enum class Quantity : int {
#define LP_QUANTITY(name) name,
  LP_UNIT_CONVERSIONS(LP_QUANTITY)
#undef LP_QUANTITY
};

inline constexpr int32_t kToInternal = 1;  // direction: host value to internal units
inline constexpr int32_t kToHost = 2;      // direction: internal value to host units
inline constexpr int32_t kMetric = 1;      // unit set: degrees C, bar
inline constexpr int32_t kEnglish = 2;     // unit set: degrees F, psi

// Kelvin at 0 degrees C, as the module's own conversions (GPTOFF, GPTEMP) hold it: 273.15 in
// single precision. The platform's TK_TempToKelvin adds 273.15 exactly; the module converts every
// temperature itself with this offset before it calls the platform.
inline constexpr double kCelsiusOffset_K = 273.1499938964844;      // 273.15f
inline constexpr double kFahrenheitOffset_R = 459.6700134277344;   // 459.67f
inline constexpr double kGasConstantMetric = 8.314330101013184;    // 8.31433f
inline constexpr double kGasConstantEnglish = 1.9858399629592896;  // 1.98584f

// Host units in one internal unit, per unit set. Temperature also shifts: internal =
// (host - host_zero) / factor + absolute_offset, with host_zero 32 in the English set.
struct Factors {
  Quantity quantity;
  double metric;
  double english;
  bool shifts;  // temperature only
};

inline constexpr Factors kFactors[] = {
    {Quantity::GPAREA, 1.0, 10.763910376217948, false},
    {Quantity::GPCP, 0.001, 0.00023884589662749594, false},
    {Quantity::GPHFLO, 3.6000000000000003e-6, 3.4121414798969424e-6, false},
    {Quantity::GPHTC, 0.001, 0.00017610904970315558, false},
    {Quantity::GPLEN, 1.0, 3.2808398544653277, false},
    {Quantity::GPMASS, 1.0, 2.204622507095337, false},
    {Quantity::GPMFLO, 3600.0, 7936.641025543213, false},
    {Quantity::GPMHOL, 1.0, 2.204622507095337, false},
    {Quantity::GPMRHO, 1.0, 0.06242796150834551, false},
    {Quantity::GPPRES, 1e-5, 0.00014503773130435563, false},
    {Quantity::GPQHOL, 1e-9, 9.478170777491507e-10, false},
    {Quantity::GPRHO, 1.0, 0.06242796150834551, false},
    {Quantity::GPSPH, 1e-9, 4.299226185125366e-10, false},
    {Quantity::GPSPS, 0.001, 0.0002388458964534012, false},
    {Quantity::GPCON, 1.0, 0.5778008844644543, false},
    {Quantity::GPVISC, 1000.0, 1000.0, false},
    {Quantity::GPVOL, 1.0, 35.314667313402786, false},
    {Quantity::GPTEMP, 1.0, 1.8, true},
};

constexpr bool table_in_order() {
  int i = 0;
  for (const Factors& f : kFactors)
    if (static_cast<int>(f.quantity) != i++) return false;
  return true;
}
static_assert(table_in_order(), "kFactors must follow LP_UNIT_CONVERSIONS");

// The key of a flag pair: 1 to 4 are valid (only the key matters, not the flags alone).
constexpr int64_t key(int32_t direction, int32_t unit_set) { return int64_t{unit_set} + 2 * int64_t{direction} - 2; }

// Converts value; ok is cleared (and 0 returned) for an invalid key.
constexpr double convert(Quantity q, double value, int32_t direction, int32_t unit_set, bool& ok) {
  const Factors& f = kFactors[static_cast<int>(q)];
  const int64_t k = key(direction, unit_set);
  ok = k >= 1 && k <= 4;
  if (!ok) return 0.0;
  const double factor = (k == 1 || k == 3) ? f.metric : f.english;
  const double host_zero = (f.shifts && (k == 2 || k == 4)) ? 32.0 : 0.0;
  if (k <= 2) return f.shifts ? (value - host_zero) / factor + kCelsiusOffset_K : value / factor;
  return f.shifts ? (value - kCelsiusOffset_K) * factor + host_zero : value * factor;
}

constexpr double convert(Quantity q, double value, int32_t direction, int32_t unit_set) {
  bool ok = true;
  return convert(q, value, direction, unit_set, ok);
}

inline constexpr double kPascalPerBar = 1e5;
inline constexpr double kLnPascalPerBar = 11.512925464970229;  // ln(1e5)

// Two pressure floors of different standing, one definition each:
// - kPressureFloor_bar, GPPRES(1e-5, 2, 1) = 1e-10 bar (1e-5 Pa): the evaluation procedures and
//   the stage relations raise the host pressure to it before dividing by it or taking its log;
// - kPressureClamp_bar, GPPRES(1, 2, 1) = 1e-5 bar (1 Pa): the parameter procedures raise the host
//   pressure to it before they convert it and fit there; kPressureClamp_Pa is the same clamp for
//   the procedures that apply it after the platform's conversion.
inline constexpr double kPressureFloor_bar = convert(Quantity::GPPRES, 1e-5, kToHost, kMetric);
inline constexpr double kPressureClamp_bar = convert(Quantity::GPPRES, 1.0, kToHost, kMetric);
inline constexpr double kPressureClamp_Pa = 1.0;
static_assert(kPressureClamp_bar == 1e-5, "the parameter procedures' clamp is 1e-5 bar");

// Prints the conversion error message at kernel print level 2 or more: the routine's name
// (name_length characters, trailing blanks dropped), the error text, the unit-set and direction
// flags.
void report_conversion_error(const char* name, int64_t name_length, int32_t unit_set, int32_t direction);

}  // namespace lp::units
