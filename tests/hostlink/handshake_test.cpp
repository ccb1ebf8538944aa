// The handshake exports and the proxy options handler.
#include <stdexcept>
#include <string>
#include <vector>

#include "hostlink/formatter.h"

#include "hostlink/host_doubles.h"
#include "hostlink/options.h"

namespace lp::testing {
namespace {

using Handshake = HostlinkTest;

// The getter returns a usable record even when no handshake has taken place, so a caller may read
// its members without a null check. The fixture's reset is what makes version 0 the expected state
// here.
TEST_F(Handshake, StoredCopyIsZeroBeforeAnyHandshake) {
  const DLLInitializationData* stored = GetDLLInitializationData();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->version, 0);
  EXPECT_EQ(stored->printSink, nullptr);
  EXPECT_EQ(stored->optionsHandler, nullptr);
  EXPECT_EQ(stored->serviceProvider, nullptr);
}

// Accepted versions are 1 to 3, so 0, 4 and -1 probe both edges. A rejected record must change
// nothing: it carries another sink and null handlers, so a partial copy would show in the sink or
// the options handler.
TEST_F(Handshake, RejectsNullRecordAndBadVersionsKeepingThePreviousState) {
  RecordingSink sink;
  TableOptionsHandler host;
  // Version 2 differs from the fixture's default of 3 and from each rejected version, so the later
  // check can tell that this handshake survived.
  attach(&sink, &host, nullptr, 2);
  RecordingSink other;
  for (const int32_t version : {0, 4, -1}) {
    SCOPED_TRACE(version);
    const DLLInitializationData bad{version, &other, nullptr, nullptr};
    EXPECT_EQ(WXInitialize(&bad), 0);
  }
  EXPECT_EQ(WXInitialize(nullptr), 0);
  EXPECT_EQ(GetDLLInitializationData()->version, 2);
  EXPECT_EQ(host_link().sink, &sink);
  EXPECT_EQ(host_link().options, &host);
}

TEST_F(Handshake, VersionOneRecordEndsAfterTheOptionsHandler) {
  // Only the first three members of a version-1 record may be read.
  struct VersionOneRecord {
    int32_t version;
    MessageSink* printSink;
    ZRVOptionsHandler* optionsHandler;
  };
  // The record is allocated at its short size, so reading a service provider would run past the
  // end of the allocation, where a memory checker can notice it.
  auto* record = new VersionOneRecord{1, nullptr, nullptr};
  EXPECT_EQ(WXInitialize(reinterpret_cast<const DLLInitializationData*>(record)), 1);
  // Freed before the checks: the module has to keep its own copy of the record, not the caller's
  // pointer.
  delete record;
  EXPECT_EQ(GetDLLInitializationData()->version, 1);
  EXPECT_EQ(current_service_provider(), nullptr);
}

// Registration returns 1 when no host has made a handshake and 0 when one has. Without a host it
// sets up a version-1 record whose options handler is the proxy.
TEST_F(Handshake, RegistrationWithoutHandshakeMakesTheFallbackTheOnlyAnswerer) {
  TableOptionsHandler fallback;
  fallback.answers[LP_OPTION_PROCEDURE_TEARING] = {0, 2, 0, nullptr};
  EXPECT_EQ(RegisterDummyOptionsHandler(&fallback), 1);
  const DLLInitializationData* stored = GetDLLInitializationData();
  EXPECT_EQ(stored->version, 1);
  EXPECT_EQ(stored->optionsHandler, &host_link().proxy);
  EXPECT_EQ(option_integer(LP_OPTION_PROCEDURE_TEARING), 2);
}

// The proxy asks the host first and turns to the fallback on -1. The host answers tearing with 1,
// so the fallback's 99 stays unused; the host has no entry for the time, so 7.5 comes from the
// fallback.
TEST_F(Handshake, FallbackAnswersWhatTheHostDoesNot) {
  TableOptionsHandler host;
  host.answers[LP_OPTION_PROCEDURE_TEARING] = {0, 1, 0, nullptr};
  TableOptionsHandler fallback;
  fallback.answers[LP_OPTION_PROCEDURE_TEARING] = {0, 99, 0, nullptr};
  fallback.answers[LP_OPTION_TIME] = {0, 0, 7.5, nullptr};
  attach(nullptr, &host);
  EXPECT_EQ(RegisterDummyOptionsHandler(&fallback), 0);
  EXPECT_EQ(GetDLLInitializationData()->version, 3);
  EXPECT_EQ(option_integer(LP_OPTION_PROCEDURE_TEARING), 1);
  EXPECT_EQ(option_real(LP_OPTION_TIME), 7.5);
  // The fallback's log shows that it wasn't consulted for the option the host had answered.
  EXPECT_EQ(fallback.asked, std::vector<int32_t>{LP_OPTION_TIME});
  // Neither answers: the proxy says so.
  int64_t code = 77, integer = 0, status = 0;
  double real = 0;
  char text[10];
  option_request(&code, &integer, &real, text, &status);
  EXPECT_EQ(status, -1);
}

TEST_F(Handshake, SecondRegistrationReplacesOnlyTheFallback) {
  TableOptionsHandler host;
  host.answers[LP_OPTION_PROCEDURE_TEARING] = {0, 1, 0, nullptr};
  TableOptionsHandler first_fallback, second_fallback;
  first_fallback.answers[LP_OPTION_TIME] = {0, 0, 1.0, nullptr};
  second_fallback.answers[LP_OPTION_TIME] = {0, 0, 2.0, nullptr};
  attach(nullptr, &host);
  EXPECT_EQ(RegisterDummyOptionsHandler(&first_fallback), 0);
  EXPECT_EQ(RegisterDummyOptionsHandler(&second_fallback), 0);
  // By the second registration the stored handler is already the proxy. Taking that as the first
  // handler would make the proxy call itself without end.
  EXPECT_EQ(host_link().proxy.first, &host);  // never the proxy itself
  EXPECT_EQ(option_integer(LP_OPTION_PROCEDURE_TEARING), 1);
  EXPECT_EQ(option_real(LP_OPTION_TIME), 2.0);
  EXPECT_TRUE(first_fallback.asked.empty());
}

// The first registration leaves a version-1 record behind, yet the second still returns 1: the
// module must not mistake its own proxy for a host.
TEST_F(Handshake, SecondRegistrationWithoutHostStillHasNoFirstHandler) {
  TableOptionsHandler a, b;
  b.answers[LP_OPTION_TIME] = {0, 0, 3.0, nullptr};
  EXPECT_EQ(RegisterDummyOptionsHandler(&a), 1);
  EXPECT_EQ(RegisterDummyOptionsHandler(&b), 1);
  EXPECT_EQ(option_real(LP_OPTION_TIME), 3.0);
  // Registering the proxy as its own fallback cannot make it recurse.
  EXPECT_EQ(RegisterDummyOptionsHandler(&host_link().proxy), 1);
  int32_t integer = 0;
  double real = 0;
  const char* text = nullptr;
  // The answer is -1 although b could give 3.0, so the last registration also dropped b as the
  // fallback.
  EXPECT_EQ(host_link().proxy.Request(LP_OPTION_TIME, &integer, &real, &text), -1);
}

TEST_F(Handshake, NewHandshakeRemovesTheProxy) {
  TableOptionsHandler old_host, fallback, new_host;
  new_host.answers[LP_OPTION_TIME] = {0, 0, 4.0, nullptr};
  fallback.answers[LP_OPTION_TIME] = {0, 0, 9.0, nullptr};
  attach(nullptr, &old_host);
  RegisterDummyOptionsHandler(&fallback);
  attach(nullptr, &new_host);
  EXPECT_EQ(GetDLLInitializationData()->optionsHandler, &new_host);
  EXPECT_EQ(option_real(LP_OPTION_TIME), 4.0);
  EXPECT_TRUE(old_host.asked.empty());
  EXPECT_TRUE(fallback.asked.empty());
}

TEST_F(Handshake, RegistrationWithNullHandlerAfterHostKeepsTheHost) {
  TableOptionsHandler host;
  host.answers[LP_OPTION_PROCEDURE_TEARING] = {0, 2, 0, nullptr};
  attach(nullptr, &host);
  EXPECT_EQ(RegisterDummyOptionsHandler(nullptr), 0);
  EXPECT_EQ(option_integer(LP_OPTION_PROCEDURE_TEARING), 2);
}

// A sink that throws must not let the exception out through the exported function, even when
// reporting the first failure throws again.
TEST_F(Handshake, ThrowingSinkDoesNotEscapeAnExport) {
  struct ThrowingSink : MessageSink {
    int lines = 0;
    void PrintLine(const char*) override {
      ++lines;
      throw std::runtime_error("host sink failed");
    }
    void EndMessage(int32_t) override {}
  } sink;
  attach(&sink, nullptr);
  GPLSETAH(nullptr);  // its message throws; so does the report of that failure
  EXPECT_EQ(sink.lines, 2);
  // Both throws cut a message short, so the formatter has to be put back to its resting state, or
  // the next message would start with leftovers.
  EXPECT_FALSE(formatter().procedure_side);
  EXPECT_EQ(formatter().length, 0);
}

}  // namespace
}  // namespace lp::testing
