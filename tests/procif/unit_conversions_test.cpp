/*
 * Pins down the numbers that the unit conversion routines return and the messages they print. A
 * routine forms one key from the unit set and the direction, and divides or multiplies the value
 * by that key's factor; GPTEMP also shifts it. The factor table drives the tests of valid keys
 * and, with GPTEMP added, of invalid ones. The fixture empties the shared message capture before
 * each test and puts the global print level back afterwards, since the tests change both.
 */
#include "procif/unit_conversions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "localprops/host_abi.h"
#include "procif/message_capture.h"
#include "thermoplatform/platform.h"

namespace {

using Conversion = double (*)(const double*, const int32_t*, const int32_t*);

// The factors (host units in one internal unit) as the unit tables give them.
struct FactorCase {
  const char* name;
  Conversion convert;
  // Direction 1 divides by the factor and direction 2 multiplies by it: with GPPRES and unit set
  // 1, a value of 1 becomes 1 / 1e-5, about 1e5, and 1e5 becomes 1 again.
  double metric;
  double english;
};
// Compared with exact equality, so a factor shortened by a few digits makes its tests fail.
const FactorCase kFactorCases[] = {
    {"GPAREA", GPAREA, 1.0, 10.763910376217948},
    {"GPCP", GPCP, 0.001, 0.00023884589662749594},
    {"GPHFLO", GPHFLO, 3.6000000000000003e-6, 3.4121414798969424e-6},
    {"GPHTC", GPHTC, 0.001, 0.00017610904970315558},
    {"GPLEN", GPLEN, 1.0, 3.2808398544653277},
    {"GPMASS", GPMASS, 1.0, 2.204622507095337},
    {"GPMFLO", GPMFLO, 3600.0, 7936.641025543213},
    {"GPMHOL", GPMHOL, 1.0, 2.204622507095337},
    {"GPMRHO", GPMRHO, 1.0, 0.06242796150834551},
    {"GPPRES", GPPRES, 1e-5, 0.00014503773130435563},
    {"GPQHOL", GPQHOL, 1e-9, 9.478170777491507e-10},
    {"GPRHO", GPRHO, 1.0, 0.06242796150834551},
    {"GPSPH", GPSPH, 1e-9, 4.299226185125366e-10},
    {"GPSPS", GPSPS, 0.001, 0.0002388458964534012},
    {"GPCON", GPCON, 1.0, 0.5778008844644543},
    {"GPVISC", GPVISC, 1000.0, 1000.0},
    {"GPVOL", GPVOL, 1.0, 35.314667313402786},
};

double call(Conversion f, double value, int32_t direction, int32_t unit_set) {
  return f(&value, &direction, &unit_set);
}

class UnitConversions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first use of the capture also installs it as the module's sink, so this has to come
    // before a routine prints.
    lp::testing::captured_messages().clear();
    saved_level_ = TK_PRINT_LEVEL;
  }
  void TearDown() override { TK_PRINT_LEVEL = saved_level_; }
  static const std::vector<lp::testing::CapturedMessage>& messages() {
    return lp::testing::captured_messages().messages;
  }
  // Takes the unit set before the direction, the reverse of call(). The trailing blank belongs to
  // the message.
  static std::string error_line(const std::string& name, int iuom, int idrct) {
    return name + "-F-invalid UOM conversion flag or direction flag.         IUOM flag= " + std::to_string(iuom) +
           ", IDRCT flag= " + std::to_string(idrct) + " ";
  }

 private:
  int64_t saved_level_ = 0;
};

TEST_F(UnitConversions, EveryFactorRoutineBothUnitSetsBothDirections) {
  const double value = 123.456;
  for (const FactorCase& c : kFactorCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(call(c.convert, value, 1, 1), value / c.metric);
    EXPECT_EQ(call(c.convert, value, 1, 2), value / c.english);
    EXPECT_EQ(call(c.convert, value, 2, 1), value * c.metric);
    EXPECT_EQ(call(c.convert, value, 2, 2), value * c.english);
    // Only the key IUOM + 2·IDRCT - 2 matters.
    EXPECT_EQ(call(c.convert, value, 0, 3), value / c.metric);
    // Key 4 + 2·0 - 2 = 2, the same as unit set 2 with direction 1; the flags are not checked one
    // by one.
    EXPECT_EQ(call(c.convert, value, 0, 4), value / c.english);
  }
  EXPECT_TRUE(messages().empty());
}

TEST_F(UnitConversions, Temperature) {
  // Fahrenheit needs a scale and an offset: 77 gives (77 - 32) / 1.8 = 25, then the Celsius offset
  // is added. At -40 the two scales meet.
  const struct {
    double value;
    int32_t direction, unit_set;
    double expected;
  } cases[] = {
      {25.0, 1, 1, 298.1499938964844}, {77.0, 1, 2, 25.0 + 273.1499938964844},   {298.1499938964844, 2, 1, 25.0},
      {298.1499938964844, 2, 2, 77.0}, {-40.0, 1, 2, -40.0 + 273.1499938964844},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " key " + std::to_string(c.unit_set + 2 * c.direction - 2));
    EXPECT_DOUBLE_EQ(call(GPTEMP, c.value, c.direction, c.unit_set), c.expected);
  }
  EXPECT_EQ(call(GPTEMP, 25.0, 1, 1), 298.1499938964844);
  EXPECT_EQ(call(GPTEMP, 298.1499938964844, 2, 2), 77.0);
}

// Two floors, not one: the evaluation procedures' 1e-5 Pa and the parameter procedures' 1 Pa,
// both in bar through the module's own pressure conversion.
TEST_F(UnitConversions, PressureFloorsOfTheEvaluationAndParameterProcedures) {
  EXPECT_EQ(call(GPPRES, 1e-5, 2, 1), lp::units::kPressureFloor_bar);
  // The product 1e-5 · 1e-5 is rounded, so it is compared with 1e-10 to within a few last places.
  EXPECT_DOUBLE_EQ(lp::units::kPressureFloor_bar, 1e-10);
  EXPECT_EQ(call(GPPRES, 1.0, 2, 1), lp::units::kPressureClamp_bar);
  EXPECT_EQ(lp::units::kPressureClamp_bar, 1e-5);
  const int32_t metric = 1;
  EXPECT_EQ(GPTOFF(&metric), lp::units::kCelsiusOffset_K);
  EXPECT_EQ(call(GPVISC, 2.0, 2, 1), call(GPVISC, 2.0, 2, 2));
}

TEST_F(UnitConversions, UnitSetConstants) {
  const int32_t metric = 1, english = 2;
  EXPECT_EQ(GPGASR(&metric), 8.314330101013184);
  EXPECT_EQ(GPGASR(&english), 1.9858399629592896);
  EXPECT_EQ(GPTOFF(&metric), 273.1499938964844);
  EXPECT_EQ(GPTOFF(&english), 459.6700134277344);
  // The constants are single-precision values widened to double. Written as the double 273.15, the
  // offset would fail the exact comparisons above.
  EXPECT_EQ(static_cast<double>(8.31433f), 8.314330101013184);
  EXPECT_EQ(static_cast<double>(1.98584f), 1.9858399629592896);
  EXPECT_EQ(static_cast<double>(273.15f), 273.1499938964844);
  EXPECT_EQ(static_cast<double>(459.67f), 459.6700134277344);
}

TEST_F(UnitConversions, InvalidKeysGiveZeroAndTheMessageAtPrintLevelTwo) {
  // The first five keys are 5, -2, -1, 5 and -3, all outside 1 to 4. The last two pairs make sums
  // that do not fit 32 bits: 1 - 2^32 - 2 for the last one.
  const struct {
    int32_t direction, unit_set;
  } bad[] = {{3, 1}, {0, 0}, {0, 1}, {2, 3}, {-1, 1}, {INT32_MAX, INT32_MAX}, {INT32_MIN, 1}};
  std::vector<Conversion> all;
  std::vector<std::string> names;
  for (const FactorCase& c : kFactorCases) {
    all.push_back(c.convert);
    names.push_back(c.name);
  }
  all.push_back(GPTEMP);
  names.push_back("GPTEMP");

  for (int64_t level : {1, 2}) {
    TK_PRINT_LEVEL = level;
    for (std::size_t r = 0; r < all.size(); ++r)
      for (const auto& b : bad) {
        SCOPED_TRACE(names[r] + " IDRCT " + std::to_string(b.direction) + " IUOM " + std::to_string(b.unit_set) +
                     " level " + std::to_string(level));
        lp::testing::captured_messages().clear();
        EXPECT_EQ(call(all[r], 5.0, b.direction, b.unit_set), 0.0);
        if (level < 2) {
          EXPECT_TRUE(messages().empty());
          continue;
        }
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].severity, -1);
        EXPECT_EQ(messages()[0].text(), error_line(names[r], b.unit_set, b.direction));
      }
  }
}

TEST_F(UnitConversions, ConstantsForAnInvalidUnitSetShowDirectionZero) {
  TK_PRINT_LEVEL = 2;
  // These routines take no direction, so the message shows 0 for it.
  const int32_t three = 3;
  EXPECT_EQ(GPTOFF(&three), 0.0);
  EXPECT_EQ(GPGASR(&three), 0.0);
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[0].text(), error_line("GPTOFF", 3, 0));
  EXPECT_EQ(messages()[1].text(), error_line("GPGASR", 3, 0));
}

TEST_F(UnitConversions, ErrorRoutinePrintsTheNameItIsGiven) {
  const int32_t iuom = 2, idrct = 5;
  TK_PRINT_LEVEL = 1;
  GPCERR("GPMYOWN   ", &iuom, &idrct, 10);
  EXPECT_TRUE(messages().empty());
  TK_PRINT_LEVEL = 2;
  GPCERR("GPMYOWN   ", &iuom, &idrct, 10);
  // The length alone bounds the name: 3 keeps GPC of GPCUT, while the 10 above covers seven
  // letters and three blanks, which are dropped.
  GPCERR("GPCUT", &iuom, &idrct, 3);
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_EQ(messages()[0].text(), error_line("GPMYOWN", 2, 5));
  EXPECT_EQ(messages()[1].text(), error_line("GPC", 2, 5));
  EXPECT_EQ(messages()[0].severity, -1);
}

// The name is the host's text: conversions in it are printed as they stand and read no value.
TEST_F(UnitConversions, ErrorRoutineShowsConversionsInTheNameAsText) {
  const int32_t iuom = 2, idrct = 5;
  TK_PRINT_LEVEL = 2;
  // Were the name part of a format string, %s or %p would read arguments that were not passed, and
  // %% would shrink to one sign.
  for (const std::string name : {"GP%g%s", "GP%p%d%d%d%d%d%s", "GP%&\\n%%"}) {
    SCOPED_TRACE(name);
    lp::testing::captured_messages().clear();
    GPCERR(name.data(), &iuom, &idrct, static_cast<int64_t>(name.size()));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text(), error_line(name, 2, 5));
  }
}

}  // namespace
