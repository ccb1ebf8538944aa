// Isothermal flash at given T and P: which phases a feed forms and how it divides among them.
// A tangent-plane stability test of the feed (trial phases from Wilson K-values, and nearly pure
// liquid trials where a second liquid may form) decides between one phase and two; two phases
// are solved by successive substitution on ln K with Rachford-Rice for the vapour fraction,
// finished by Newton's method on ln K.
//  - vapour-liquid: one vapour, one liquid;
//  - vapour-liquid-liquid: the liquid may split into two (the platform's liquid split), and the
//    vapour meets the fugacity the two liquids share;
//  - free water: water also forms a phase of pure water by the free-water method where the water
//    of the other phases reaches its fugacity; the liquid holds no water (as the platform's
//    free-water bubble point and K-values have it), so water is either free or in the vapour.
#ifndef THERMOPLATFORM_EQUILSOLVE_TP_FLASH_H
#define THERMOPLATFORM_EQUILSOLVE_TP_FLASH_H

#include <vector>

#include "thermomodels/component_set.h"

namespace thermo {

enum class FlashPhaseSet { vapour_liquid, vapour_liquid_liquid, free_water };

enum TpFlashCode { kTpFlashConverged = 0, kTpFlashNotConverged = 2, kTpFlashTrivial = 3, kTpFlashBadInput = 4 };

struct TpFlashRequest {
  const ComponentSet* set = nullptr;
  int method = 0;             // TK_METHOD_IDEAL or TK_METHOD_PENG_ROB
  int free_water_method = 0;  // property-option word 4
  FlashPhaseSet phases = FlashPhaseSet::vapour_liquid;
  double T_K = 0.0, P_Pa = 0.0;
  std::vector<double> z;  // feed mole fractions, summing to 1
};

struct TpFlashResult {
  int code = kTpFlashBadInput;
  // Moles of each phase per mole of feed; liquid 1 is the larger liquid of a split, liquid 2
  // the smaller or the free water.
  double vapour = 0.0, liquid1 = 0.0, liquid2 = 0.0;
  bool liquid2_is_free_water = false;  // the free-water phase set: liquid 2 stands for free water
  std::vector<double> y, x1, x2;  // mole fractions; all 0 for an absent phase
  int iterations = 0;             // substitution and Newton steps of the stability tests and flashes
};

TpFlashResult tp_flash(const TpFlashRequest& request);

}  // namespace thermo

#endif
