// All 13 parameter procedures, one line each: the kinds of its inputs in order, the number of
// its outputs, from which a test builds its packed call (exact_call.h), the state word that
// holds the number of its data set, and whether a call that succeeds leaves the status as the
// host set it (else it sets 1).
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
  int dataset_word;
  bool leaves_status = false;
};

inline const ParameterProcedure kParameterProcedures[] = {
    {"pFlash2_par", &LM55IF_GPL2PF, "TPxxfkooooooi", 1, 1},
    {"pFlash2w_par", &LM55IF_GPL2PW, "TPxxffkooooooooooo", 1, 1},
    {"pLiquid_par/GPLLPR", &LM55IF_GPLLPR, "TPx", 1, 1, true},
    {"pVapor_par/GPLVPR", &LM55IF_GPLVPR, "TPx", 1, 1, true},
    {"pWat_par/GPLWPR", &LM55IF_GPLWPR, "TP", 1, 1, true},
    {"pFlash3_par", &LM55IF_GPL3PF, "TPxxxffkkoooooooooooi", 3, 16},
    {"pLLE_par/GPLLLE", &LM55IF_GPLLLE, "TPxxffkoooooooo", 3, 16},
    {"flash3_par", &LM55IF_GPL3PFKC, "TPxxxffkkoooooooooooicn", 3, 16},
    {"pLWE_par/GPLLWE", &LM55IF_GPLLWE, "TPxffoooooooo", 1, 1},
    {"llekc_par", &LM55IF_GPLLLEKC, "TPxxffkoooooooocn", 3, 16},
    {"pLiq_Entr_par/GPLLSP", &LM55IF_GPLLSP, "TPx", 1, 1},
    {"pVap_Entr_par/GPLVSP", &LM55IF_GPLVSP, "TPx", 1, 1},
    {"pWat_Entr_par/GPLWSP", &LM55IF_GPLWSP, "TP", 1, 1},
};

}  // namespace lp::testing::e2e
