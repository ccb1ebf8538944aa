/*
 * Checks how the host binds to a module library and what it offers the module in return. The
 * loader tests go from a path that cannot be opened, through a library that opens but exports none
 * of the expected names, to the built module. The service tests call the options handler and the
 * message sink directly, as a module would, so they load no library.
 */
#include "modulelink/module_loader.h"

#include <gtest/gtest.h>

#include "case/case_file.h"
#include "app/options_handler.h"
#include "modulelink/host_services.h"
#include "host/simple_properties.h"

namespace lpsim {
namespace {

TEST(ModuleLoader, UnloadablePathSaysWhatToDo) {
  try {
    Module m("/nonexistent/liblocalprops.so");
    FAIL();
  } catch (const ModuleError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("/nonexistent/liblocalprops.so"), std::string::npos) << what;
    EXPECT_NE(what.find("--module"), std::string::npos) << what;
  }
}

// The library opens, so construction succeeds and the absence shows up later: has() answers false,
// while entry() and handshake() throw. missing() counts two names beyond the Entry values.
TEST(ModuleLoader, MissingEntryPointIsNamedWithWhatNeedsIt) {
  // A library without the module's exports: the C library itself.
  Module m("libc.so.6");
  EXPECT_FALSE(m.has(Entry::GPL2PF));
  EXPECT_EQ(m.missing().size(), static_cast<std::size_t>(Entry::count) + 2);
  try {
    m.entry(Entry::GPL2PF, "local mode");
    FAIL();
  } catch (const ModuleError& e) {
    EXPECT_NE(std::string(e.what()).find("does not export LM55IF_GPL2PF, which local mode needs"), std::string::npos)
        << e.what();
  }
  DLLInitializationData record{};
  EXPECT_THROW(m.handshake(record), ModuleError);
}

// The final loop's rfind with position 0 is a prefix test, and it passes trivially when nothing is
// missing.
TEST(ModuleLoader, TheBuiltModuleHasEveryEntryPointTheHostCalls) {
  Module m(LPSIM_DEFAULT_MODULE);
  for (const Entry e : {Entry::GPP0KX, Entry::GPPLEX, Entry::GPPVEX, Entry::GPPLDX, Entry::GPPVMX, Entry::GPP0WX,
                        Entry::SPYKXL, Entry::SPYKXD, Entry::GPL2PF}) {
    EXPECT_TRUE(m.has(e)) << entry_name(e);
    EXPECT_NO_THROW(m.entry(e, "the test"));
  }
  // Whatever it does not export is listed by name.
  for (const auto& name : m.missing()) EXPECT_EQ(name.rfind("LM55IF_", 0), 0u) << name;
}

TEST(HostServices, OptionsHandlerAnswersTheCodesFromTheCase) {
  const Case c = test::simple_case({{"solver",
                                     {{"procedure_tearing", "start"},
                                      {"integrator", "bdf2"},
                                      {"solution_mode", 4},
                                      {"refresh_tolerance", {{"relative", 1e-3}, {"absolute", 1e-7}}},
                                      {"initial_refresh_tolerance", {{"relative", 1e-2}, {"absolute", 1e-4}}}}}});
  CaseOptionsHandler h(c.solver);
  h.set_time(12.5);
  // One answered code with the value expected in each output; the output a code does not use is
  // expected to be 0.
  struct Expect {
    int32_t code;
    int32_t integer;
    double real;
  };
  // The four tolerances all differ, so an answer taken from the wrong setting shows: 33 and 34
  // give the initial pair, 42 and 36 the regular one.
  for (const Expect& e : {Expect{18, 0, 0.0}, Expect{30, 2, 0.0}, Expect{31, 0, 12.5}, Expect{33, 0, 1e-2},
                          Expect{34, 0, 1e-4}, Expect{35, 4, 0.0}, Expect{36, 0, 1e-7}, Expect{37, 2, 0.0},
                          Expect{38, 1, 0.0}, Expect{42, 0, 1e-3}}) {
    SCOPED_TRACE(e.code);
    // Starting from -99 proves that an answered request writes both numbers, the unused one
    // included.
    int32_t i = -99;
    double r = -99.0;
    const char* text = nullptr;
    EXPECT_EQ(h.Request(e.code, &i, &r, &text), 0);
    EXPECT_EQ(i, e.integer);
    EXPECT_DOUBLE_EQ(r, e.real);
  }
  int32_t i = 7;
  double r = 7.0;
  EXPECT_EQ(h.Request(32, &i, &r, nullptr), -1);
  EXPECT_EQ(i, 7);  // not answered: left alone
}

// A negative end code counts the message as an error; 0 counts it as a message and leaves the
// stored error text alone.
TEST(HostServices, MessageSinkKeepsTheLastErrorWhole) {
  TerminalMessageSink sink;
  sink.set_quiet(true);
  sink.PrintLine("first line");
  sink.PrintLine("second line");
  sink.EndMessage(-1);
  sink.PrintLine("just information");
  sink.EndMessage(0);
  EXPECT_EQ(sink.errors(), 1);
  EXPECT_EQ(sink.messages(), 2);
  EXPECT_EQ(sink.last_error(), "first line second line");
}

}  // namespace
}  // namespace lpsim
