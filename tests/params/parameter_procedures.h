// The packed calls of all 13 parameter procedures, built from one line each: the kinds of its
// inputs in order and the number of its outputs, filled with plausible values at one host state
// of a context of n components.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "params/host_call.h"

namespace lp::testing::e2e {

struct ParameterProcedure {
  const char* name;  // as its messages give it
  LM55IF_Procedure* entry;
  // One letter per input: T temperature, P pressure, x composition (n), f phase fraction,
  // k a vector of n overwritten, o a scalar overwritten, i an integer switch, c the labelling
  // criterion text, n the key-component texts (none, with their size entry).
  const char* inputs;
  int outputs;
};

inline const ParameterProcedure kParameterProcedures[] = {
    {"pFlash2_par", &LM55IF_GPL2PF, "TPxxfkooooooi", 1},
    {"pFlash2w_par", &LM55IF_GPL2PW, "TPxxffkooooooooooo", 1},
    {"pLiquid_par/GPLLPR", &LM55IF_GPLLPR, "TPx", 1},
    {"pVapor_par/GPLVPR", &LM55IF_GPLVPR, "TPx", 1},
    {"pWat_par/GPLWPR", &LM55IF_GPLWPR, "TP", 1},
    {"pFlash3_par", &LM55IF_GPL3PF, "TPxxxffkkoooooooooooi", 3},
    {"pLLE_par/GPLLLE", &LM55IF_GPLLLE, "TPxxffkoooooooo", 3},
    {"flash3_par", &LM55IF_GPL3PFKC, "TPxxxffkkoooooooooooicn", 3},
    {"pLWE_par/GPLLWE", &LM55IF_GPLLWE, "TPxffoooooooo", 1},
    {"llekc_par", &LM55IF_GPLLLEKC, "TPxxffkoooooooocn", 3},
    {"pLiq_Entr_par/GPLLSP", &LM55IF_GPLLSP, "TPx", 1},
    {"pVap_Entr_par/GPLVSP", &LM55IF_GPLVSP, "TPx", 1},
    {"pWat_Entr_par/GPLWSP", &LM55IF_GPLWSP, "TP", 1},
};

// A text input of 40-character fields, blank-padded, in slots of its own (no size entry).
inline void add_text(PackedCall& call, const std::string& text) {
  std::string field = text + std::string(40 - text.size() % 40, ' ');
  field.resize((field.size() + 7) / 8 * 8, ' ');
  call.slots.push_back(PackedCall::kGap);
  call.offsets.push_back(static_cast<int64_t>(call.slots.size()) + 1);
  const std::size_t at = call.slots.size();
  call.slots.resize(at + field.size() / 8, 0.0);
  std::memcpy(&call.slots[at], field.data(), field.size());
}

// The procedure's packed call at T [C], P [bar] on composition z (host order), phase fractions
// 0.3 each.
inline PackedCall parameter_call(const ParameterProcedure& p, int64_t record, double T, double P,
                                 const std::vector<double>& z) {
  PackedCall call;
  call.record = record;
  for (const char* k = p.inputs; *k; ++k) switch (*k) {
      case 'T': call.add(T); break;
      case 'P': call.add(P); break;
      case 'x': call.add(z); break;
      case 'f': call.add(0.3); break;
      case 'k': call.add(std::vector<double>(z.size(), -1.0)); break;
      case 'o': call.add(-1.0); break;
      case 'i': call.add_integer(0); break;
      case 'c': add_text(call, "Density"); break;
      case 'n':
        add_text(call, "");
        call.sizes.push_back(0);
        break;
    }
  call.outputs.assign(static_cast<std::size_t>(p.outputs) + 2, -1.0);
  call.outputs.front() = call.outputs.back() = PackedCall::kGap;
  call.output_offsets.clear();
  for (int k = 0; k < p.outputs; ++k) call.output_offsets.push_back(2 + k);
  call.output_sizes.assign(static_cast<std::size_t>(p.outputs), 1);
  return call;
}

}  // namespace lp::testing::e2e
