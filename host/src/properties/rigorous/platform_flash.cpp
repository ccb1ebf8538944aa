/*
 * Runs the platform's flash for one stream and turns its status and output buffers into a
 * FlashResult or a PropertyError.
 */
#include "properties/rigorous/platform_flash.h"

#include <vector>

#include "thermoplatform/context.h"

namespace lpsim {

namespace {

int64_t platform_phase_set(PhaseSet phases) {
  switch (phases) {
    case PhaseSet::vapour_liquid: return TP_FLASH_VL;
    case PhaseSet::vapour_liquid_free_water: return TP_FLASH_FREE_WATER;
    case PhaseSet::vapour_two_liquids: return TP_FLASH_VLL;
  }
  // Reached only by a value outside the enumerators, which is flashed as vapour and one liquid.
  return TP_FLASH_VL;
}

}  // namespace

FlashResult platform_flash(int64_t host_record, double T_C, double P_bar, const Vec& z, PhaseSet phases,
                           const std::string& label) {
  const auto n = z.size();
  FlashResult f;
  // The vectors must have their n entries before the call, which gets bare pointers into them.
  f.x.setZero(n);
  f.y.setZero(n);
  f.x2.setZero(n);
  TpFlashResult r{};
  // Starts empty, so that the error text below is well formed even if no reason is written.
  char message[512] = "";
  if (tp_flash_tp(host_record, platform_phase_set(phases), T_C, P_bar, z.data(), n, &r, f.y.data(), f.x.data(),
                  f.x2.data(), message, sizeof message) != TP_OK)
    throw PropertyError("the platform's flash of " + label + " into " + phase_set_name(phases) + " at T = " +
                        std::to_string(T_C) + " C, P = " + std::to_string(P_bar) + " bar failed: " + message);
  f.vapour_fraction = r.vapour_fraction;
  f.liquid2_fraction = r.liquid2_fraction;
  f.enthalpy = r.h_mixture;  // the fraction-weighted sum over every phase present
  return f;
}

}  // namespace lpsim
