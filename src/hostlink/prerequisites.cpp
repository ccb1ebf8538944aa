// The check every evaluation procedure runs first: local properties need procedure tearing
// "update" or "start", the "direct" tear update method, and not the Gear (11.1) integrator.
#include "hostlink/messages.h"
#include "hostlink/options.h"

namespace lp {

namespace {

constexpr const char* kTearingText =
    "Error - To use local properties, you must set Procedure Tearing \\nto a value of either \"update\" or "
    "\"start\"";
constexpr const char* kTearUpdateText =
    "Error - To use local properties, you must use the tear \\nupdate method \"direct\"";
constexpr const char* kGearText =
    "Error - You cannot use the Gear (11.1) integrator with local properties because \\nit does not support"
    " tearing, please select another integration method";

constexpr int64_t kTearingNone = 0;
constexpr int64_t kTearingExcluded = 3;
constexpr int64_t kTearUpdateDirect = 1;
constexpr int64_t kIntegratorFamilyWithVariants = 5;
constexpr int64_t kVariantGear = 4;

bool refuse(const char* why) {
  message(kSeverityError, why);
  return false;
}

}  // namespace

bool prerequisites_ok() {
  const OptionRequests ask;
  const int64_t tearing = ask.integer(kOptProcedureTearing);
  if (tearing == kTearingNone || tearing == kTearingExcluded) return refuse(kTearingText);
  if (ask.integer(kOptTearUpdate) != kTearUpdateDirect) return refuse(kTearUpdateText);
  if (ask.integer(kOptIntegrationMethod) != kIntegratorFamilyWithVariants) return true;
  if (ask.integer(kOptIntegratorVariant) != kVariantGear) return true;
  return refuse(kGearText);
}

}  // namespace lp
