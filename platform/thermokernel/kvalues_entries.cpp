// TK_KValues, TK_KValuesWithDerivs and TK_KValuesWater: the host's temperature [degC], pressure
// [bar] and host-order compositions, evaluated by the context's property method.
#include <algorithm>
#include <cmath>
#include <vector>

#include "thermokernel/call_count.h"
#include "thermokernel/contexts.h"
#include "thermokernel/kvalues.h"
#include "thermokernel/print_sink.h"
#include "thermomodels/dual.h"
#include "thermomodels/free_water_method.h"
#include "thermomodels/monitor_state.h"
#include "thermomodels/phase_models.h"
#include "thermoplatform/platform.h"

namespace {

// Added to the host's degrees Celsius to get kelvin: 25 becomes 298.15.
constexpr double kKelvinOffset = 273.15;
// Multiplies the host's bar to get pascal: 2 becomes 200000. It also turns a derivative per pascal
// into one per bar.
constexpr double kPascalPerBar = 1e5;

// The context's request in host order; nullptr (with a message and status 4) when the record,
// the sizes or the state will not do.
const thermo::ComponentSet* host_order_set(const char* who, const int64_t* record, const double* T, const double* P,
                                           const int64_t* nx, const int64_t* ny, int64_t* status,
                                           const int64_t*& options) {
  const tp::Context* ctx = record == nullptr ? nullptr : tp::context_by_record(*record);
  if (ctx == nullptr) {
    tp::print_format("%s-F-the host call record names no open property context", who);
    *status = TP_STATUS_FAILED;
    return nullptr;
  }
  // Both compositions must cover the whole context, since the evaluation pairs entry i of x and y
  // with component i of the set.
  if (*nx != ctx->n || *ny != ctx->n) {
    tp::print_format("%s-F-%lld liquid and %lld vapour fractions given for %lld components", who,
                     static_cast<long long>(*nx), static_cast<long long>(*ny), static_cast<long long>(ctx->n));
    *status = TP_STATUS_FAILED;
    return nullptr;
  }
  // The check is made on kelvin and pascal, whereas the message below repeats the host's own
  // degrees and bar.
  if (!thermo::state_is_valid(*T + kKelvinOffset, *P * kPascalPerBar, &HS_USER_CONTROL[7])) {
    tp::print_format("%s-F-temperature %g C or pressure %g bar outside what the models accept", who, *T, *P);
    *status = TP_STATUS_FAILED;
    return nullptr;
  }
  // The options are reached through the handle on each call, so changes made to the block's words
  // since the context was opened take effect. The reference is set only once all checks have
  // passed.
  options = HS_Int(HS_Locate(&ctx->options_handle));
  // kernel_number is indexed by host position, so the set is requested in host order. That is why
  // x, y, K and the derivatives need no reordering in this file.
  std::vector<int64_t> kernel_numbers(ctx->kernel_number.begin(), ctx->kernel_number.end());
  return thermo::component_set_for(ctx->number, kernel_numbers.data(), ctx->n, options[1] != 0);
}

// Shared path of TK_KValues and TK_KValuesWithDerivs: checks the request, converts units and runs
// the evaluation. Success leaves *status as the caller set it.
bool evaluate(const char* who, const double* T, const double* P, const double* x, const int64_t* nx, const double* y,
              const int64_t* ny, int64_t* status, const int64_t* record, bool with_derivatives,
              thermo::KValueResult& out) {
  const int64_t* options = nullptr;
  const thermo::ComponentSet* set = host_order_set(who, record, T, P, nx, ny, status, options);
  if (set == nullptr) return false;
  thermo::KValueRequest rq;
  rq.set = set;
  rq.method = static_cast<int>(options[0]);
  // fill_blocks stores TK_PHASES_VL in word 5, so the liquid is tested for a split only after that
  // word has been changed to TK_PHASES_VLL.
  rq.three_phase = options[5] == TK_PHASES_VLL;
  rq.T_K = *T + kKelvinOffset;
  rq.P_Pa = *P * kPascalPerBar;
  // The spans refer to the caller's arrays without copying; rq doesn't outlive this call, so they
  // stay valid for as long as they are used.
  rq.x = std::span(x, static_cast<size_t>(*nx));
  rq.y = std::span(y, static_cast<size_t>(*ny));
  if (!thermo::kvalues(rq, with_derivatives, out)) {
    tp::print_format("%s-F-K-values cannot be evaluated at %g C, %g bar for these compositions", who, *T, *P);
    *status = TP_STATUS_FAILED;
    return false;
  }
  return true;
}

void write_K(const thermo::KValueResult& r, const int64_t* ny, const int64_t* output_sizes, double* K) {
  // The first output size caps what is written: with 3 components and a size of 2 only the first
  // two K-values are stored. Without sizes, K must have room for *ny values.
  const int64_t count = output_sizes == nullptr ? *ny : std::min(*ny, output_sizes[0]);
  for (int64_t i = 0; i < count; ++i) K[i] = r.K[i];
}

}  // namespace

extern "C" void TK_KValues(const double* T, const double* P, const double* x, const int64_t* nx, const double* y,
                           const int64_t* ny, double* K, const int64_t* output_sizes, int64_t* status,
                           const int64_t* host_call_record) {
  // It has to be a named object: an unnamed temporary would end at once and time nothing. Being
  // declared first, it is destroyed last and covers the whole evaluation.
  const tp::CountedCall counted;
  thermo::KValueResult r;
  if (evaluate("TK_KValues", T, P, x, nx, y, ny, status, host_call_record, false, r)) write_K(r, ny, output_sizes, K);
}

extern "C" void TK_KValuesWithDerivs(const double* T, const double* P, const double* x, const int64_t* nx,
                                     const double* y, const int64_t* ny, double* K, const int64_t* output_sizes,
                                     int64_t* status, const int64_t* host_call_record, double* D,
                                     const int64_t* ld_D, const int64_t* ncols_D, const int64_t* request) {
  const tp::CountedCall counted;
  // Request 4 asks for values and derivatives, 0 for values alone; other requests are refused
  // below.
  const bool derivatives = *request == 4;
  // The array needs one column each for T and P plus one per mole fraction, so 3 liquid and 3
  // vapour fractions need exactly 8. The leading dimension may be larger than *ny but not smaller.
  // For request 0 the array sizes aren't looked at.
  if ((*request != 0 && !derivatives) || (derivatives && (*ld_D < *ny || *ncols_D != *nx + *ny + 2))) {
    tp::print_format("TK_KValuesWithDerivs-F-request %lld with a %lld x %lld derivative array for %lld and %lld "
                     "fractions",
                     static_cast<long long>(*request), static_cast<long long>(*ld_D),
                     static_cast<long long>(*ncols_D), static_cast<long long>(*nx), static_cast<long long>(*ny));
    *status = TP_STATUS_FAILED;
    return;
  }
  thermo::KValueResult r;
  if (!evaluate("TK_KValuesWithDerivs", T, P, x, nx, y, ny, status, host_call_record, derivatives, r)) return;
  write_K(r, ny, output_sizes, K);
  if (!derivatives) return;
  const int64_t n = *ny;
  for (int64_t c = 0; c < *ncols_D; ++c) {
    // Column 1 is dK/dP per pascal, and a bar is 1e5 pascal, so it is scaled up. Column 0 needs no
    // factor because a kelvin and a degree Celsius are the same step.
    const double scale = c == 1 ? kPascalPerBar : 1.0;  // per bar
    // The source columns are n apart and the host's are *ld_D apart. With n = 3 and a leading
    // dimension of 5, column 2 goes from r.D[6..8] to D[10..12], and D[13] and D[14] keep their
    // contents.
    for (int64_t i = 0; i < n; ++i) D[c * *ld_D + i] = r.D[c * n + i] * scale;
  }
}

// K_w = phi_free / phi_V,w: free water by the free-water method (property-option word 4) against
// water in the vapour by the property method; *extra receives dK_w/dT.
extern "C" void TK_KValuesWater(const double* T, const double* P, const double* x, const int64_t* nx,
                                const double* y, const int64_t* ny, double* K_water, double* extra,
                                int64_t* status, const int64_t* host_call_record) {
  const tp::CountedCall counted;
  (void)x;
  const int64_t* options = nullptr;
  const thermo::ComponentSet* set = host_order_set("TK_KValuesWater", host_call_record, T, P, nx, ny, status, options);
  if (set == nullptr) return;
  std::vector<double> ys;
  // set->water is a 0-based index and negative when there is no water. It is tested first, so the
  // message below can tell the two causes apart by the same test.
  if (set->water < 0 || !thermo::normalised(y, *ny, ys)) {
    tp::print_format("TK_KValuesWater-F-%s", set->water < 0 ? "the context has no water" : "no vapour composition");
    *status = TP_STATUS_FAILED;
    return;
  }
  const double T_K = *T + kKelvinOffset, P_Pa = *P * kPascalPerBar;
  double ln_phi_w = 0.0, dln_phi_w = 0.0;
  // Passes both the free-water method of word 4 and the property method of word 0, and receives ln
  // phi of free water with its temperature derivative. The result is tested further down, together
  // with K.
  const bool free_water = thermo::free_water_ln_phi(*set, static_cast<int>(options[4]), static_cast<int>(options[0]),
                                                    T_K, P_Pa, ln_phi_w, dln_phi_w);
  std::vector<thermo::Dual> yd(ys.begin(), ys.end());
  // Only T carries a derivative seed of 1, so the derivative part of each result is d ln phi / dT
  // at constant pressure and composition.
  const std::vector<thermo::Dual> lv = thermo::ln_fugacity_coefficients<thermo::Dual>(
      *set, static_cast<int>(options[0]), thermo::Phase::vapour, thermo::Dual(T_K, 1.0), thermo::Dual(P_Pa), yd);
  const thermo::Dual& v = lv[set->water];
  // The ratio of the two coefficients is formed as a difference of logarithms: ln phi of -3 for
  // free water and -0.1 in the vapour give exp(-2.9), about 0.055.
  const double K = std::exp(ln_phi_w - v.v);
  // Tested before anything is stored, so on failure *K_water and *extra keep the caller's values.
  if (!free_water || !std::isfinite(K)) {
    tp::print_format("TK_KValuesWater-F-no free-water K-value at %g C, %g bar (above water's critical temperature?)",
                     *T, *P);
    *status = TP_STATUS_FAILED;
    return;
  }
  *K_water = K;
  // Chain rule: K is the exponential of a difference, so dK/dT is K times the difference of the
  // two temperature derivatives. The result is per kelvin, which equals per degree Celsius.
  if (extra != nullptr) *extra = K * (dln_phi_w - v.d);
}
