/* A host written in C: it builds its message sink and options handler as structs of function
 * pointers, loads liblocalprops.so with dlopen and checks the handshake, the proxy options
 * handler and messages end to end. Usage: c_host <path to liblocalprops.so> */
#include <dlfcn.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "localprops/host_abi.h"

/* The record's layout on a 64-bit host: a 32-bit version padded to 8 bytes, then pointers. */
_Static_assert(offsetof(DLLInitializationData, version) == 0, "version first");
_Static_assert(offsetof(DLLInitializationData, printSink) == 8, "printSink after 4 bytes of alignment");
_Static_assert(offsetof(DLLInitializationData, optionsHandler) == 16, "optionsHandler third");
_Static_assert(offsetof(DLLInitializationData, serviceProvider) == 24, "serviceProvider last");
_Static_assert(sizeof(LpGuid) == 16, "interface identifiers are 16 bytes");

/* The named words are the integers hosts already send and read: a change would break them all. */
_Static_assert(LP_STATUS_OK == 1 && LP_STATUS_WARNING == 2 && LP_STATUS_FAILED == 4, "status words");
_Static_assert(LP_ICALL_NORMAL == 0 && LP_ICALL_PRECALL == 1 && LP_ICALL_RELEASE == 2 && LP_ICALL_LOCATE == 99,
               "call phases");
_Static_assert(LP_MODE_VALUES == 0 && LP_MODE_DERIVATIVES == 3 && LP_MODE_VALUES_AND_DERIVATIVES == 4, "call modes");
_Static_assert(LP_OPTION_INTEGRATOR_VARIANT == 18 && LP_OPTION_PROCEDURE_TEARING == 30 && LP_OPTION_TIME == 31 &&
                   LP_OPTION_RELATIVE_TOLERANCE_INITIAL == 33 && LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL == 34 &&
                   LP_OPTION_SOLUTION_MODE == 35 && LP_OPTION_ABSOLUTE_TOLERANCE == 36 &&
                   LP_OPTION_INTEGRATION_METHOD == 37 && LP_OPTION_TEAR_UPDATE == 38 &&
                   LP_OPTION_RELATIVE_TOLERANCE == 42,
               "option codes");
_Static_assert(LP_INTEGRATOR_VARIANT_GEAR_11_1 == 4 && LP_TEARING_NONE == 0 && LP_TEARING_UPDATE == 1 &&
                   LP_TEARING_START == 2 && LP_TEARING_COMPLETE == 3 && LP_SOLUTION_MODE_NO_RELAXATION == 4 &&
                   LP_INTEGRATION_GEAR_FAMILY == 5 && LP_INTEGRATION_IMPLICIT_EULER == 1 && LP_TEAR_UPDATE_DIRECT == 1,
               "option answers");
_Static_assert(LP_OPTION_ANSWERED == 0 && LP_OPTION_NOT_ANSWERED == -1 && LP_SEVERITY_ERROR == -1 &&
                   LP_SEVERITY_INFO == 0 && LP_SEVERITY_OPTION_REFUSED == (int32_t)0xA000FFFFu,
               "handler results and severities");

static int failures = 0;

#define CHECK(condition)                                             \
  do {                                                               \
    if (!(condition)) {                                              \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      ++failures;                                                    \
    }                                                                \
  } while (0)

/* ---- Message sink: remembers the lines and the severities of ended messages ---------------- */

#define MAX_LINES 32

typedef struct CSink {
  MessageSink base; /* first: the module sees a MessageSink */
  char lines[MAX_LINES][260];
  int line_count;
  int32_t ends[MAX_LINES];
  int end_count;
} CSink;

static void sink_print_line(MessageSink* self, const char* text) {
  CSink* sink = (CSink*)self;
  if (sink->line_count < MAX_LINES) {
    strncpy(sink->lines[sink->line_count], text, sizeof sink->lines[0] - 1);
    sink->lines[sink->line_count][sizeof sink->lines[0] - 1] = '\0';
  }
  ++sink->line_count;
}

static void sink_end_message(MessageSink* self, int32_t severity) {
  CSink* sink = (CSink*)self;
  if (sink->end_count < MAX_LINES) sink->ends[sink->end_count] = severity;
  ++sink->end_count;
}

static const MessageSinkVtbl sink_slots = {sink_print_line, sink_end_message};

static void sink_clear(CSink* sink) {
  memset(sink, 0, sizeof *sink);
  sink->base.vtbl = &sink_slots;
}

/* ---- Options handler: answers one code with an integer and a real, no other ---------------- */

typedef struct CHandler {
  ZRVOptionsHandler base;
  int32_t code;
  int32_t integer;
  double real;
  int asked;
} CHandler;

static int32_t handler_request(ZRVOptionsHandler* self, int32_t code, int32_t* integer_value, double* real_value,
                               const char** text) {
  CHandler* handler = (CHandler*)self;
  (void)text;
  ++handler->asked;
  if (code != handler->code) return LP_OPTION_NOT_ANSWERED;
  *integer_value = handler->integer;
  *real_value = handler->real;
  return LP_OPTION_ANSWERED;
}

static const ZRVOptionsHandlerVtbl handler_slots = {handler_request};

static CHandler make_handler(int32_t code, int32_t integer, double real) {
  CHandler handler;
  handler.base.vtbl = &handler_slots;
  handler.code = code;
  handler.integer = integer;
  handler.real = real;
  handler.asked = 0;
  return handler;
}

/* Asks an options handler the way the module's option requests do. */
static int32_t ask(ZRVOptionsHandler* handler, int32_t code, int32_t* integer, double* real) {
  const char* text = NULL;
  *integer = 0;
  *real = 0.0;
  return handler->vtbl->Request(handler, code, integer, real, &text);
}

/* ---- The module's exports -------------------------------------------------------------- */

typedef int32_t (*WXInitializeFn)(const DLLInitializationData*);
typedef DLLInitializationData* (*GetDLLInitializationDataFn)(void);
typedef int32_t (*RegisterDummyOptionsHandlerFn)(ZRVOptionsHandler*);
typedef void (*GPLSETAHFn)(const int64_t*);
typedef void (*GPCERRFn)(const char*, const int32_t*, const int32_t*, int64_t);

static void* need(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  if (symbol == NULL) {
    fprintf(stderr, "missing export %s\n", name);
    ++failures;
  }
  return symbol;
}

/* A version-1 record: it ends after the options handler. */
typedef struct VersionOneRecord {
  int32_t version;
  MessageSink* printSink;
  ZRVOptionsHandler* optionsHandler;
} VersionOneRecord;

int main(int argc, char** argv) {
  void* library;
  WXInitializeFn wx_initialize;
  GetDLLInitializationDataFn get_record;
  RegisterDummyOptionsHandlerFn register_fallback;
  GPLSETAHFn set_builtin;
  static CSink sink;
  CHandler host, fallback, second_fallback;
  DLLInitializationData record;
  DLLInitializationData* stored;
  int32_t integer;
  double real;

  if (argc < 2) {
    fprintf(stderr, "usage: %s <liblocalprops.so>\n", argv[0]);
    return 2;
  }
  library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "dlopen failed: %s\n", dlerror());
    return 1;
  }
  *(void**)(&wx_initialize) = need(library, "WXInitialize");
  *(void**)(&get_record) = need(library, "GetDLLInitializationData");
  *(void**)(&register_fallback) = need(library, "RegisterDummyOptionsHandler");
  *(void**)(&set_builtin) = need(library, "GPLSETAH");
  if (failures > 0) return 1;

  /* Before any handshake the stored copy is all zero. */
  stored = get_record();
  CHECK(stored != NULL);
  CHECK(stored->version == 0 && stored->printSink == NULL && stored->optionsHandler == NULL);

  /* Bad records are refused. */
  sink_clear(&sink);
  host = make_handler(LP_OPTION_PROCEDURE_TEARING, LP_TEARING_UPDATE, 0.0);
  CHECK(wx_initialize(NULL) == 0);
  record.version = 4;
  record.printSink = &sink.base;
  record.optionsHandler = &host.base;
  record.serviceProvider = NULL;
  CHECK(wx_initialize(&record) == 0);
  CHECK(get_record()->version == 0);

  /* The handshake stores the host's objects. */
  record.version = 3;
  CHECK(wx_initialize(&record) == 1);
  stored = get_record();
  CHECK(stored->version == 3);
  CHECK(stored->printSink == &sink.base);
  CHECK(stored->optionsHandler == &host.base);

  /* A message reaches the sink: one line, then the end of the message as an error. */
  set_builtin(NULL);
  CHECK(sink.line_count == 1);
  CHECK(strncmp(sink.lines[0], "GPLSETAH-F-", 11) == 0);
  CHECK(sink.end_count == 1 && sink.ends[0] == LP_SEVERITY_ERROR);

  /* The proxy: the host answers the tearing code, the fallback what the host does not. */
  fallback = make_handler(LP_OPTION_TIME, 0, 7.5);
  CHECK(register_fallback(&fallback.base) == 0);
  stored = get_record();
  CHECK(stored->optionsHandler != NULL && stored->optionsHandler != &host.base);
  CHECK(ask(stored->optionsHandler, LP_OPTION_PROCEDURE_TEARING, &integer, &real) == LP_OPTION_ANSWERED &&
        integer == LP_TEARING_UPDATE);
  CHECK(fallback.asked == 0);
  CHECK(ask(stored->optionsHandler, LP_OPTION_TIME, &integer, &real) == LP_OPTION_ANSWERED && real == 7.5);
  CHECK(host.asked == 2 && fallback.asked == 1);
  CHECK(ask(stored->optionsHandler, 99, &integer, &real) == LP_OPTION_NOT_ANSWERED); /* a code nobody answers */

  /* A second registration replaces the fallback and keeps the host in front. */
  second_fallback = make_handler(LP_OPTION_TIME, 0, 2.5);
  CHECK(register_fallback(&second_fallback.base) == 0);
  CHECK(ask(get_record()->optionsHandler, LP_OPTION_TIME, &integer, &real) == LP_OPTION_ANSWERED && real == 2.5);
  CHECK(ask(get_record()->optionsHandler, LP_OPTION_PROCEDURE_TEARING, &integer, &real) == LP_OPTION_ANSWERED &&
        integer == LP_TEARING_UPDATE);

  /* A version-1 handshake removes the proxy and stores no service provider. */
  {
    VersionOneRecord old_record;
    old_record.version = 1;
    old_record.printSink = &sink.base;
    old_record.optionsHandler = &host.base;
    CHECK(wx_initialize((const DLLInitializationData*)&old_record) == 1);
    stored = get_record();
    CHECK(stored->version == 1);
    CHECK(stored->optionsHandler == &host.base);
    CHECK(stored->serviceProvider == NULL);
  }

  /* Messages still reach the sink after the second handshake. */
  sink_clear(&sink);
  set_builtin(NULL);
  CHECK(sink.line_count == 1 && sink.end_count == 1);

  /* A procedure-side message with a blank-padded text argument, when the unit conversions are
   * built in: whatever it says, it arrives as lines and one end of message. */
  {
    GPCERRFn conversion_error;
    *(void**)(&conversion_error) = dlsym(library, "GPCERR");
    /* The conversion error is printed only from the platform's print level 2 on; the level is
     * the platform library's variable, found through the module's handle (its dependency). */
    int64_t* print_level = (int64_t*)dlsym(library, "TK_PRINT_LEVEL");
    CHECK(print_level != NULL);
    if (conversion_error != NULL && print_level != NULL) {
      const int32_t unit_set = 7, direction = 9;
      const int64_t level_before = *print_level;
      *print_level = 2;
      sink_clear(&sink);
      conversion_error("GPPRES  ", &unit_set, &direction, 8);
      CHECK(sink.line_count >= 1 && sink.end_count == 1);
      *print_level = 0;
      sink_clear(&sink);
      conversion_error("GPPRES  ", &unit_set, &direction, 8);
      CHECK(sink.line_count == 0 && sink.end_count == 0);
      *print_level = level_before;
    }
  }

  if (failures == 0) printf("c_host: all checks passed\n");
  return failures == 0 ? 0 : 1;
}
