// The liquid-split test of the two-liquid procedures: does the one liquid given split into two?
// The platform's liquid-split solver on a copy of the feed, with the liquid compositions in and
// out at the per-call work vectors (Work::kLiquid1 and kLiquid2, kernel order).
#pragma once

#include <cstdint>

#include "rigorous/platform_bridge.h"

namespace lp::params {

inline constexpr int64_t kSplitFound = 1;  // return code: the feed splits into two liquids
inline constexpr int64_t kSplitNone = 2;   // one liquid; 3 or more: the solver failed

// Words of work space the solver is given for n components: its 35 work vectors side by side
// (n reals each, one real for argument 16, n + 1 for 18 and 19, n * n for 37, 2n for 42), with
// room to spare.
int64_t liquid_split_work_words(int64_t n);

struct SplitOutcome {
  int64_t return_code = 0;
  double beta = 0.0;  // the solver's liquid-1 fraction
};

// The solver at T_K, P_Pa on the kernel-order feed (n entries; copied first, so it may be one of
// the work vectors the solver writes), starting from the liquid-1 share r. work: at least
// liquid_split_work_words(n) reals, untouched by anything else during the call.
SplitOutcome liquid_split(const rigorous::PlatformCall& setup, int64_t n, double T_K, double P_Pa, double r,
                          const double* feed, double* work);

// The same with the work space in a block of the host's store, reserved for this call and given
// back before it returns (flash3_par, llekc_par), on the feed at work vector feed_word. The feed is
// named by its word, not by an address: the reservation may move the store. False when the block
// could not be reserved: code is then the allocator's code.
bool liquid_split_in_store(const rigorous::PlatformCall& setup, int64_t n, double T_K, double P_Pa, double r,
                           rigorous::Work feed_word, SplitOutcome& outcome, int64_t& code);

// At print level 2, the outcome under prefix: "<prefix>: Liquid phase split established." for a
// split, "<prefix>: Single Liquid phase established." for return codes of kSplitNone and above,
// each followed by "(Return code from EQ_LiquidSplit is <code>)."; nothing for other codes.
void report_split(const char* prefix, int64_t return_code);

// A liquid-split test that failed (return code above kSplitNone) is a warning: "<procedure>-W-The
// liquid-split test failed (return code <code>); the liquids are kept as given.", severity 0,
// status raised to 2. Nothing for other codes.
void warn_failed_split(const char* procedure, int64_t return_code, int64_t* status);

// Exchanges the kernel-order liquid compositions (Work::kLiquid1, kLiquid2) element by element.
void exchange_kernel_liquids(int64_t n);

// After a split: the kernel-order liquids into the host vectors X1 and X2 (n entries each) and
// their mole fractions again into Work::kLiquid1Host and kLiquid2Host. False at status 4.
bool liquids_to_host(const rigorous::PlatformCall& setup, int64_t n, double* X1, double* X2, int64_t* status);

// Without a split: the kernel-order liquids rebuilt from the host-order fractions (kLiquid1Host and
// kLiquid2Host), undoing whatever the solver left in them.
void liquids_from_fractions(const rigorous::PlatformCall& setup, int64_t n);

}  // namespace lp::params
