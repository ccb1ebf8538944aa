// Which of two liquids is liquid 1, kept from call to call in a parameter procedure's state
// vector so that the labels stay on the same physical phases: the split state of a call, the
// feed of the liquid-split test, the split history and the flip decision. Shared by the
// three-phase and the liquid-liquid parameter procedures.
#pragma once

#include <cstdint>

namespace lp::params {

// Split state s of one call.
inline constexpr int kTwoLiquids = 2;    // two distinct liquids
inline constexpr int kLiquid1Only = 1;   // one liquid, labelled liquid 1 (liquid 2 absent)
inline constexpr int kLiquid2Only = -1;  // one liquid, labelled liquid 2 (liquid 1 absent)
inline constexpr int kNoLiquid = 0;

// A liquid counts as present above this fraction of the system.
inline constexpr double kLiquidPresent = 1e-5;
// Two present liquids are distinct when their compositions differ, summed over the components,
// by more than this; below it they are one liquid, tested for a split.
inline constexpr double kDistinctLiquids = 1e-5;

// The words of the split history in the procedure state vector (numbered from 0).
enum SplitHistoryWord : int {
  kStateBeforePrevious = 1,  // q: split state before the previous one
  kPreviousState = 2,        // p: previous split state
  kRho1AtChange = 3,         // liquid-1 mass density kept at the last change of split state
  kRho1Latest = 4,           // latest liquid-1 mass density
  kRho2AtChange = 5,         // liquid-2 mass density kept at the last change of split state
  kRho2Latest = 6,           // latest liquid-2 mass density
  kCommittedCopy = 9,        // words 9 to 14 hold the committed copy of words 1 to 6
  kCommitTime = 15,          // the time value of the last call
};

struct SplitChoice {
  int state;        // s
  int feed_liquid;  // 1 or 2: the liquid fed to the split test when s is 1 or -1; 0 otherwise
};

// Split state from the liquid fractions FL1, FL2 and the host compositions X1, X2 (n entries
// each): two present liquids whose compositions differ by at most distinct_threshold are one
// liquid labelled liquid 1.
SplitChoice choose_split_state(double FL1, double FL2, const double* X1, const double* X2, int64_t n,
                               double distinct_threshold = kDistinctLiquids);

// First call: the two liquids given are alike (max |X1 - X2| over n components below 0.01 and
// |FL1 - FL2| below 1e-8), so that the lighter one is taken as liquid 1 from the start.
bool identical_liquids(const double* X1, const double* X2, int64_t n, double FL1, double FL2);

// Two liquids present (s = 2) whose mass densities differ by less than 1e-5 kg/m3: labelling by
// density cannot tell them apart, which the procedures report.
bool equal_densities(int s, double rho1, double rho2);

// The host's liquid-1 share r = FL1 / (FL1 + FL2) handed to the liquid-split solver as its
// starting liquid-1 fraction; 0 when the two fractions sum to 1e-10 or less.
double liquid1_share(double FL1, double FL2);

// Whether the two liquids found by the split test are exchanged so that the one with the
// solver's liquid-1 fraction beta stays on the side of 0.5 where the host's share r was.
bool split_exchanges_liquids(double beta, double r);

// Start of a call: when the time value t has advanced past the last call's, the history
// (words 1 to 6) is committed into words 9 to 14; otherwise it is restored from them, so that
// the calls at one t all start from the same history. Word 15 := t.
void sync_split_history(double* state, double t);

// First call: the history starts at the present split state s with no state before it
// (words 1 := 0, 2 := s, 4 := rho1, 6 := rho2, and their committed copies likewise).
void init_split_history(double* state, int s, double rho1, double rho2);

struct FlipDecision {
  bool flip;  // exchange liquid 1 and liquid 2 in this call
  int state;  // s afterwards: a lone liquid changes label when it flips
};

// The flip decision for split state s with the mass densities rho1, rho2 of the phases
// labelled liquid 1 and liquid 2 now (with one liquid, rho of the absent one is its estimate),
// read against the history in state words 1 to 6. start is the flag's starting value: it
// decides when the split state stays as it was, and it also flips two liquids whatever the
// history shows. Reads the state only.
FlipDecision decide_flip(const double* state, int s, double rho1, double rho2, bool start);

// When the split state changed (p != s): words 1 := p, 2 := s, 3 := word 4, 5 := word 6. Call
// after decide_flip and before store_density_words.
void shift_split_history(double* state, int s);

// The latest densities, words 4 and 6, for the labels as they stand after the flip: word 4 when
// liquid 1 is present (s = 1 or 2), word 6 when liquid 2 is (s = -1 or 2).
void store_density_words(double* state, int s, bool flip, double rho1, double rho2);

// decide_flip, shift_split_history and store_density_words in that order: the labelling of the
// liquids by their densities.
FlipDecision label_liquids_by_density(double* state, int s, double rho1, double rho2, bool start);

}  // namespace lp::params
