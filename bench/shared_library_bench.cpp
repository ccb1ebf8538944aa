// The module as a host sees it: liblocalprops.so loaded with dlopen, every procedure reached by
// dlsym and called through its packed host entry point, beside the platform the host has loaded
// (libthermoplatform.so, linked here as a host links it). Each benchmark times the module and,
// right after, a floor that stores its results where the module must store them:
//
//  - GPP0KX (call mode 4, 10 components) over 10 scalar exp calls whose results are stored, and
//    over a kernel written by hand for this one case with AVX2 and FMA (the same K, dK/dT and
//    dK/dP, and the two zero columns, from coefficients laid out for it, with 1/T_K taken once);
//  - ten SPYKXL calls (one per component) over 10 scalar exp calls with stores;
//  - a normal pFlash2_par call (refit at an unchanged state) over one TK_KValuesWithDerivs call.
//
// The data set is the module's own fit (a pFlash2_par precall at 76.85 C and 20 bar); the
// evaluations run at several states around it. The floors' coefficients are read back from the
// module's K-values and derivatives at the state, so that both take exp of the same arguments.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_host.h"
#include "bench/ratio_report.h"
#include "localprops/host_abi.h"
#include "thermoplatform/context.h"
#include "thermoplatform/platform.h"
#include "thermoplatform/thermokernel.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

const char* const kIds[] = {"METHANE", "ETHANE",  "PROPANE", "N-BUTANE", "I-BUTANE",
                            "PENTANE", "HEXANE",  "HEPTANE", "OCTANE",   "DECANE"};
constexpr int64_t kN = 10;
const std::vector<double> kLiquid{0.02, 0.04, 0.08, 0.1, 0.06, 0.12, 0.15, 0.15, 0.14, 0.14};
const std::vector<double> kVapour{0.55, 0.15, 0.1, 0.06, 0.04, 0.04, 0.03, 0.015, 0.01, 0.005};
constexpr double kFitT_C = 76.85, kFitP_bar = 20.0;

// The evaluation states (T in C, P in bar), by benchmark argument.
struct EvalState {
  double T, P;
};
constexpr EvalState kStates[] = {{76.85, 20.0}, {30.0, 60.0}, {150.0, 2.0}};

// The loaded module: its entry points by name.
struct Module {
  void* handle = nullptr;
  LM55IF_Procedure* gpl2pf = nullptr;
  LM55IF_Procedure* gpp0kx = nullptr;
  LM55IF_Procedure* spykxl = nullptr;

  Module() {
    handle = dlopen(LOCALPROPS_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      std::fprintf(stderr, "dlopen: %s\n", dlerror());
      std::exit(1);
    }
    gpl2pf = entry("LM55IF_GPL2PF");
    gpp0kx = entry("LM55IF_GPP0KX");
    spykxl = entry("LM55IF_SPYKXL");
    static bench::FixedOptions options;
    static const DLLInitializationData record{3, nullptr, &options, nullptr};
    auto wx = reinterpret_cast<int32_t (*)(const DLLInitializationData*)>(dlsym(handle, "WXInitialize"));
    if (!wx || wx(&record) != 1) {
      std::fprintf(stderr, "handshake refused\n");
      std::exit(1);
    }
  }
  LM55IF_Procedure* entry(const char* name) const {
    auto* p = reinterpret_cast<LM55IF_Procedure*>(dlsym(handle, name));
    if (!p) {
      std::fprintf(stderr, "missing %s\n", name);
      std::exit(1);
    }
    return p;
  }
};

const Module& module() {
  static const Module m;
  return m;
}

const int64_t kReserved = 0;

// One pFlash2_par instance as a host packs it: T, P, x, y, L, K, HL, HV, rhoL, rhoV, MWL, MWV,
// relaxation switch (an integer slot); input sizes of x, y, K; one output, the data-set number.
struct Flash2Packed {
  std::vector<double> in = std::vector<double>(3 * kN + 11);
  int64_t offsets[13];
  const int64_t sizes[3] = {kN, kN, kN};
  double out[1] = {0.0};
  const int64_t out_offsets[1] = {1}, out_sizes[1] = {0};
  double state[20] = {};
  int64_t record = 0, status = LP_STATUS_OK;

  explicit Flash2Packed(int64_t call_record) : record(call_record) {
    int64_t at = 1;
    const int64_t lengths[13] = {1, 1, kN, kN, 1, kN, 1, 1, 1, 1, 1, 1, 1};
    for (int k = 0; k < 13; ++k) offsets[k] = at, at += lengths[k];
    reset();
  }
  // Every timed call starts from the same inputs (a first call may rewrite P, x and y).
  void reset() {
    in[0] = kFitT_C, in[1] = kFitP_bar;
    for (int64_t i = 0; i < kN; ++i) in[2 + i] = kLiquid[i], in[2 + kN + i] = kVapour[i];
    in[2 + 2 * kN] = 0.5;
    const int64_t relaxation = 0;
    std::memcpy(&in[3 * kN + 10], &relaxation, sizeof relaxation);
  }
  void operator()(int64_t icall) {
    in[1] = kFitP_bar;
    module().gpl2pf(in.data(), sizes, out, out_sizes, offsets, out_offsets, &status, &record, state, &kReserved,
                    nullptr, &kReserved, &kReserved, &icall);
  }
};

int64_t context() {
  static const int64_t record = [] {
    const TpContextSpec definition{kIds, kN, "PENG-ROB", nullptr, nullptr};
    int64_t r = 0;
    char why[256] = "";
    if (tp_context_open(&definition, &r, why, sizeof why) != TP_OK) {
      std::fprintf(stderr, "context: %s\n", why);
      std::exit(1);
    }
    return r;
  }();
  return record;
}

// The data set of the module's fit, made once.
struct Fit {
  Flash2Packed call{context()};
  double dataset = 0.0;
  Fit() {
    call(LP_ICALL_PRECALL);
    call.reset();
    call(0);
    dataset = std::fabs(call.out[0]);
    if (call.status == LP_STATUS_FAILED || dataset < 1.0) {
      std::fprintf(stderr, "pFlash2_par failed\n");
      std::exit(1);
    }
  }
};
const Fit& fit() {
  static const Fit f;
  return f;
}

// GPP0KX packed as a host packs it: T, P, data set, phase index (integer slot) -> K(n), with a
// derivative matrix of 4 columns and a leading dimension above its rows.
struct Gpp0kxPacked {
  double in[4];
  const int64_t offsets[4] = {1, 2, 3, 4};
  std::vector<double> K = std::vector<double>(kN);
  const int64_t out_offsets[1] = {1}, out_sizes[1] = {kN};
  int64_t ld = kN + 2;
  std::vector<double> D = std::vector<double>(static_cast<std::size_t>(ld * 4));
  int64_t status = LP_STATUS_OK, mode = LP_MODE_VALUES_AND_DERIVATIVES;

  Gpp0kxPacked(EvalState s, double dataset) {
    in[0] = s.T, in[1] = s.P, in[2] = dataset;
    const int64_t phase = 1;
    std::memcpy(&in[3], &phase, sizeof phase);
  }
  void operator()() {
    module().gpp0kx(in, nullptr, K.data(), out_sizes, offsets, out_offsets, &status, &kReserved, nullptr, &kReserved,
                    D.data(), &ld, &kReserved, &mode);
  }
};

// The K-value model's coefficients (A, B, C) of every component, read back from K and its
// derivatives at T_K and P: B = -dK/dT·T_K²/K, C = dK/dP/K + 1/P, A = ln(K·P) - B/T_K - C·P.
struct Coefficients {
  std::vector<double> A, B, C;
};
Coefficients read_back(EvalState s) {
  Gpp0kxPacked call(s, fit().dataset);
  call();
  const double T_K = s.T + 273.1499938964844;
  Coefficients c;
  for (int64_t i = 0; i < kN; ++i) {
    const double K = call.K[i], dT = call.D[i], dP = call.D[call.ld + i];
    c.B.push_back(-dT * T_K * T_K / K);
    c.C.push_back(dP / K + 1.0 / s.P);
    c.A.push_back(std::log(K * s.P) - c.B.back() / T_K - c.C.back() * s.P);
  }
  return c;
}

std::vector<double> exponents(const Coefficients& c, EvalState s) {
  std::vector<double> e;
  for (int64_t i = 0; i < kN; ++i) e.push_back(c.A[i] + c.B[i] / (s.T + 273.1499938964844) + c.C[i] * s.P);
  return e;
}

// 10 scalar exp calls, each result stored.
struct ExpFloor {
  std::vector<double> args, out = std::vector<double>(kN);
  void operator()() {
    benchmark::DoNotOptimize(args.data());
    for (int64_t i = 0; i < kN; ++i) out[i] = std::exp(args[i]);
    benchmark::DoNotOptimize(out.data());
  }
};

#if defined(__x86_64__)
#define LP_BENCH_AVX2 __attribute__((target("avx2,fma"), noinline))

// The kernel written by hand for 10 components: coefficients in three arrays (a block of four
// components is one load of each), 1/T_K and 1/P once, the exp as a polynomial of degree 13 after
// a reduction by ln 2 (the lanes beyond |x| = 705 would need the scalar exp: counted, never met
// here), and the last block overlapping the one before. K and the four derivative columns stored.
LP_BENCH_AVX2 void hand_kernel(const double* A, const double* B, const double* C, const double* T, const double* P,
                               double* K, double* D, int64_t ld, int* missed) {
  double T_K = *T + 273.1499938964844, Pv = *P;
  if (T_K < 1.0) T_K = 1.0;
  if (Pv < 1e-10) Pv = 1e-10;
  const __m256d inv_T = _mm256_set1_pd(1.0 / T_K), inv_T2 = _mm256_set1_pd(1.0 / (T_K * T_K));
  const __m256d inv_P = _mm256_set1_pd(1.0 / Pv), vP = _mm256_set1_pd(Pv);
  int m = 0;
  for (int64_t first : {int64_t{0}, int64_t{4}, kN - 4}) {
    const __m256d a = _mm256_loadu_pd(A + first), b = _mm256_loadu_pd(B + first), c = _mm256_loadu_pd(C + first);
    const __m256d x = _mm256_fmadd_pd(c, vP, _mm256_fmadd_pd(b, inv_T, a));
    const __m256d shift = _mm256_set1_pd(0x1.8p52);
    const __m256d t = _mm256_fmadd_pd(x, _mm256_set1_pd(0x1.71547652b82fep0), shift);
    const __m256d k = _mm256_sub_pd(t, shift);
    __m256d r = _mm256_fnmadd_pd(k, _mm256_set1_pd(0x1.62e42fefa39efp-1), x);
    r = _mm256_fnmadd_pd(k, _mm256_set1_pd(0x1.abc9e3b39803fp-56), r);
    const __m256d scale = _mm256_castsi256_pd(
        _mm256_slli_epi64(_mm256_add_epi64(_mm256_castpd_si256(t), _mm256_set1_epi64x(1023)), 52));
#define f(v) _mm256_set1_pd(v)
    const __m256d r2 = _mm256_mul_pd(r, r), r4 = _mm256_mul_pd(r2, r2), r8 = _mm256_mul_pd(r4, r4);
    const __m256d e01 = _mm256_fmadd_pd(f(1.0 / 6), r, f(1.0 / 2)), e23 = _mm256_fmadd_pd(f(1.0 / 120), r, f(1.0 / 24));
    const __m256d e45 = _mm256_fmadd_pd(f(1.0 / 5040), r, f(1.0 / 720));
    const __m256d e67 = _mm256_fmadd_pd(f(1.0 / 362880), r, f(1.0 / 40320));
    const __m256d e89 = _mm256_fmadd_pd(f(1.0 / 39916800), r, f(1.0 / 3628800));
    const __m256d e1011 = _mm256_fmadd_pd(f(1.0 / 6227020800.0), r, f(1.0 / 479001600));
    const __m256d p = _mm256_fmadd_pd(
        _mm256_fmadd_pd(e1011, r2, e89), r8,
        _mm256_fmadd_pd(_mm256_fmadd_pd(e67, r2, e45), r4, _mm256_fmadd_pd(e23, r2, e01)));
#undef f
    const __m256d e = _mm256_fmadd_pd(scale, _mm256_fmadd_pd(r2, p, r), scale);
    m |= _mm256_movemask_pd(
        _mm256_cmp_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), x), _mm256_set1_pd(705.0), _CMP_NLE_UQ));
    const __m256d kv = _mm256_mul_pd(e, inv_P);
    _mm256_storeu_pd(K + first, kv);
    _mm256_storeu_pd(D + first, _mm256_mul_pd(_mm256_mul_pd(_mm256_sub_pd(_mm256_setzero_pd(), b), kv), inv_T2));
    _mm256_storeu_pd(D + ld + first, _mm256_mul_pd(kv, _mm256_sub_pd(c, inv_P)));
    _mm256_storeu_pd(D + 2 * ld + first, _mm256_setzero_pd());
    _mm256_storeu_pd(D + 3 * ld + first, _mm256_setzero_pd());
  }
  *missed |= m;
}

struct HandFloor {
  Coefficients c;
  double T, P;
  std::vector<double> K = std::vector<double>(kN);
  int64_t ld = kN + 2;
  std::vector<double> D = std::vector<double>(static_cast<std::size_t>(ld * 4));
  int missed = 0;
  void operator()() {
    hand_kernel(c.A.data(), c.B.data(), c.C.data(), &T, &P, K.data(), D.data(), ld, &missed);
    benchmark::DoNotOptimize(K.data());
    benchmark::DoNotOptimize(D.data());
  }
};
#endif

void BM_GPP0KX_over_exp(benchmark::State& state) {
  const EvalState s = kStates[state.range(0)];
  Gpp0kxPacked call(s, fit().dataset);
  ExpFloor floor{exponents(read_back(s), s)};
  const double per_call = bench::ns_per_iteration(state, call);
  if (call.status == LP_STATUS_FAILED) state.SkipWithError("GPP0KX refused the call");
  const double floor_ns = bench::ns_per_call(state.iterations(), floor);
  state.counters["exp10_ns"] = floor_ns;
  state.counters["ratio"] = per_call / floor_ns;
}

#if defined(__x86_64__)
void BM_GPP0KX_over_hand_kernel(benchmark::State& state) {
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
    state.SkipWithError("no AVX2 and FMA");
    return;
  }
  const EvalState s = kStates[state.range(0)];
  Gpp0kxPacked call(s, fit().dataset);
  HandFloor floor{read_back(s), s.T, s.P};
  const double per_call = bench::ns_per_iteration(state, call);
  if (call.status == LP_STATUS_FAILED) state.SkipWithError("GPP0KX refused the call");
  const double floor_ns = bench::ns_per_call(state.iterations(), floor);
  if (floor.missed) state.SkipWithError("the hand-written kernel left its range");
  state.counters["hand_ns"] = floor_ns;
  state.counters["ratio"] = per_call / floor_ns;
}
#endif

// A 40-character text field in the input vector.
void put_text(double* slots, const char* text) {
  char field[40];
  std::memset(field, ' ', sizeof field);
  std::memcpy(field, text, std::strlen(text));
  std::memcpy(slots, field, sizeof field);
}

// Ten SPYKXL calls, one per component (y, x, E, s, T, P, component id in 5 slots, data set,
// liquid phase index as an integer slot), each with its own derivative row.
struct TenSpykxl {
  std::vector<std::vector<double>> in = std::vector<std::vector<double>>(kN, std::vector<double>(14));
  const int64_t offsets[9] = {1, 2, 3, 4, 5, 6, 7, 12, 13};
  const int64_t out_offsets[1] = {1};
  std::vector<double> r = std::vector<double>(kN), derivs = std::vector<double>(kN * 9);
  const int64_t ld = 1, mode = LP_MODE_VALUES_AND_DERIVATIVES;
  int64_t record, status = LP_STATUS_OK;

  TenSpykxl(EvalState s, double dataset) : record(context()) {
    const int64_t phase = 1;
    for (int64_t i = 0; i < kN; ++i) {
      std::vector<double>& v = in[static_cast<std::size_t>(i)];
      v[0] = kVapour[i], v[1] = kLiquid[i], v[2] = 1.0, v[3] = 0.0, v[4] = s.T, v[5] = s.P;
      put_text(&v[6], kIds[i]);
      v[11] = dataset;
      std::memcpy(&v[12], &phase, sizeof phase);
    }
  }
  void operator()() {
    for (int64_t i = 0; i < kN; ++i) {
      int64_t call_status = LP_STATUS_OK;
      module().spykxl(in[static_cast<std::size_t>(i)].data(), nullptr, &r[static_cast<std::size_t>(i)], nullptr,
                      offsets, out_offsets, &call_status, &record, nullptr, &kReserved,
                      &derivs[static_cast<std::size_t>(9 * i)], &ld, &kReserved, &mode);
      if (call_status != LP_STATUS_OK) status = call_status;
    }
  }
};

void BM_10_SPYKXL_over_exp(benchmark::State& state) {
  const EvalState s = kStates[state.range(0)];
  TenSpykxl local(s, fit().dataset);
  ExpFloor floor{exponents(read_back(s), s)};
  const double per_call = bench::ns_per_iteration(state, local);
  if (local.status != LP_STATUS_OK) state.SkipWithError("SPYKXL failed");
  const double floor_ns = bench::ns_per_call(state.iterations(), floor);
  state.counters["exp10_ns"] = floor_ns;
  state.counters["ratio"] = per_call / floor_ns;
}

void BM_pFlash2_par_over_KValuesWithDerivs(benchmark::State& state) {
  Flash2Packed& refit = const_cast<Flash2Packed&>(fit().call);
  const double per_fit = bench::ns_per_iteration(state, [&] { refit(0); });
  if (refit.status == LP_STATUS_FAILED) state.SkipWithError("pFlash2_par failed");
  const int64_t sizes[] = {kN}, ld = kN, columns = 2 * kN + 2, request = 4, record = context();
  std::vector<double> K(kN), D(ld * columns);
  const double T = kFitT_C, P = kFitP_bar;
  int64_t status = LP_STATUS_OK;
  const double floor_ns = bench::ns_per_call(state.iterations(), [&] {
    status = LP_STATUS_OK;
    TK_KValuesWithDerivs(&T, &P, kLiquid.data(), &kN, kVapour.data(), &kN, K.data(), sizes, &status, &record,
                         D.data(), &ld, &columns, &request);
    benchmark::DoNotOptimize(D.data());
  });
  if (status == LP_STATUS_FAILED) state.SkipWithError("TK_KValuesWithDerivs failed");
  state.counters["KValuesWithDerivs_ns"] = floor_ns;
  state.counters["ratio"] = per_fit / floor_ns;
}

BENCHMARK(BM_GPP0KX_over_exp)->DenseRange(0, 2);
#if defined(__x86_64__)
BENCHMARK(BM_GPP0KX_over_hand_kernel)->DenseRange(0, 2);
#endif
BENCHMARK(BM_10_SPYKXL_over_exp)->DenseRange(0, 2);
BENCHMARK(BM_pFlash2_par_over_KValuesWithDerivs);

}  // namespace

int main(int argc, char** argv) {
  const int result = bench::run_with_ratios(argc, argv, [](const bench::RatioReporter& r) {
    char name[64], meaning[160];
    for (int k = 0; k < 3; ++k) {
      const EvalState s = kStates[k];
      std::snprintf(name, sizeof name, "BM_GPP0KX_over_exp/%d", k);
      std::snprintf(meaning, sizeof meaning, "GPP0KX mode 4, 10 comp., %g C %g bar / 10 scalar exp (goal <= 1.0)", s.T,
                    s.P);
      r.print(name, meaning);
      std::snprintf(name, sizeof name, "BM_GPP0KX_over_hand_kernel/%d", k);
      std::snprintf(meaning, sizeof meaning, "GPP0KX mode 4, 10 comp., %g C %g bar / hand AVX2 kernel (goal <= 1.6)",
                    s.T, s.P);
      r.print(name, meaning);
      std::snprintf(name, sizeof name, "BM_10_SPYKXL_over_exp/%d", k);
      std::snprintf(meaning, sizeof meaning, "10 SPYKXL, %g C %g bar / 10 scalar exp (goal <= 10)", s.T, s.P);
      r.print(name, meaning);
    }
    r.print("BM_pFlash2_par_over_KValuesWithDerivs",
            "normal pFlash2_par / TK_KValuesWithDerivs, 10 comp. (goal <= 0.3)");
  });
  tp_platform_reset();
  return result;
}
