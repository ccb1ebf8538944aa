// The store of numbered data sets: the fitted local-model coefficients that parameter procedures
// write and evaluation and stage procedures read.
//
// A data set is a record of thirteen optional real arrays (members), numbered from 1 in order of
// creation. The store is one module-wide growing array of records (capacity 14, grown by 14 with
// every record's storage moved, never copied), released all at once. Numbers are never given
// twice, not even after a release: the first data set after a release takes the number after the
// last one given before it, so that a number a host kept from before the release (in a procedure
// state vector, say) names no data set instead of another procedure's new one.
//
// Writers (parameter procedures):
//   double number; int64_t status; new_data_set(&number, &status);   // status 0 on success
//   Record* set = record(record_number(number));                      // by its number, not its place
//   allocate(*set, Member::AKVL, {m, n, 3});                           // zeroed; 0 or an error code
//   allocate(*set, Member::AKVL, shape_of(Member::AKVL, m, n, 3));     // the same
//   set->member(Member::AKVL)(u, i, k) = value;                        // 1-based
// Readers (evaluation procedures):
//   const Array* akvl = find_member(dataset_number, Member::AKVL);    // nullptr when absent
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace lp::datasets {

// The members of a data set, in their fixed order: the coefficients of one local model each, in
// host units (T in host degrees, T_K in kelvin, P in host pressure units; u the liquid phase, i the
// component).
enum class Member : int {
  AHV,   // vapour component enthalpies: AHV(i,1) + AHV(i,2) T + AHV(i,3) P
  AVV,   // vapour P V / T_K: AVV(1) + AVV(2) T + AVV(3) P
  AHL,   // liquid component enthalpies per liquid: AHL(u,i,1) + AHL(u,i,2) T
  AVL,   // liquid mass-specific volume per liquid: AVL(u,1) + AVL(u,2) T (free water as phase 2)
  AKVL,  // vapour-liquid K-values per liquid: ln(K P) = AKVL(u,i,1) + AKVL(u,i,2)/T_K + AKVL(u,i,3) P
  AKLL,  // liquid-liquid K-values: AKLL(i,1) + AKLL(i,2) T
  MW,    // component molar weights
  ASL,   // liquid component entropies: ASL(i,1) + ASL(i,2) ln T_K
  ASV,   // vapour component entropies: ASV(i,1) + ASV(i,2) ln T_K + ASV(i,3) ln P
  AHW,   // free-water enthalpy: AHW(1) + AHW(2) T
  AKLW,  // liquid-over-free-water K-value: AKLW(1) + AKLW(2) T
  AKVW,  // free water's vapour-liquid K-value: ln(K P) = AKVW(1) + AKVW(2)/T_K + AKVW(3) P
  ASW,   // water entropy: ASW(1) + ASW(2) ln T_K
};
inline constexpr int kMemberCount = 13;

// How a member is shaped: its rank, which dimension is the liquid phase (0: none), which one
// counts components (0: none) and the extent of the remaining (coefficient) dimension (0: none).
// Shapes: AHV(n,3) AVV(3) AHL(m,n,2) AVL(m,2) AKVL(m,n,3) AKLL(n,2) MW(n) ASL(n,2) ASV(n,3) AHW(2)
// AKLW(2) AKVW(3) ASW(2).
struct MemberLayout {
  const char* name;
  int rank;
  int phase_dim;
  int component_dim;
  int coefficients;
};
// Inline: every evaluation call checks its member against it.
inline constexpr MemberLayout kLayouts[kMemberCount] = {
    {"AHV", 2, 0, 1, 3},  {"AVV", 1, 0, 0, 3},  {"AHL", 3, 1, 2, 2}, {"AVL", 2, 1, 0, 2}, {"AKVL", 3, 1, 2, 3},
    {"AKLL", 2, 0, 1, 2}, {"MW", 1, 0, 1, 0},   {"ASL", 2, 0, 1, 2}, {"ASV", 2, 0, 1, 3}, {"AHW", 1, 0, 0, 2},
    {"AKLW", 1, 0, 0, 2}, {"AKVW", 1, 0, 0, 3}, {"ASW", 1, 0, 0, 2},
};
inline const MemberLayout& layout(Member member) { return kLayouts[static_cast<int>(member)]; }

// Status codes of the store besides 0 (success): the system's numbers for "out of memory" and
// for "invalid argument" (a shape of the wrong rank, a negative extent or an overflowing size).
inline constexpr int64_t kAllocationFailed = ENOMEM;
inline constexpr int64_t kBadShape = EINVAL;

// The extents of a member, one per dimension (rank of them).
struct Shape {
  int rank = 0;
  int64_t extent[3] = {1, 1, 1};
};
// The shape of a member from the roles of its dimensions: the phase dimension gets `phases`, the
// component dimension `components`, the remaining one `columns` (AKVL: {phases, components,
// columns}; AVV: {columns}; MW: {components}).
Shape shape_of(Member member, int64_t phases, int64_t components, int64_t columns);

// One member: absent, or an array of rank 1 to 3 with 1-based indices. The last index runs
// fastest, so the coefficients of one component (AKVL(u, i, 1..3)) lie side by side. Indices
// left out at the end count as 1.
class Array {
 public:
  bool present() const { return rank_ > 0; }
  int rank() const { return rank_; }
  int64_t extent(int dim) const { return extent_[dim - 1]; }  // dim 1..3; 1 beyond the rank
  int64_t size() const { return extent_[0] * extent_[1] * extent_[2]; }

  double& operator()(int64_t i, int64_t j = 1, int64_t k = 1) { return data_[offset(i, j, k)]; }
  double operator()(int64_t i, int64_t j = 1, int64_t k = 1) const { return data_[offset(i, j, k)]; }
  // Address of element (i, j, k); the elements after it follow in storage order.
  const double* at(int64_t i, int64_t j = 1, int64_t k = 1) const { return data_.get() + offset(i, j, k); }
  double* data() { return data_.get(); }
  const double* data() const { return data_.get(); }

 private:
  friend int64_t allocate(Array& member, const Shape& shape);
  int64_t offset(int64_t i, int64_t j, int64_t k) const {
    return ((i - 1) * extent_[1] + (j - 1)) * extent_[2] + (k - 1);
  }

  std::unique_ptr<double[]> data_;
  int64_t extent_[3] = {1, 1, 1};
  int rank_ = 0;
};

// Makes the member present with the given shape (one extent per dimension, each at least 0) and
// every element 0. Returns 0, kBadShape or kAllocationFailed; on failure the member is unchanged.
int64_t allocate(Array& member, const Shape& shape);
int64_t allocate(Array& member, std::initializer_list<int64_t> shape);

struct Record {
  Array members[kMemberCount];
  Array& member(Member m) { return members[static_cast<int>(m)]; }
  const Array& member(Member m) const { return members[static_cast<int>(m)]; }
};

// As above, and the shape must have the member's rank (else kBadShape).
int64_t allocate(Record& set, Member member, const Shape& shape);
int64_t allocate(Record& set, Member member, std::initializer_list<int64_t> shape);

// Module-wide state of the store. Record i (from 0) has the number released + i + 1.
struct StoreState {
  std::unique_ptr<Record[]> records;
  int64_t capacity = 0;
  int64_t count = 0;     // data sets since the last release
  int64_t released = 0;  // numbers given before the last release
  bool exists = false;
};
// Numbers stay below 2^52, where a double holds every integer and its halves.
inline constexpr int64_t kLastNumber = int64_t{1} << 52;
inline constexpr int64_t kInitialCapacity = 14;
inline constexpr int64_t kGrowthStep = 14;

// Initialised as the program loads (constinit), so that the readers below, which every evaluation
// call runs, make no first-use check.
inline constinit StoreState g_store;
inline StoreState& store() { return g_store; }

// Creates a data set whose members are all absent. number receives its number (as a double);
// status 0, or kAllocationFailed with the store unchanged (the number must then not be used).
void new_data_set(double* number, int64_t* status);

// Releases every data set; their numbers are not given again.
void release_all();

// Releases every data set and numbers from 1 again, as the store is at load (for tests that
// start from a freshly loaded module).
void reset_store();

// The number of the data set named by a data-set number as the host carries it: the nearest
// integer to its absolute value, halves rounded up. 0 when it names no data set of the store's
// present life: NaN, infinite, below 0.5, a number released or not given yet.
inline int64_t record_number(double dataset_number) {
  const double magnitude = std::fabs(dataset_number);
  // The comparisons are false for NaN, and the bound keeps the value far inside int64_t before it
  // becomes an integer. Below 2^52 the fraction 0.5 is a multiple of the magnitude's last place,
  // so the sum is exact or rounds within the same integer part: its truncation is the nearest
  // integer, halves away from zero, as std::round gives, without a library call on every
  // evaluation.
  constexpr double kLargestExact = 0x1p52;
  if (!(magnitude >= 0.5) || !(magnitude < kLargestExact)) return 0;
  const auto k = static_cast<int64_t>(magnitude + 0.5);
  const StoreState& s = store();
  return k > s.released && k - s.released <= s.count ? k : 0;
}

// The data set numbered k, or nullptr when there is none.
inline Record* record(int64_t k) {
  StoreState& s = store();
  const int64_t i = k - s.released;
  if (!s.exists || i < 1 || i > s.count) return nullptr;
  return &s.records[i - 1];
}

// The member of the data set named by dataset_number, or nullptr when that data set does not
// exist or does not hold the member.
inline const Array* find_member(double dataset_number, Member member) {
  const Record* set = record(record_number(dataset_number));
  if (!set) return nullptr;
  const Array& a = set->member(member);
  return a.present() ? &a : nullptr;
}

}  // namespace lp::datasets
