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

/* ---- Options handler: answers one code with an integer and a real, -1 for every other ------- */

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
  if (code != handler->code) return -1;
  *integer_value = handler->integer;
  *real_value = handler->real;
  return 0;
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
  host = make_handler(30, 1, 0.0);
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

  /* A message reaches the sink: one line, then the end of the message at severity -1. */
  set_builtin(NULL);
  CHECK(sink.line_count == 1);
  CHECK(strncmp(sink.lines[0], "GPLSETAH-F-", 11) == 0);
  CHECK(sink.end_count == 1 && sink.ends[0] == -1);

  /* The proxy: the host answers code 30, the fallback what the host does not. */
  fallback = make_handler(31, 0, 7.5);
  CHECK(register_fallback(&fallback.base) == 0);
  stored = get_record();
  CHECK(stored->optionsHandler != NULL && stored->optionsHandler != &host.base);
  CHECK(ask(stored->optionsHandler, 30, &integer, &real) == 0 && integer == 1);
  CHECK(fallback.asked == 0);
  CHECK(ask(stored->optionsHandler, 31, &integer, &real) == 0 && real == 7.5);
  CHECK(host.asked == 2 && fallback.asked == 1);
  CHECK(ask(stored->optionsHandler, 99, &integer, &real) == -1);

  /* A second registration replaces the fallback and keeps the host in front. */
  second_fallback = make_handler(31, 0, 2.5);
  CHECK(register_fallback(&second_fallback.base) == 0);
  CHECK(ask(get_record()->optionsHandler, 31, &integer, &real) == 0 && real == 2.5);
  CHECK(ask(get_record()->optionsHandler, 30, &integer, &real) == 0 && integer == 1);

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
