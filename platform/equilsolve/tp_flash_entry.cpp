// tp_flash_tp: the isothermal flash for a host, in the host's units and component order, with
// the phase enthalpies by the context's property method.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "equilsolve/tp_flash.h"
#include "thermokernel/call_count.h"
#include "thermokernel/contexts.h"
#include "thermomodels/free_water_method.h"
#include "thermomodels/monitor_state.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"

namespace {

// Takes one flash call in the host's units (C, bar), checks it, runs it through thermo::tp_flash
// in K and Pa, and hands back phase fractions, compositions and enthalpies. tp_flash_tp wraps
// flash, which asks refusal for a reason first, then builds the request, solves it, evaluates the
// phase enthalpies and only then writes to the host's memory. An empty reason stands for success
// throughout, so a non-empty one is what turns into TP_REFUSED. Because the outputs are written
// last, a refused call leaves result, y, x1 and x2 as they were.
constexpr double kKelvinOffset = 273.15;
constexpr double kPascalPerBar = 1e5;

template <class... Args>
std::string text(const char* format, Args... args) {
  // snprintf cuts longer text to 255 characters and still terminates it. The format does not check
  // its arguments, hence the casts of int64_t to long long for %lld.
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

bool known_phase_set(int64_t phase_set) {
  return phase_set == TP_FLASH_VL || phase_set == TP_FLASH_VLL || phase_set == TP_FLASH_FREE_WATER;
}

// Why the call cannot be taken; empty when it can. Checks every size and pointer before any value.
std::string refusal(const tp::Context* ctx, int64_t call_record, int64_t phase_set, double T_C, double P_bar,
                    const double* z, int64_t n, const TpFlashResult* result, const double* y, const double* x1,
                    const double* x2) {
  // Must come first: the checks below read ctx->n and ctx->water.
  if (ctx == nullptr) return text("call record %lld names no open property context", static_cast<long long>(call_record));
  std::string missing;
  const std::pair<const void*, const char*> pointers[] = {{z, "z"}, {result, "result"}, {y, "y"}, {x1, "x1"}, {x2, "x2"}};
  // Collects every null pointer before refusing: with z and y null the message ends in "z, y".
  for (const auto& [pointer, name] : pointers)
    if (pointer == nullptr) missing += std::string(missing.empty() ? "" : ", ") + name;
  if (!missing.empty()) return "no vector or record given for " + missing;
  // The loop over z below reads n values, and tp_flash needs exactly one per component.
  if (n != ctx->n)
    return text("%lld mole fractions given for a context of %lld components", static_cast<long long>(n),
                static_cast<long long>(ctx->n));
  if (!known_phase_set(phase_set))
    return text("unknown phase set %lld (known: 2 vapour-liquid, 3 vapour-liquid-liquid, 12 free water)",
                static_cast<long long>(phase_set));
  if (phase_set == TP_FLASH_FREE_WATER && ctx->water == 0) return "free water asked for, but the context has no water";
  if (!std::isfinite(T_C) || !std::isfinite(P_bar)) return text("temperature %g C or pressure %g bar is not a number", T_C, P_bar);
  if (!(P_bar > 0.0)) return text("pressure %g bar is not positive", P_bar);
  // A finite pressure can still overflow in Pa: 1e304 bar times 1e5 exceeds the largest double.
  if (!std::isfinite(P_bar * kPascalPerBar)) return text("pressure %g bar is beyond what the models accept", P_bar);
  // The limit is held in Pa, so it is compared in Pa and divided by 1e5 only for the message; the
  // temperature limits below are likewise in K and shown in C.
  if (P_bar * kPascalPerBar < HS_USER_CONTROL[6])
    return text("pressure %g bar is below the lowest a flash may reach, %g bar", P_bar, HS_USER_CONTROL[6] / kPascalPerBar);
  const double T_K = T_C + kKelvinOffset;
  if (!(T_K > 0.0)) return text("temperature %g C is at or below 0 K", T_C);
  const double T_low = HS_USER_CONTROL[7], T_high = HS_USER_CONTROL[8];
  if (T_K < T_low || T_K > T_high)
    return text("temperature %g C is outside the models' range %g to %g C", T_C, T_low - kKelvinOffset,
                T_high - kKelvinOffset);
  double sum = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    // Positions are reported from 1, so z[0] is mole fraction 1.
    if (!std::isfinite(z[i]) || z[i] < 0.0)
      return text("mole fraction %lld is %g: every fraction must be a number of at least 0", static_cast<long long>(i + 1), z[i]);
    sum += z[i];
  }
  // Written as a negated <= so that a sum which overflowed to infinity, or is not a number, is
  // refused too.
  if (!(std::fabs(sum - 1.0) <= TP_FLASH_SUM_TOLERANCE))
    return text("the mole fractions sum to %.9g, not to 1 within %g", sum, TP_FLASH_SUM_TOLERANCE);
  return {};
}

// Anything unrecognised would become vapour-liquid, so the code must have passed known_phase_set
// first.
thermo::FlashPhaseSet phase_set_of(int64_t phase_set) {
  if (phase_set == TP_FLASH_VLL) return thermo::FlashPhaseSet::vapour_liquid_liquid;
  if (phase_set == TP_FLASH_FREE_WATER) return thermo::FlashPhaseSet::free_water;
  return thermo::FlashPhaseSet::vapour_liquid;
}

// Molar enthalpy [J/kmol] of a phase present (fraction > 0), 0 for one absent; false when the
// method cannot evaluate it.
bool phase_enthalpy(const thermo::ComponentSet& set, const int64_t* options, thermo::Phase phase, bool free_water,
                    double T, double P, double fraction, const std::vector<double>& x, double& H) {
  H = 0.0;
  // An absent phase has an all-zero composition, which is no input for a model; its H of 0 adds
  // nothing to the mixture.
  if (!(fraction > 0.0)) return true;
  thermo::PhaseResult r;
  // Free water is evaluated by the free-water method from T and P alone, so x is not used for it.
  const bool ok = free_water ? thermo::free_water_properties(set, options, T, P, r)
                             : thermo::evaluate_phase(set, options, phase, T, P, x, r);
  H = r.H;
  return ok && std::isfinite(H);
}

int64_t flash(int64_t call_record, int64_t phase_set, double T_C, double P_bar, const double* z, int64_t n,
              TpFlashResult* result, double* y, double* x1, double* x2, std::string& message) {
  const tp::Context* ctx = tp::context_by_record(call_record);
  message = refusal(ctx, call_record, phase_set, T_C, P_bar, z, n, result, y, x1, x2);
  if (!message.empty()) return TP_REFUSED;

  // The context's own method, whatever a caller may have left in the option words it may change.
  int64_t options[TK_OPTION_WORDS];
  // A local copy, so that setting word 0 below does not write into the context's shared option
  // words.
  std::copy_n(HS_Int(HS_Locate(&ctx->options_handle)), TK_OPTION_WORDS, options);
  options[0] = ctx->method;
  const thermo::ComponentSet* set = thermo::component_set_for(ctx->number, ctx->kernel_number.data(), n, options[1] != 0);
  if (set == nullptr) {
    message = "the context's components cannot be gathered";
    return TP_REFUSED;
  }
  thermo::TpFlashRequest rq;
  rq.set = set;
  rq.method = static_cast<int>(ctx->method);
  rq.free_water_method = static_cast<int>(options[4]);
  rq.phases = phase_set_of(phase_set);
  rq.T_K = T_C + kKelvinOffset;
  rq.P_Pa = P_bar * kPascalPerBar;
  thermo::normalised(z, n, rq.z);
  const thermo::TpFlashResult r = thermo::tp_flash(rq);
  // Only the trivial solution has wording of its own; every other failure code reads as no
  // convergence.
  if (r.code != thermo::kTpFlashConverged) {
    message = text("the flash at %g C and %g bar %s", T_C, P_bar,
                   r.code == thermo::kTpFlashTrivial ? "fell onto the trivial solution (one phase twice)"
                                                     : "did not converge");
    return TP_REFUSED;
  }
  // The && chain stops at the first failure and leaves later entries unset, so H may be read only
  // after ok is checked.
  double H[3];
  const bool ok =
      phase_enthalpy(*set, options, thermo::Phase::vapour, false, rq.T_K, rq.P_Pa, r.vapour, r.y, H[0]) &&
      phase_enthalpy(*set, options, thermo::Phase::liquid, false, rq.T_K, rq.P_Pa, r.liquid1, r.x1, H[1]) &&
      phase_enthalpy(*set, options, thermo::Phase::liquid, r.liquid2_is_free_water, rq.T_K, rq.P_Pa, r.liquid2, r.x2,
                     H[2]);
  if (!ok) {
    message = text("the phase enthalpies at %g C and %g bar cannot be evaluated", T_C, P_bar);
    return TP_REFUSED;
  }
  // This is the host's record, a different type from thermo::TpFlashResult, which r holds.
  TpFlashResult out{};
  out.phases = (r.vapour > 0.0 ? TP_FLASH_HAS_VAPOUR : 0) | (r.liquid1 > 0.0 ? TP_FLASH_HAS_LIQUID1 : 0) |
               (r.liquid2 > 0.0 ? TP_FLASH_HAS_LIQUID2 : 0);
  out.vapour_fraction = r.vapour;
  out.liquid1_fraction = r.liquid1;
  out.liquid2_fraction = r.liquid2;
  // Tells which kind of phase liquid 2 stands for, not that it is present: it is 1 for the
  // free-water phase set even when liquid2 is 0. Presence is in the phases bits.
  out.liquid2_is_free_water = r.liquid2_is_free_water ? 1 : 0;
  out.h_vapour = TK_EnthalpyToHost(&H[0]);
  out.h_liquid1 = TK_EnthalpyToHost(&H[1]);
  out.h_liquid2 = TK_EnthalpyToHost(&H[2]);
  // Weighted in J/kmol before conversion, per kmol of feed: fractions 0.25, 0.75 and 0 with H of
  // -1e8, -2e8 and 0 give -1.75e8.
  const double h_mixture = r.vapour * H[0] + r.liquid1 * H[1] + r.liquid2 * H[2];
  out.h_mixture = TK_EnthalpyToHost(&h_mixture);
  out.iterations = r.iterations;
  *result = out;
  // Each host array needs room for n values; absent phases arrive as n zeros, so old contents are
  // fully overwritten.
  std::copy(r.y.begin(), r.y.end(), y);
  std::copy(r.x1.begin(), r.x1.end(), x1);
  std::copy(r.x2.begin(), r.x2.end(), x2);
  return TP_OK;
}

}  // namespace

extern "C" int64_t tp_flash_tp(int64_t call_record, int64_t phase_set, double T_C, double P_bar, const double* z,
                               int64_t n, TpFlashResult* result, double* y, double* x1, double* x2, char* message,
                               size_t message_size) {
  const tp::CountedCall counted;
  std::string why;
  int64_t status = TP_REFUSED;
  // No exception may cross the C interface into the host, so any that is thrown becomes a refusal
  // with a general reason.
  try {
    status = flash(call_record, phase_set, T_C, P_bar, z, n, result, y, x1, x2, why);
  } catch (...) {
    why = "the flash failed inside the platform";
    status = TP_REFUSED;
  }
  // Called on success as well, with an empty text in place of a reason.
  tp::write_message(message, message_size, status == TP_OK ? std::string() : "tp_flash_tp refused: " + why);
  return status;
}
