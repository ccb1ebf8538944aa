// All 13 parameter procedures, one line each: the kinds of its inputs in order and the number of
// its outputs, from which a test builds its packed call (exact_call.h).
#pragma once

#include "localprops/host_abi.h"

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

}  // namespace lp::testing::e2e
