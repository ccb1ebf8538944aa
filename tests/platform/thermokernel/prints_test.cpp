// Diagnostic prints: label and name on every line, vector entries under their components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/context/platform_fixture.h"
#include "thermoplatform/platform.h"

namespace {

using PrintsTest = tp_test::PlatformTest;

// The lengths 14 and 8 count the trailing blanks of label and name, and the expected line shows
// both trimmed before the colon and the equals sign. 0.125 is exact in binary, so its printed text
// has no rounding tail.
TEST_F(PrintsTest, ScalarLineCarriesLabelNameAndValue) {
  const double v = 0.125;
  TK_PrintScalar("pFlash2_par   ", "AVL(1)  ", &v, 14, 8);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "pFlash2_par: AVL(1) = 0.125");
}

TEST_F(PrintsTest, VectorsInHostOrderPrintEachValueBesideItsComponent) {
  const std::vector<const char*> ids = {"TOLUENE", "METHANE", "WATER"};
  const tp_test::Offsets o = setup(open(ids));
  const int64_t n = 3;
  const double host_values[3] = {16.0, 5.0, 1.0};  // by host position: TOLUENE, METHANE, WATER
  // Names are matched to values through the list and the map, while the values stay in host order.
  // The 3 and 13 at the end are the character counts of "lbl" and "Molar weights" and must change
  // with those strings.
  TK_PrintVector("lbl", HS_Int(o.list), HS_Int(o.map), "Molar weights", host_values, &n, 3, 13);
  ASSERT_EQ(lines.size(), 3u);
  // Component names are padded to eight characters, so the equals signs line up: TOLUENE gets one
  // blank and WATER three before the usual separator.
  EXPECT_EQ(lines[0], "lbl: Molar weights TOLUENE  = 16");
  EXPECT_EQ(lines[1], "lbl: Molar weights METHANE  = 5");
  EXPECT_EQ(lines[2], "lbl: Molar weights WATER    = 1");
}

TEST_F(PrintsTest, InputsPrintStateAndComposition) {
  const tp_test::Offsets o = setup(open({"HEXANE", "WATER"}));
  const int64_t code = 8, n = 2;
  const double T = 80.0, P = 1.5, y[2] = {0.75, 0.25};
  TK_PrintInputs("pFlash2_par/Vap", &code, &T, &P, HS_Int(o.list), HS_Int(o.map), y, &n, 15);
  const std::string all = printed();
  // Each expected line is looked up in the joined text, so the order of the lines and extra lines
  // do not matter. The closing newline pins the end of the value: "= 80" followed by more digits
  // would not match.
  for (const char* expected : {"pFlash2_par/Vap: phase code = 8\n", "pFlash2_par/Vap: temperature = 80\n",
                               "pFlash2_par/Vap: pressure = 1.5\n", "pFlash2_par/Vap: composition HEXANE   = 0.75\n",
                               "pFlash2_par/Vap: composition WATER    = 0.25\n"})
    EXPECT_NE(all.find(expected), std::string::npos) << expected << " in\n" << all;
}

TEST_F(PrintsTest, AOneEntryFreeWaterPrintNamesTheListEntry) {
  // A free-water call prints count 1 with water's kernel number in the first list entry, while
  // the map still sends kernel component 1 to another host position.
  const tp_test::Offsets o = setup(open({"WATER", "HEXANE"}));  // rotated: kernel 1 = HEXANE
  const int64_t n = 1, code = 1;
  const double T = 20.0, P = 1.0, x = 1.0;
  // The list belongs to the context, so its first entry is kept here and put back before the
  // check.
  const int64_t saved = *HS_Int(o.list);
  *HS_Int(o.list) = *HS_Int(o.settings + 38);
  // With count 1 the name has to come from the changed list entry. Following the map would lead
  // from kernel component 1 to host position 2, which lies outside the one-entry composition.
  TK_PrintInputs("pWat_par/GPLWPR", &code, &T, &P, HS_Int(o.list), HS_Int(o.map), &x, &n, 15);
  *HS_Int(o.list) = saved;
  EXPECT_NE(printed().find("pWat_par/GPLWPR: composition WATER    = 1\n"), std::string::npos) << printed();
}

TEST_F(PrintsTest, ComponentInfoPadsTheIdAndMarksUnknownNumbers) {
  setup(open({"N-BUTANE", "WATER"}));
  char name[10];
  const int64_t second = 2, none = 3, zero = 0;
  // Numbers count from 1 in kernel order. The result is blank-padded to the given length, and the
  // checks build their strings with an explicit length instead of relying on a terminator.
  TK_GetComponentInfo(&second, name, 10);
  EXPECT_EQ(std::string(name, 10), "N-BUTANE  ");
  // The context holds two components, so 3 lies just past the end and 0 just before the start. The
  // buffer still holds the earlier name, so the check also shows that all eight characters are
  // overwritten.
  TK_GetComponentInfo(&none, name, 8);
  EXPECT_EQ(std::string(name, 8), "?       ");
  TK_GetComponentInfo(&zero, name, 8);
  EXPECT_EQ(std::string(name, 8), "?       ");
}

TEST_F(PrintsTest, LinesGoToStandardOutputWithoutASink) {
  // Removing the sink must come before the print; the fixture's captured lines then stay empty,
  // and the text appears on standard output with its newline.
  tp_set_print_sink(nullptr, nullptr);
  const double v = 2.5;
  testing::internal::CaptureStdout();
  TK_PrintScalar("L", "N", &v, 1, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "L: N = 2.5\n");
  EXPECT_TRUE(lines.empty());
}

}  // namespace
