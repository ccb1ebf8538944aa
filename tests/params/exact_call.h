// A host call whose every buffer is exactly as long as declared, with a guard word after each
// input, each output, the state vector and the derivative array: a guard that changed is a write
// outside what the host declared. Any list or host item can be left out (passed as null).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "localprops/host_abi.h"
#include "params/parameter_procedures.h"

namespace lp::testing::e2e {

struct ExactCall {
  static constexpr double kGuard = -3.75e35;

  LM55IF_Procedure* entry = nullptr;
  std::vector<double> in;
  std::vector<int64_t> in_offsets, in_sizes;
  std::vector<double> out;
  std::vector<int64_t> out_offsets, out_sizes;
  std::vector<double> state;   // state words, then one guard
  std::vector<double> derivs = {-2.0, kGuard};  // ld * columns, then one guard
  std::vector<std::size_t> in_guards, out_guards;
  int64_t record = 0, status = 3, ld = 1, icall = LP_ICALL_NORMAL;
  bool no_state = false, no_derivs = false, no_record = false, no_inputs = false, no_input_offsets = false,
       no_outputs = false, no_input_sizes = false;

  void guard_input() {
    in_guards.push_back(in.size());
    in.push_back(kGuard);
  }
  void real(double v) {
    in_offsets.push_back(static_cast<int64_t>(in.size()) + 1);
    in.push_back(v);
    guard_input();
  }
  // A vector of the given elements whose size entry says declared.
  void vector(const std::vector<double>& v, int64_t declared) {
    in_offsets.push_back(static_cast<int64_t>(in.size()) + 1);
    in.insert(in.end(), v.begin(), v.end());
    in_sizes.push_back(declared);
    guard_input();
  }
  void vector(const std::vector<double>& v) { vector(v, static_cast<int64_t>(v.size())); }
  void integer(int64_t v) {
    real(0.0);
    std::memcpy(&in[in.size() - 2], &v, sizeof v);
  }
  void text(const std::string& t) {  // one 40-character field
    in_offsets.push_back(static_cast<int64_t>(in.size()) + 1);
    std::string field = t + std::string(40 - t.size(), ' ');
    const std::size_t at = in.size();
    in.resize(at + 5);
    std::memcpy(&in[at], field.data(), field.size());
    guard_input();
  }
  // An output of n values (a vector output gives its size entry).
  void output(int64_t n, bool vector_output = false) {
    out_offsets.push_back(static_cast<int64_t>(out.size()) + 1);
    out.insert(out.end(), static_cast<std::size_t>(n), -1.0);
    out_guards.push_back(out.size());
    out.push_back(kGuard);
    if (vector_output) out_sizes.push_back(n);
  }
  void with_state(std::size_t words, double word0 = 0.0, double word1 = 0.0) {
    state.assign(words + 1, 0.0);
    state[0] = word0;
    if (words > 1) state[1] = word1;
    state.back() = kGuard;
  }
  void with_derivatives(int64_t rows, int64_t columns) {
    ld = rows;
    derivs.assign(static_cast<std::size_t>(rows * columns) + 1, -2.0);
    derivs.back() = kGuard;
  }
  int64_t call() {
    const int64_t reserved = 0;
    entry(no_inputs ? nullptr : in.data(), no_input_sizes ? nullptr : in_sizes.data(),
          no_outputs ? nullptr : out.data(), out_sizes.data(), no_input_offsets ? nullptr : in_offsets.data(),
          out_offsets.data(), &status, no_record ? nullptr : &record, no_state ? nullptr : state.data(), &reserved,
          no_derivs ? nullptr : derivs.data(), &ld, &reserved, &icall);
    return status;
  }
  bool guards_intact() const {
    for (std::size_t k : in_guards)
      if (in[k] != kGuard) return false;
    for (std::size_t k : out_guards)
      if (out[k] != kGuard) return false;
    return (state.empty() || state.back() == kGuard) && (derivs.empty() || derivs.back() == kGuard);
  }
};

// A parameter procedure's call on composition z at T [C], P [bar]: its inputs as its line in
// kParameterProcedures gives them, its scalar outputs, a state vector of 24 words.
inline ExactCall exact_parameter_call(const ParameterProcedure& p, int64_t record, double T, double P,
                                      const std::vector<double>& z) {
  ExactCall c;
  c.entry = p.entry;
  c.record = record;
  for (const char* k = p.inputs; *k; ++k) switch (*k) {
      case 'T': c.real(T); break;
      case 'P': c.real(P); break;
      case 'x': c.vector(z); break;
      case 'f': c.real(0.3); break;
      case 'k': c.vector(std::vector<double>(z.size(), -1.0)); break;
      case 'o': c.real(-1.0); break;
      case 'i': c.integer(0); break;
      case 'c': c.text("Density"); break;
      case 'n':
        c.text("");
        c.in_sizes.push_back(0);
        break;
    }
  for (int k = 0; k < p.outputs; ++k) c.output(1);
  c.with_state(24);
  return c;
}

}  // namespace lp::testing::e2e
