// The lane helpers (and the K-value model's formulas made for lanes) take and return vectors
// wider than the default target's registers; they are inlined into the kernels built for that
// width, so no call passes them across the ABI.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "evaluate/vector_exp.h"

#include <cmath>
#include <cstring>
#include <utility>

#if defined(__x86_64__) && defined(__GLIBC__)
#define LP_X86_64_GLIBC 1
#include <immintrin.h>
#else
#define LP_X86_64_GLIBC 0
#endif


namespace lp::evaluate {
namespace {

#define LP_LANES_INLINE __attribute__((always_inline)) inline
#define LP_LANES_LAMBDA __attribute__((always_inline))

// Blocks of lanes of the vector type V, built lane by lane in registers.
template <class V>
constexpr int64_t kLanes = static_cast<int64_t>(sizeof(V) / sizeof(double));

template <class V>
LP_LANES_INLINE V splat(double x) {
  V v;
  for (int64_t l = 0; l < kLanes<V>; ++l) v[l] = x;
  return v;
}

// Lane l from p[l·stride] for l < used; the spare lanes of a last, shorter block repeat lane 0,
// so every lane holds an argument of the same range.
template <class V>
LP_LANES_INLINE V gather(const double* p, int64_t stride, int64_t used) {
  V v;
  for (int64_t l = 0; l < kLanes<V>; ++l) v[l] = p[(l < used ? l : 0) * stride];
  return v;
}

// The first `used` lanes of v to out[0..used); a shorter block's lanes are stored one by one, in
// straight code (a loop would become a call of memcpy, dear for a few elements).
template <class V>
LP_LANES_INLINE void store(double* out, V v, int64_t used) {
  if (used == kLanes<V>) {
    std::memcpy(out, &v, sizeof v);
    return;
  }
  [&]<std::size_t... l>(std::index_sequence<l...>) LP_LANES_LAMBDA {
    ((static_cast<int64_t>(l) < used ? (out[l] = v[l], 0) : 0), ...);
  }(std::make_index_sequence<static_cast<std::size_t>(kLanes<V>)>{});
}

// Runs block(first, used) over whole blocks of L elements, then over the shorter rest.
template <int64_t L, class Block>
LP_LANES_INLINE void by_blocks(int64_t n, Block block) {
  int64_t first = 0;
  for (; first + L <= n; first += L) block(first, L);
  if (first < n) block(first, n - first);
}

template <class V, V (*Exp)(V)>
LP_LANES_INLINE void exp_by(double* x, int64_t n) {
  by_blocks<kLanes<V>>(n, [&](int64_t first, int64_t used) LP_LANES_LAMBDA {
    store(x + first, Exp(gather<V>(x + first, 1, used)), used);
  });
}

template <class V, V (*Exp)(V)>
LP_LANES_INLINE void vle_k_values_by(const VleRows& r) {
  // The K-value model's own formulas, lane by lane.
  const models::KState& s = r.state;
  const V zero = splat<V>(0.0);
  double* const dT = r.derivatives;
  by_blocks<kLanes<V>>(r.count, [&](int64_t first, int64_t used) LP_LANES_LAMBDA {
    const double* a = r.coefficients + first * r.stride;
    const V b = gather<V>(a + 1, r.stride, used), c = gather<V>(a + 2, r.stride, used);
    const V k = models::k_of_exp(Exp(models::k_exponent(gather<V>(a, r.stride, used), b, c, s)), s);
    if (r.K) store(r.K + first, k, used);
    if (!dT) return;
    // Each column of the block's rows is contiguous in the derivative matrix.
    store(dT + first, models::k_slope_T(b, k, s), used);
    store(dT + r.leading_dim + first, models::k_slope_P(c, k, s), used);
    store(dT + 2 * r.leading_dim + first, zero, used);
    store(dT + 3 * r.leading_dim + first, zero, used);
  });
}

using ExpKernel = void (*)(double*, int64_t);
using VleKernel = void (*)(const VleRows&);
struct Kernels {
  ExpKernel exp;
  VleKernel vle;
};

#if LP_X86_64_GLIBC

using Lanes4 = double __attribute__((vector_size(32)));
using Lanes2 = double __attribute__((vector_size(16)));

// exp of 4 lanes with AVX2 and FMA, inline in the loops (a call of the library's vector exp per
// block, with its spills, costs about as much again as this arithmetic). x = k·ln2 + r with k the
// nearest integer to x/ln2 and |r| about ln2/2 at most (ln2 in two parts, each product fused);
// exp(r) = 1 + q with q = r + r²·P(r), P the Taylor series of (exp(r) - 1 - r)/r² to its r¹¹ term
// (the first term left out, r¹⁴/14!, is below 1e-17 relative), by Estrin's scheme; the result
// 2^k·(1 + q) is rounded once. Lanes beyond |x| = 705 (where 2^k or the result would leave the
// normal range) and NaN go to the scalar exp.
#define LP_AVX2_FMA __attribute__((target("avx2,fma")))
LP_AVX2_FMA LP_LANES_INLINE __m256d c(double v) { return _mm256_set1_pd(v); }
LP_AVX2_FMA LP_LANES_INLINE __m256d fma(__m256d a, __m256d b, __m256d s) { return _mm256_fmadd_pd(a, b, s); }

LP_AVX2_FMA inline Lanes4 exp_avx2_fma(Lanes4 lanes) {
  const __m256d x = (__m256d)lanes;
  const __m256d shift = _mm256_set1_pd(0x1.8p52);  // adding it rounds to an integer in the low bits
  const __m256d t = _mm256_fmadd_pd(x, _mm256_set1_pd(0x1.71547652b82fep0), shift);  // x/ln2 + shift
  const __m256d k = _mm256_sub_pd(t, shift);
  __m256d r = _mm256_fnmadd_pd(k, _mm256_set1_pd(0x1.62e42fefa39efp-1), x);  // ln2, high part
  r = _mm256_fnmadd_pd(k, _mm256_set1_pd(0x1.abc9e3b39803fp-56), r);        // ln2, low part
  // 2^k: k + 1023 in the exponent field (the shift's own bits leave the word in the shift left).
  const __m256d scale = _mm256_castsi256_pd(
      _mm256_slli_epi64(_mm256_add_epi64(_mm256_castpd_si256(t), _mm256_set1_epi64x(1023)), 52));
  const __m256d r2 = _mm256_mul_pd(r, r), r4 = _mm256_mul_pd(r2, r2), r8 = _mm256_mul_pd(r4, r4);
  // P(r) = sum of r^j/(j+2)! for j = 0..11, in pairs, then pairs of pairs.
  const __m256d e01 = fma(c(1.0 / 6), r, c(1.0 / 2)), e23 = fma(c(1.0 / 120), r, c(1.0 / 24));
  const __m256d e45 = fma(c(1.0 / 5040), r, c(1.0 / 720)), e67 = fma(c(1.0 / 362880), r, c(1.0 / 40320));
  const __m256d e89 = fma(c(1.0 / 39916800), r, c(1.0 / 3628800));
  const __m256d e1011 = fma(c(1.0 / 6227020800.0), r, c(1.0 / 479001600));
  const __m256d f03 = fma(e23, r2, e01), f47 = fma(e67, r2, e45), f811 = fma(e1011, r2, e89);
  const __m256d P = fma(f811, r8, fma(f47, r4, f03));
  const __m256d q = fma(r2, P, r);
  const __m256d result = fma(scale, q, scale);
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), x);
  const int in_range = _mm256_movemask_pd(_mm256_cmp_pd(magnitude, _mm256_set1_pd(705.0), _CMP_LE_OQ));
  Lanes4 out = (Lanes4)result;
  if (in_range != 0xF) [[unlikely]]
    for (int l = 0; l < 4; ++l)
      if (!((in_range >> l) & 1)) out[l] = std::exp(lanes[l]);
  return out;
}

// The C library's vector exp of 2 lanes (SSE2), in the x86-64 vector function ABI.
extern "C" Lanes2 _ZGVbN2v_exp(Lanes2) noexcept;

// Flattened: the loops, built for any processor, are inlined here with the exp they call.
LP_AVX2_FMA __attribute__((flatten)) void exp_avx2(double* x, int64_t n) { exp_by<Lanes4, exp_avx2_fma>(x, n); }
LP_AVX2_FMA __attribute__((flatten)) void vle_k_values_avx2(const VleRows& r) {
  vle_k_values_by<Lanes4, exp_avx2_fma>(r);
}
void exp_sse2(double* x, int64_t n) { exp_by<Lanes2, _ZGVbN2v_exp>(x, n); }
void vle_k_values_sse2(const VleRows& r) { vle_k_values_by<Lanes2, _ZGVbN2v_exp>(r); }

// Chosen once, on the first call.
Kernels pick_kernels() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return {exp_avx2, vle_k_values_avx2};
  return {exp_sse2, vle_k_values_sse2};
}

#else

// Two lanes, each through the scalar exp.
using Lanes2 = double __attribute__((vector_size(16)));
Lanes2 scalar_exp(Lanes2 x) { return Lanes2{std::exp(x[0]), std::exp(x[1])}; }
void exp_scalar(double* x, int64_t n) { exp_by<Lanes2, scalar_exp>(x, n); }
void vle_k_values_scalar(const VleRows& r) { vle_k_values_by<Lanes2, scalar_exp>(r); }
Kernels pick_kernels() { return {exp_scalar, vle_k_values_scalar}; }

#endif

const Kernels& kernels() {
  static const Kernels chosen = pick_kernels();
  return chosen;
}

}  // namespace

void exp_in_place(double* x, int64_t n) { kernels().exp(x, n); }

void vle_k_values(const VleRows& rows) { kernels().vle(rows); }

}  // namespace lp::evaluate
