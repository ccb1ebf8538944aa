// The one mechanism behind every LM55IF_ host entry point.
//
// The host calls each procedure with the same fourteen addresses (LM55IF_Procedure in
// localprops/host_abi.h): all inputs packed into one vector of 8-byte slots, all outputs into
// another, 1-based offset lists saying where each variable starts, size lists for the vector
// variables, the status, and the host's items (call record, state vector, derivative array, its
// leading dimension, call phase). The procedure-side routine instead takes one pointer per
// variable. An entry point is declared once, by listing the procedure-side arguments in order:
//
//   LP_ENTRY_POINT(GPP0KX, Real, Real, Real, Integer, VectorOut, EvaluationItems)
//
// defines extern "C" LM55IF_GPP0KX, which calls GPP0KX(T, P, dataset, u, K, &n, status, ...).
// The entry point body runs inside lp::guarded. LP_ENTRY_POINT_VIA (at the end) names the routine
// to call when it differs from the entry point's name.
//
// Argument kinds, each giving one or two procedure-side arguments. Inputs and outputs are taken
// in order: each input kind uses the next input offset, each Vector the next input-size entry,
// each output kind the next output offset, each VectorOut the next output-size entry.
//
//   inputs
//     Real          double*   the next input's slot (a vector without its size is a Real too)
//     Vector        double*, const int64_t*   the next input's first slot, its input-size entry
//     Integer       int64_t*  the next input, held in its slot as a 64-bit integer. The procedure
//                             gets the address of a local copy; a value it writes there is
//                             copied back into the slot after the call
//     IntegerIn     const int64_t*   the same for a procedure that only reads it: nothing is
//                             copied back
//     Text<L>       char*     the next input's slots read as L characters; the length L is
//                             appended by value after all other arguments, one per text
//     InputSize<E>  const int64_t*   input-size entry E (1-based), uses no input
//     InputSizes    const int64_t*   the whole input-size list (position 2)
//   outputs
//     RealOut       double*   the next output's element
//     VectorOut     double*, const int64_t*   the next output's first element, its size entry
//     OutputSize<E> const int64_t*   output-size entry E (1-based), uses no output
//     OutputSizes   const int64_t*   the whole output-size list (position 4)
//   host items
//     Status        int64_t*  position 7, unchanged (the procedure sets it)
//     HostCallRecord, Reserved10, LeadingDim, Reserved13, CallPhase
//                   const int64_t*   positions 8, 10, 12, 13, 14: the address of a local copy,
//                             so the procedure cannot change the host's value
//     State         double*   position 9 (procedure state vector), unchanged
//     Derivatives   double*   position 11 (derivative array), unchanged
//   Items<...>      a group of kinds, spliced in place (EvaluationItems below)
//
// Parameter procedures write current-state values back into their input slots: Real and Vector
// point into the host's input vector, so such writes land where the host reads them.
//
// No range checks are made on offsets and sizes; the host guarantees them. A null address for
// one of the copied positions counts as 0. A null vector, offset list, status, or size list that
// the procedure reads is refused ("LM55IF_<name>-F-...", status 4 when there is a status).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

#include "hostlink/export_guard.h"
#include "localprops/host_abi.h"

namespace lp::entry {

// What one host call hands over, with positions 8, 10, 12, 13 and 14 copied. Each copy is a
// local of its own (HostCopies below): a procedure that passes the address of one on to a call
// out of line then exposes only that one, and the copies it never reads need not be made.
struct HostCall {
  double* inputs;
  const int64_t* input_sizes;
  double* outputs;
  const int64_t* output_sizes;
  const int64_t* input_offsets;
  const int64_t* output_offsets;
  int64_t* status;
  double* state;
  double* derivatives;
  const int64_t* host_call_record;
  const int64_t* reserved10;
  const int64_t* leading_dim;
  const int64_t* reserved13;
  const int64_t* call_phase;

  // 1-based slot address of input k (k counted from 0 here) and element address of output k.
  double* input(int k) const { return inputs + (input_offsets[k] - 1); }
  double* output(int k) const { return outputs + (output_offsets[k] - 1); }
};

// How far the arguments before a kind have used the host's lists (all counted from 0).
struct Cursor {
  int input = 0;
  int input_size = 0;
  int output = 0;
  int output_size = 0;
  int integer = 0;  // Integer inputs so far: the index of the local copy
};

// Local copies of the Integer inputs of one call.
template <std::size_t N>
struct IntegerCopies {
  std::array<int64_t, (N > 0 ? N : 1)> value{};
};

namespace kinds {

// Each kind: next() moves the cursor past what it uses, bind() gives its procedure-side
// arguments as a tuple, lengths() its trailing text lengths, finish() runs after the call.
struct Base {
  // Which of the host's lists the kind reads: the input vector with its offsets, the output
  // vector with its offsets, the input-size list, the output-size list, the status.
  static constexpr bool inputs = false;
  static constexpr bool outputs = false;
  static constexpr bool input_sizes = false;
  static constexpr bool output_sizes = false;
  static constexpr bool status = false;
  static constexpr std::tuple<> lengths() { return {}; }
  template <class Copies>
  static void finish(const HostCall&, Copies&, Cursor) {}
};

}  // namespace kinds

struct Real : kinds::Base {
  static constexpr bool inputs = true;
  static constexpr Cursor next(Cursor c) { return ++c.input, c; }
  template <class Copies>
  static auto bind(const HostCall& h, Copies&, Cursor c) {
    return std::tuple<double*>(h.input(c.input));
  }
};

struct Vector : kinds::Base {
  static constexpr bool inputs = true;
  static constexpr bool input_sizes = true;
  static constexpr Cursor next(Cursor c) { return ++c.input, ++c.input_size, c; }
  template <class Copies>
  static auto bind(const HostCall& h, Copies&, Cursor c) {
    return std::tuple<double*, const int64_t*>(h.input(c.input), h.input_sizes + c.input_size);
  }
};

struct Integer : kinds::Base {
  static constexpr bool inputs = true;
  static constexpr Cursor next(Cursor c) { return ++c.input, ++c.integer, c; }
  // The slot is copied bytewise: the host stored an int64 there, whatever the vector's type.
  template <class Copies>
  static auto bind(const HostCall& h, Copies& copies, Cursor c) {
    int64_t& local = copies.value[c.integer];
    std::memcpy(&local, h.input(c.input), sizeof local);
    return std::tuple<int64_t*>(&local);
  }
  template <class Copies>
  static void finish(const HostCall& h, Copies& copies, Cursor c) {
    int64_t before;
    std::memcpy(&before, h.input(c.input), sizeof before);
    if (before != copies.value[c.integer]) std::memcpy(h.input(c.input), &copies.value[c.integer], sizeof before);
  }
};

// An Integer input the procedure only reads: it gets a pointer to const (a procedure that would
// write does not compile with it), and the copy is not compared with the slot after the call.
struct IntegerIn : Integer {
  template <class Copies>
  static auto bind(const HostCall& h, Copies& copies, Cursor c) {
    return std::tuple<const int64_t*>(std::get<0>(Integer::bind(h, copies, c)));
  }
  template <class Copies>
  static void finish(const HostCall&, Copies&, Cursor) {}
};

template <int64_t Length>
struct Text : kinds::Base {
  static constexpr bool inputs = true;
  static constexpr Cursor next(Cursor c) { return ++c.input, c; }
  template <class Copies>
  static auto bind(const HostCall& h, Copies&, Cursor c) {
    return std::tuple<char*>(reinterpret_cast<char*>(h.input(c.input)));
  }
  static constexpr std::tuple<int64_t> lengths() { return {Length}; }
};

template <int Entry>
struct InputSize : kinds::Base {
  static_assert(Entry >= 1, "size entries are 1-based");
  static constexpr bool input_sizes = true;
  static constexpr Cursor next(Cursor c) { return c; }
  template <class Copies>
  static auto bind(const HostCall& h, Copies&, Cursor) {
    return std::tuple<const int64_t*>(h.input_sizes + (Entry - 1));
  }
};

struct InputSizes : kinds::Base {
  static constexpr bool input_sizes = true;
  static constexpr Cursor next(Cursor c) { return c; }
  template <class Copies>
  static auto bind(const HostCall& h, Copies&, Cursor) {
    return std::tuple<const int64_t*>(h.input_sizes);
  }
};

struct RealOut : kinds::Base {
  static constexpr bool outputs = true;
  static constexpr Cursor next(Cursor c) { return ++c.output, c; }
  template <class Copies>
  static auto bind(const HostCall& h, Copies&, Cursor c) {
    return std::tuple<double*>(h.output(c.output));
  }
};

struct VectorOut : kinds::Base {
  static constexpr bool outputs = true;
  static constexpr bool output_sizes = true;
  static constexpr Cursor next(Cursor c) { return ++c.output, ++c.output_size, c; }
  template <class Copies>
  static auto bind(const HostCall& h, Copies&, Cursor c) {
    return std::tuple<double*, const int64_t*>(h.output(c.output), h.output_sizes + c.output_size);
  }
};

template <int Entry>
struct OutputSize : kinds::Base {
  static_assert(Entry >= 1, "size entries are 1-based");
  static constexpr bool output_sizes = true;
  static constexpr Cursor next(Cursor c) { return c; }
  template <class Copies>
  static auto bind(const HostCall& h, Copies&, Cursor) {
    return std::tuple<const int64_t*>(h.output_sizes + (Entry - 1));
  }
};

struct OutputSizes : kinds::Base {
  static constexpr bool output_sizes = true;
  static constexpr Cursor next(Cursor c) { return c; }
  template <class Copies>
  static auto bind(const HostCall& h, Copies&, Cursor) {
    return std::tuple<const int64_t*>(h.output_sizes);
  }
};

namespace kinds {

// A host item passed on unchanged: the pointer the host gave.
template <auto Field>
struct Passed : Base {
  static constexpr Cursor next(Cursor c) { return c; }
  template <class Copies>
  static auto bind(const HostCall& h, Copies&, Cursor) {
    return std::make_tuple(h.*Field);
  }
};

// A host item passed as the address of the call's local copy.
template <auto Field>
struct Copied : Base {
  static constexpr Cursor next(Cursor c) { return c; }
  template <class Copies>
  static auto bind(const HostCall& h, Copies&, Cursor) {
    return std::make_tuple(h.*Field);
  }
};

}  // namespace kinds

struct Status : kinds::Passed<&HostCall::status> {
  static constexpr bool status = true;
};
using HostCallRecord = kinds::Copied<&HostCall::host_call_record>;
using State = kinds::Passed<&HostCall::state>;
using Reserved10 = kinds::Copied<&HostCall::reserved10>;
using Derivatives = kinds::Passed<&HostCall::derivatives>;
using LeadingDim = kinds::Copied<&HostCall::leading_dim>;
using Reserved13 = kinds::Copied<&HostCall::reserved13>;
using CallPhase = kinds::Copied<&HostCall::call_phase>;

// A group of kinds, spliced into the argument list where it stands.
template <class... Kinds>
struct Items {};

// The host items every evaluation procedure takes after its output: status, a reserved argument
// (the host call record's copy, not read), derivative array, leading dimension, a second
// reserved argument (position 13's copy, not read), call mode.
using EvaluationItems = Items<Status, HostCallRecord, Derivatives, LeadingDim, Reserved13, CallPhase>;

namespace detail {

template <class... Kinds>
struct List {};

template <class Done, class... Rest>
struct Flatten;
template <class... Done>
struct Flatten<List<Done...>> {
  using type = List<Done...>;
};
template <class... Done, class... Group, class... Rest>
struct Flatten<List<Done...>, Items<Group...>, Rest...> : Flatten<List<Done...>, Group..., Rest...> {};
template <class... Done, class Kind, class... Rest>
struct Flatten<List<Done...>, Kind, Rest...> : Flatten<List<Done..., Kind>, Rest...> {};

// The cursor in front of each kind, and the number of Integer inputs.
template <class... Kinds>
constexpr auto cursors() {
  std::array<Cursor, sizeof...(Kinds) + 1> out{};
  Cursor c{};
  std::size_t i = 0;
  ((out[i++] = c, c = Kinds::next(c)), ...);
  out[i] = c;
  return out;
}

inline int64_t copy_or_zero(const int64_t* p) { return p ? *p : 0; }

// The host passed every list the procedure's kinds read.
template <class... Kinds>
bool lists_present(List<Kinds...>, const double* inputs, const int64_t* input_sizes, const double* outputs,
                   const int64_t* output_sizes, const int64_t* input_offsets, const int64_t* output_offsets,
                   const int64_t* status) {
  return ((inputs && input_offsets) || !(Kinds::inputs || ...)) &&
         ((outputs && output_offsets) || !(Kinds::outputs || ...)) && (input_sizes || !(Kinds::input_sizes || ...)) &&
         (output_sizes || !(Kinds::output_sizes || ...)) && (status || !(Kinds::status || ...));
}

void report_missing_lists(const char* entry_name, int64_t* status);

template <auto Procedure, class... Kinds>
void call(const HostCall& h, List<Kinds...>) {
  static constexpr auto at = cursors<Kinds...>();
  IntegerCopies<at[sizeof...(Kinds)].integer> copies;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    std::apply(Procedure, std::tuple_cat(Kinds::bind(h, copies, at[I])..., Kinds::lengths()...));
    (Kinds::finish(h, copies, at[I]), ...);
  }
  (std::index_sequence_for<Kinds...>{});
}

}  // namespace detail

// Unpacks one host call and calls Procedure with the arguments Kinds describe, inside a guard that
// keeps the flag registers Kept.
template <auto Procedure, FpRegisters Kept, class... Kinds>
void enter(const char* entry_name, double* inputs, const int64_t* input_sizes, double* outputs,
           const int64_t* output_sizes, const int64_t* input_offsets, const int64_t* output_offsets, int64_t* status,
           const int64_t* host_call_record, double* state, const int64_t* reserved10, double* derivatives,
           const int64_t* leading_dim, const int64_t* reserved13, const int64_t* call_phase) noexcept {
  guarded<Kept>(entry_name, status, [&] {
    using Flat = typename detail::Flatten<detail::List<>, Kinds...>::type;
    if (!detail::lists_present(Flat{}, inputs, input_sizes, outputs, output_sizes, input_offsets, output_offsets,
                               status))
      return detail::report_missing_lists(entry_name, status);
    const int64_t record_copy = detail::copy_or_zero(host_call_record);
    const int64_t reserved10_copy = detail::copy_or_zero(reserved10);
    const int64_t leading_dim_copy = detail::copy_or_zero(leading_dim);
    const int64_t reserved13_copy = detail::copy_or_zero(reserved13);
    const int64_t call_phase_copy = detail::copy_or_zero(call_phase);
    const HostCall h{inputs,       input_sizes,      outputs,           output_sizes,     input_offsets,
                     output_offsets, status,         state,             derivatives,      &record_copy,
                     &reserved10_copy, &leading_dim_copy, &reserved13_copy, &call_phase_copy};
    detail::call<Procedure>(h, Flat{});
  });
}

}  // namespace lp::entry

// Defines the host entry point LM55IF_<name> for the procedure-side routine <name>; the
// arguments after the name are the kinds above, in the routine's argument order.
#define LP_ENTRY_POINT(name, ...) LP_ENTRY_POINT_VIA(name, name, __VA_ARGS__)

// The same, calling `procedure` in place of <name>. For procedures that are exports themselves:
// the entry point calls the routine's unguarded body, so that one host call passes one guard
// (saving and restoring the floating-point flags is dear next to a short evaluation).
#define LP_ENTRY_POINT_VIA(name, procedure, ...) \
  LP_ENTRY_POINT_KEEPING(name, procedure, ::lp::FpRegisters::sse_and_x87, __VA_ARGS__)

// The same, with a guard that keeps only the flag registers `kept` (see FpRegisters).
#define LP_ENTRY_POINT_KEEPING(name, procedure, kept, ...)                                                           \
  extern "C" void LM55IF_##name(double* inputs, const int64_t* input_sizes, double* outputs,                         \
                                const int64_t* output_sizes, const int64_t* input_offsets,                           \
                                const int64_t* output_offsets, int64_t* status, const int64_t* host_call_record,     \
                                double* state, const int64_t* reserved10, double* derivatives,                       \
                                const int64_t* leading_dim, const int64_t* reserved13, const int64_t* call_phase) {  \
    using namespace ::lp::entry;                                                                                     \
    enter<&procedure, kept, __VA_ARGS__>("LM55IF_" #name, inputs, input_sizes, outputs, output_sizes, input_offsets, \
                                         output_offsets, status, host_call_record, state, reserved10, derivatives,   \
                                         leading_dim, reserved13, call_phase);                                       \
  }
