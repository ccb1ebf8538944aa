// The ideal-gas mixture record and the ideal-gas cache switch.
#include "thermoplatform/platform.h"

double TM_IG_MIX[TM_IG_MIX_WORDS];
int64_t TM_IG_SAVE[TM_IG_SAVE_WORDS];
