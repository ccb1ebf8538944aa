// The byte script that drives the entry-point fuzzer, shared with the program that writes its
// seed corpus.
//
// A script is a sequence of records: [operation] [payload length] [payload bytes]. The
// operation byte (modulo kOperationCount) names one of the 36 host entry points (in the order
// of LP_ENTRY_POINTS) or a control. Payload bytes past the given length read as 0, and 0 always
// means "the nominal choice", so a record with an empty payload is a valid call.
//
// Payload of an entry-point call: the header bytes below, then per input (in input order) the
// bytes that choose its value: a real takes one (more for a raw value), a vector a size byte and
// a value byte, an integer or a text one.
#pragma once

#include <cstdint>

#include "localprops/host_abi.h"

namespace lp::fuzz {

enum EntryIndex : uint8_t {
#define LP_FUZZ_ENTRY_INDEX(name) k##name,
  LP_ENTRY_POINTS(LP_FUZZ_ENTRY_INDEX)
#undef LP_FUZZ_ENTRY_INDEX
  kEntryCount
};

enum Control : uint8_t {
  kBuiltinAnswers = kEntryCount,  // GPLSETAH with a chosen switch value
  kOptionAnswer,                  // how the host's options handler answers one code
  kPrintLevel,                    // TK_PRINT_LEVEL and the flash diagnostic level
  kStore,                         // shared-store blocks, compaction, allocation failures
  kCallback,                      // the options handler or the sink calls back into the module
  kOperationCount
};

// Header bytes of an entry-point call.
enum CallByte : uint8_t {
  kContextByte,     // 0 the procedure's own context; 1..3 one of the three; 4, 5 unknown records
  kPhaseByte,       // parameter procedures: 0 normal call, 1 precall, 2 release; others: 0 mode 4
  kInstanceByte,    // which of four state vectors of the procedure (0xF0 and above: none)
  kStatusByte,      // the host's status before the call
  kLeadingDimByte,  // derivative array: 0 one row per output; others shorter, longer, missing
  kOutputSizeByte,  // declared length of a vector output: 0 the component count
  kDatasetByte,     // data-set number inputs: 0 the latest one returned
  kHeaderBytes
};

inline constexpr uint8_t kPrecallPhase = 1;
inline constexpr uint8_t kReleasePhase = 2;

// Value bytes of a real input: 0 nominal, 1 to 15 special values, 16 raw, 17 to 127 the nominal
// value times byte / 64, 128 to 255 the nominal value plus (byte - 192).
inline constexpr uint8_t kZero = 4;
inline constexpr uint8_t kMillion = 12;  // 1e6
inline constexpr uint8_t kOne = 15;
inline constexpr uint8_t kPlus(int shift) { return static_cast<uint8_t>(192 + shift); }

// Text bytes: 2 followed by k picks the k-th known text (0 "Vapor-Liquid-Liquid").
inline constexpr uint8_t kKnownText = 2;

// Callback payload: where (0 the options handler, 1 the message sink), what the nested call is
// (kNested...), how many callbacks pass first, and how many nested calls are made.
inline constexpr uint8_t kFromOptions = 0;
inline constexpr uint8_t kFromSink = 1;
enum NestedCall : uint8_t {
  kNestedRelease,     // a parameter procedure's release (ICALL 2)
  kNestedPrecalls,    // three hundred precalls, enough to grow the data-set store
  kNestedEvaluation,  // an evaluation of the latest data set
  kNestedHandshake,   // WXInitialize again
  kNestedWorkBlock,   // GPLAWS releasing the work block
  kNestedConversion,  // a unit conversion
  kNestedSwitch,      // GPLSETAH
  kNestedFallback,    // RegisterDummyOptionsHandler
  kNestedCount
};

// Option-answer payload: the code's index (4 is code 31, the time), then 3 and a real value byte.
inline constexpr uint8_t kTimeCode = 4;
inline constexpr uint8_t kRealAnswer = 3;

}  // namespace lp::fuzz
