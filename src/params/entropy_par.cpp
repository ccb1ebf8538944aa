// pLiq_Entr_par (GPLLSP), pVap_Entr_par (GPLVSP), pWat_Entr_par (GPLWSP): the per-component
// entropy models of a liquid mixture (in ln T), of a vapour mixture (in ln T and ln P) and of
// pure free water (in ln T), which the entropy evaluation procedures read. They differ only in
// their table entry below.
#include <cmath>
#include <cstdint>

#include "hostlink/export_guard.h"
#include "localprops/host_abi.h"
#include "params/one_phase.h"
#include "params/procedures.h"

namespace lp::params {
namespace {

using datasets::Member;
using namespace rigorous;

enum LiquidBlock { kASL };
constexpr BlockLayout kLiquidLayout[] = {{"ASL", Member::ASL, true, 2}};
enum VapourBlock { kASV };
constexpr BlockLayout kVapourLayout[] = {{"ASV", Member::ASV, true, 3}};
// The water block is not per component, so it has a single row whatever the component count is,
// and its values are addressed with i = 1.
enum WaterBlock { kASW };
constexpr BlockLayout kWaterLayout[] = {{"ASW", Member::ASW, false, 2}};

double to_host_entropy(double s) { return TK_EntropyToHost(&s); }

// Brings SALPAR's liquid coefficients into host component order first and converts units
// afterwards, value by value. Column 1 is the intercept and column 2 the factor of ln T.
void liquid_to_host(const PlatformCall& setup, const SalparResult& r, Params& p) {
  const auto a = host_order(setup, r.sl1_a.data(), p.n()), b = host_order(setup, r.sl1_b.data(), p.n());
  for (int64_t i = 1; i <= p.n(); ++i) {
    const auto u = static_cast<std::size_t>(i - 1);
    p(kASL, i, 1) = to_host_entropy(a[u]);
    p(kASL, i, 2) = to_host_entropy(b[u]);
  }
  // Marks the block for the tolerance test with no relaxation. Without this call its values would
  // be stored but not tested.
  p.test(kASL);
}

// SALPAR's intercept goes with ln P in pascal; the stored one with ln P in bar.
void vapour_to_host(const PlatformCall& setup, const SalparResult& r, Params& p) {
  const auto a = host_order(setup, r.sv_a.data(), p.n()), b = host_order(setup, r.sv_b.data(), p.n()), c = host_order(setup, r.sv_c.data(), p.n());
  for (int64_t i = 1; i <= p.n(); ++i) {
    const auto u = static_cast<std::size_t>(i - 1);
    // With s = a + b ln T + c ln P and ln P(Pa) = ln P(bar) + ln(1e5), the constant part c *
    // 11.513 moves into the intercept. For c = -8.314 the shift is about -95.72. It is added
    // before the conversion, while a and c are still in the same units; b and c themselves do not
    // change with the pressure unit.
    p(kASV, i, 1) = to_host_entropy(a[u] + kLnPascalPerBar * c[u]);
    p(kASV, i, 2) = to_host_entropy(b[u]);
    p(kASV, i, 3) = to_host_entropy(c[u]);
  }
  p.test(kASV);
}

// Pure water has one scalar per coefficient, so there is no component order to restore and the
// setup is not needed.
void water_to_host(const PlatformCall&, const SalparResult& r, Params& p) {
  p(kASW, 1, 1) = to_host_entropy(r.sw_a);
  p(kASW, 1, 2) = to_host_entropy(r.sw_b);
  p.test(kASW);
}

// Each procedure has one block, tested whole.
const OnePhaseProcedure kLiquid{
    .procedure = {.name = "pLiq_Entr_par/GPLLSP", .flags = request(2, 0, 0, 0), .status_one_on_entry = true},
    .layout = kLiquidLayout,
    .host_word = Work::kLiquid1Host,
    .kernel_word = Work::kLiquid1,
    .to_host = liquid_to_host};
// The three descriptions differ in which argument of request is 2: the fourth here, the first for
// the liquid, the third for water. It has to agree with to_host, which reads just the results of
// its own phase. The designated initializers must follow the order in which the members are
// declared.
const OnePhaseProcedure kVapour{
    .procedure = {.name = "pVap_Entr_par/GPLVSP", .flags = request(0, 0, 0, 2), .status_one_on_entry = true},
    .layout = kVapourLayout,
    .host_word = Work::kVapourHost,
    .kernel_word = Work::kVapour,
    .to_host = vapour_to_host};
// host_word and kernel_word are left out, so they keep the defaults of OnePhaseProcedure.
const OnePhaseProcedure kWater{
    .procedure = {.name = "pWat_Entr_par/GPLWSP", .flags = request(0, 0, 2, 0), .status_one_on_entry = true},
    .layout = kWaterLayout,
    .to_host = water_to_host};

}  // namespace

// The sizes and the call phase are dereferenced here, so nx and icall must not be null. The
// unnamed argument only holds its place in the host's argument order.
void gpllsp(const double* T, const double* P, const double* x, const int64_t* nx, double* dataset, int64_t* status,
            const int64_t* host_call_record, double* state, const int64_t*, const int64_t* icall) {
  one_phase_par(kLiquid, *T, *P, x, *nx, dataset, status, host_call_record, state, *icall);
}

void gplvsp(const double* T, const double* P, const double* y, const int64_t* ny, double* dataset, int64_t* status,
            const int64_t* host_call_record, double* state, const int64_t*, const int64_t* icall) {
  one_phase_par(kVapour, *T, *P, y, *ny, dataset, status, host_call_record, state, *icall);
}

// Water has no composition, so a null vector of size 0 goes to the shared one_phase_par.
void gplwsp(const double* T, const double* P, double* dataset, int64_t* status, const int64_t* host_call_record,
            double* state, const int64_t*, const int64_t* icall) {
  one_phase_par(kWater, *T, *P, nullptr, 0, dataset, status, host_call_record, state, *icall);
}

}  // namespace lp::params

// guarded also gets the status pointer, which GPLSETAH, having no status argument, passes as null.
extern "C" void GPLLSP(const double* T, const double* P, const double* x, const int64_t* nx, double* dataset,
                       int64_t* status, const int64_t* host_call_record, double* state, const int64_t* unread8,
                       const int64_t* icall) {
  lp::guarded("GPLLSP", status,
              [&] { lp::params::gpllsp(T, P, x, nx, dataset, status, host_call_record, state, unread8, icall); });
}

extern "C" void GPLVSP(const double* T, const double* P, const double* y, const int64_t* ny, double* dataset,
                       int64_t* status, const int64_t* host_call_record, double* state, const int64_t* unread8,
                       const int64_t* icall) {
  lp::guarded("GPLVSP", status,
              [&] { lp::params::gplvsp(T, P, y, ny, dataset, status, host_call_record, state, unread8, icall); });
}

// Without the composition and its size the later arguments move up by two places, so the unread
// one is number 6, counted from zero, instead of 8.
extern "C" void GPLWSP(const double* T, const double* P, double* dataset, int64_t* status,
                       const int64_t* host_call_record, double* state, const int64_t* unread6, const int64_t* icall) {
  lp::guarded("GPLWSP", status,
              [&] { lp::params::gplwsp(T, P, dataset, status, host_call_record, state, unread6, icall); });
}
