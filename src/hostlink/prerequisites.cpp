// The check every evaluation procedure runs first: local properties need procedure tearing
// "update" or "start", the "direct" tear update method, and not the Gear (11.1) integrator.
#include "hostlink/messages.h"
#include "hostlink/options.h"
#include "localprops/host_abi.h"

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

bool refuse(const char* why) {
  message(kSeverityError, why);
  return false;
}

}  // namespace

bool prerequisites_ok() {
  const OptionRequests ask;
  const int64_t tearing = ask.integer(LP_OPTION_PROCEDURE_TEARING);
  if (tearing == LP_TEARING_NONE || tearing == LP_TEARING_COMPLETE) return refuse(kTearingText);
  if (ask.integer(LP_OPTION_TEAR_UPDATE) != LP_TEAR_UPDATE_DIRECT) return refuse(kTearUpdateText);
  if (ask.integer(LP_OPTION_INTEGRATION_METHOD) != LP_INTEGRATION_GEAR_FAMILY) return true;
  if (ask.integer(LP_OPTION_INTEGRATOR_VARIANT) != LP_INTEGRATOR_VARIANT_GEAR_11_1) return true;
  return refuse(kGearText);
}

}  // namespace lp
