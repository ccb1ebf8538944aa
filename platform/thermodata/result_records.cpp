// Mixture and departure results of the latest liquid and vapour monitor calls.
#include "thermoplatform/platform.h"

double TD_MIX_LIQ[TD_RESULT_WORDS];
double TD_MIX_VAP[TD_RESULT_WORDS];
double TD_PURE_LIQ[TD_RESULT_WORDS];
double TD_PURE_VAP[TD_RESULT_WORDS];
