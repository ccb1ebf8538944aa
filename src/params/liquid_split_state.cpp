// The split state, the split history and the flip decision of the two-liquid procedures.
#include "params/liquid_split_state.h"

#include <algorithm>
#include <cmath>

namespace lp::params {
namespace {

constexpr double kShareFloor = 1e-10;
constexpr double kIdenticalComposition = 0.01;
constexpr double kIdenticalFractions = 1e-8;
constexpr double kEqualDensities_kg_m3 = 1e-5;

// A split state kept as a real in the host's state vector; a word that holds no sensible
// number reads as "no liquid", so a damaged history never selects a row it cannot name.
int stored_state(double word) {
  // Negated so that NaN fails the test as well as huge values; neither reaches lround and the cast
  // to int.
  if (!(std::fabs(word) < 1e6)) return kNoLiquid;
  return static_cast<int>(std::lround(word));
}

// Words 4 and 6 serve when the last call had a liquid. After a call without one, words 3 and 5
// hold the densities from before the gap, and q tells which to compare.
bool flip_of_two_liquids(int p, int q, double rho1, double rho2, const double* state) {
  const double w3 = state[kRho1AtChange], w4 = state[kRho1Latest];
  const double w5 = state[kRho2AtChange], w6 = state[kRho2Latest];
  switch (p) {
    case kTwoLiquids:  // the density order has reversed since the last call
      // With 700 and 1000 in words 4 and 6, new densities 990 and 710 flip; an equal pair, new or
      // stored, never does.
      return (rho1 > rho2 && w6 > w4) || (rho2 > rho1 && w4 > w6);
    case kLiquid1Only:  // liquid 1 is the one nearer the lone liquid
      return std::fabs(rho2 - w4) < std::fabs(rho1 - w4);
    case kLiquid2Only:
      return std::fabs(rho1 - w6) < std::fabs(rho2 - w6);
    case kNoLiquid:
      switch (q) {
        case kNoLiquid:  // a new pair: the lighter one is liquid 1
          return rho2 < rho1;
        case kLiquid1Only:
          return std::fabs(rho2 - w3) < std::fabs(rho1 - w3);
        case kLiquid2Only:
          return std::fabs(rho1 - w5) < std::fabs(rho2 - w5);
        case kTwoLiquids:
          return rho1 > rho2 && w3 < w5;
        default:
          return false;
      }
    default:
      return false;
  }
}

// A lone liquid after a call without liquid.
bool flip_of_lone_liquid(int s, int q, double rho1, double rho2, const double* state) {
  const double w3 = state[kRho1AtChange], w5 = state[kRho2AtChange];
  switch (q) {
    case kNoLiquid:
      return rho1 > rho2;
    case kLiquid1Only:
    case kLiquid2Only:
      // The label from before the gap is restored: q = 1 with s = -1 flips, and decide_flip then
      // turns -1 into 1.
      return s != q;
    case kTwoLiquids:
      return s == kLiquid1Only ? std::fabs(rho1 - w3) > std::fabs(rho1 - w5)
                               : std::fabs(rho2 - w5) > std::fabs(rho1 - w3);
    default:
      return false;
  }
}

}  // namespace

SplitChoice choose_split_state(double FL1, double FL2, const double* X1, const double* X2, int64_t n,
                               double distinct_threshold) {
  const bool liquid1 = FL1 > kLiquidPresent, liquid2 = FL2 > kLiquidPresent;
  if (liquid1 && liquid2) {
    double difference = 0.0;
    for (int64_t i = 0; i < n; ++i) difference += std::fabs(X1[i] - X2[i]);
    // Compositions 0.5/0.5 and 0.500004/0.499996 differ by 8e-6 in sum, so at the default
    // threshold they are one liquid and liquid 1 is the feed.
    if (difference > distinct_threshold) return {kTwoLiquids, 0};
    return {kLiquid1Only, 1};
  }
  if (liquid1) return {kLiquid1Only, 1};
  if (liquid2) return {kLiquid2Only, 2};
  return {kNoLiquid, 0};
}

bool identical_liquids(const double* X1, const double* X2, int64_t n, double FL1, double FL2) {
  double largest = 0.0;
  for (int64_t i = 0; i < n; ++i) largest = std::max(largest, std::fabs(X1[i] - X2[i]));
  return largest < kIdenticalComposition && std::fabs(FL1 - FL2) < kIdenticalFractions;
}

bool equal_densities(int s, double rho1, double rho2) {
  // With a lone liquid one of the densities is only an estimate, so the state is tested first.
  return s == kTwoLiquids && std::fabs(rho1 - rho2) < kEqualDensities_kg_m3;
}

double liquid1_share(double FL1, double FL2) {
  const double sum = FL1 + FL2;
  // Fractions 0.3 and 0.1 give 0.75; the floor prevents a division by zero when neither liquid is
  // there.
  return sum > kShareFloor ? FL1 / sum : 0.0;
}

bool split_exchanges_liquids(double beta, double r) {
  return (beta < 0.5 && r > 0.5) || (beta > 0.5 && r < 0.5);
}

void sync_split_history(double* state, double t) {
  // A repeated or earlier t restores: with word 15 at 2.0, another call at 2.0 rewinds the
  // history, while one at 2.5 commits what the last call left.
  const bool advanced = t - state[kCommitTime] > 1e-15;
  for (int w = kStateBeforePrevious; w <= kRho2Latest; ++w) {
    double& live = state[w];
    double& committed = state[w - kStateBeforePrevious + kCommittedCopy];
    if (advanced)
      committed = live;
    else
      live = committed;
  }
  state[kCommitTime] = t;
}

void init_split_history(double* state, int s, double rho1, double rho2) {
  const int copy = kCommittedCopy - kStateBeforePrevious;
  // Both copies are written because a further call at the same t restores from the committed one.
  // Words 3 and 5 can stay unset: they decide a flip only when q is nonzero, and
  // shift_split_history fills them when it makes q so.
  state[kStateBeforePrevious] = state[kStateBeforePrevious + copy] = 0.0;
  state[kPreviousState] = state[kPreviousState + copy] = s;
  state[kRho1Latest] = state[kRho1Latest + copy] = rho1;
  state[kRho2Latest] = state[kRho2Latest + copy] = rho2;
}

FlipDecision decide_flip(const double* state, int s, double rho1, double rho2, bool start) {
  const int p = stored_state(state[kPreviousState]);
  const int q = stored_state(state[kStateBeforePrevious]);
  if (s == kTwoLiquids) return {start || flip_of_two_liquids(p, q, rho1, rho2, state), s};
  if (p == s) return {start, s};
  // A lone liquid that directly follows two liquids or the other label keeps the label it came
  // with; only after a call without liquid is it matched against the history.
  if (s == kNoLiquid || p != kNoLiquid) return {false, s};
  const bool flip = flip_of_lone_liquid(s, q, rho1, rho2, state);
  return {flip, flip ? -s : s};
}

void shift_split_history(double* state, int s) {
  const int p = stored_state(state[kPreviousState]);
  if (p == s) return;
  state[kStateBeforePrevious] = p;
  state[kPreviousState] = s;
  state[kRho1AtChange] = state[kRho1Latest];
  state[kRho2AtChange] = state[kRho2Latest];
}

void store_density_words(double* state, int s, bool flip, double rho1, double rho2) {
  const double liquid1 = flip ? rho2 : rho1, liquid2 = flip ? rho1 : rho2;
  // The absent liquid's word keeps its last value for later comparisons. A lone liquid of density
  // 800 relabelled from 1 to -1 arrives with flip set, so rho1 goes to word 6.
  if (s == kLiquid1Only || s == kTwoLiquids) state[kRho1Latest] = liquid1;
  if (s == kLiquid2Only || s == kTwoLiquids) state[kRho2Latest] = liquid2;
}

FlipDecision label_liquids_by_density(double* state, int s, double rho1, double rho2, bool start) {
  // Decided first, because the next two steps overwrite words it reads. They take the state after
  // the flip, so the history records the final label.
  const FlipDecision decision = decide_flip(state, s, rho1, rho2, start);
  shift_split_history(state, decision.state);
  store_density_words(state, decision.state, decision.flip, rho1, rho2);
  return decision;
}

}  // namespace lp::params
