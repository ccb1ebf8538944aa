#include "numerics/refit_prediction.h"

namespace lpsim {

void RefitPrediction::record(bool predicted, bool paid, bool held_back, bool refreshed) {
  if (predicted)
    pays = paid && !refreshed;  // a prediction the check refused did not save the re-solve
  else if (!held_back)
    pays = refreshed;
  held_back_last = held_back;
  refreshed_last = refreshed;
}

}  // namespace lpsim
