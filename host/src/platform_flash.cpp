/*
 * Runs one vapour-liquid flash on the platform at given temperature and pressure, and turns any
 * status but TP_OK into a PropertyError that carries the label, the conditions and the platform's
 * message.
 */
#include "platform_flash.h"

#include <vector>

#include "thermoplatform/context.h"

namespace lpsim {

FlashResult platform_flash(int64_t host_record, double T_C, double P_bar, const Vec& z, const std::string& label) {
  const auto n = z.size();
  FlashResult f;
  // Sized before the call, because the platform gets only their raw pointers.
  f.x.setZero(n);
  f.y.setZero(n);
  Vec second = Vec::Zero(n);  // a second liquid: none in a vapour-liquid flash
  TpFlashResult r{};
  char message[512] = "";
  if (tp_flash_tp(host_record, TP_FLASH_VL, T_C, P_bar, z.data(), n, &r, f.y.data(), f.x.data(), second.data(),
                  message, sizeof message) != TP_OK)
    throw PropertyError("the platform's flash of " + label + " at T = " + std::to_string(T_C) +
                        " C, P = " + std::to_string(P_bar) + " bar failed: " + message);
  f.vapour_fraction = r.vapour_fraction;
  f.enthalpy = r.h_mixture;
  return f;
}

}  // namespace lpsim
