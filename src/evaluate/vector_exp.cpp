// The lane helpers (and the K-value model's formulas made for lanes) take and return vectors
// wider than the default target's registers; they are inlined into the kernels built for that
// width, so no call passes them across the ABI.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "evaluate/vector_exp.h"

#include <bit>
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

// Runs block(first) over blocks of L elements that cover 0..n (n at least L): whole blocks, the
// last one ending at n, so that it overlaps the one before when L does not divide n. For loops
// whose outputs are not their inputs: an element in two blocks is computed twice from the same
// arguments and written twice with the same value.
template <int64_t L, class Block>
LP_LANES_INLINE void by_whole_blocks(int64_t n, Block block) {
  int64_t first = 0;
  for (; first + L < n; first += L) block(first);
  block(n - L);
}

// The coefficients (a0, a1, a2) of one block of components, a lane each.
template <class V>
struct Triples {
  V a0, a1, a2;
};

// Lanes l < used from the triple at a + l·stride, the spare lanes repeating lane 0.
template <class V>
LP_LANES_INLINE Triples<V> gather_triples(const double* a, int64_t stride, int64_t used) {
  return {gather<V>(a, stride, used), gather<V>(a + 1, stride, used), gather<V>(a + 2, stride, used)};
}

// A whole block of triples side by side (stride 3): three full loads, the components' triples
// running across them, sorted into lanes by blends and one permutation each.
template <class V>
LP_LANES_INLINE Triples<V> load_packed_triples(const double* a) {
  V m0, m1, m2;
  std::memcpy(&m0, a, sizeof m0);
  std::memcpy(&m1, a + kLanes<V>, sizeof m1);
  std::memcpy(&m2, a + 2 * kLanes<V>, sizeof m2);
  if constexpr (kLanes<V> == 2) {
    // m0 = (A0 B0), m1 = (C0 A1), m2 = (B1 C1)
    return {__builtin_shufflevector(m0, m1, 0, 3), __builtin_shufflevector(m0, m2, 1, 2),
            __builtin_shufflevector(m1, m2, 0, 3)};
  } else {
    static_assert(kLanes<V> == 4, "blocks of 2 or 4 lanes");
    // m0 = (A0 B0 C0 A1), m1 = (B1 C1 A2 B2), m2 = (C2 A3 B3 C3)
    const V a = __builtin_shufflevector(__builtin_shufflevector(m0, m1, 0, 1, 6, 3), m2, 0, 5, 2, 3);  // A0 A3 A2 A1
    const V b = __builtin_shufflevector(__builtin_shufflevector(m0, m1, 4, 1, 2, 7), m2, 0, 1, 6, 3);  // B1 B0 B3 B2
    const V c = __builtin_shufflevector(__builtin_shufflevector(m0, m1, 0, 5, 2, 3), m2, 4, 1, 2, 7);  // C2 C1 C0 C3
    return {__builtin_shufflevector(a, a, 0, 3, 2, 1), __builtin_shufflevector(b, b, 1, 0, 3, 2),
            __builtin_shufflevector(c, c, 2, 1, 0, 3)};
  }
}

// exp of a block as the K-value loop takes it: an exp that may leave lanes beyond its range
// wrong, adding them to `missed` (non-zero when any was), so that the loop takes the exact exp
// only after a pass that missed some (a call in the loop would make every block spill).
template <class V>
using BlockExp = V (*)(V, int& missed);
// An exp whose every lane is right, in that form.
template <class V, V (*Exp)(V)>
LP_LANES_INLINE V every_lane(V x, int&) {
  return Exp(x);
}

// The rows the K-value loop writes, copied out of VleRows: the stores go through double*, which
// the compiler must assume may reach VleRows' fields, and would reload them after every store.
struct VleOutputs {
  models::KState s;
  int64_t count;
  double* K;
  double* dT;
  int64_t ld;
  double inv_T;  // the rounded 1/T_K, formed only for an exponent that reads it
};

// How a pass forms the exponent a0 + a1/T_K + a2·P of a block.
template <class V>
using ExponentOf = V (*)(const Triples<V>&, const VleOutputs&);

// The exponent as the scalar formula forms it.
template <class V>
LP_LANES_INLINE V divided_exponent(const Triples<V>& a, const VleOutputs& o) {
  return models::k_exponent(a.a0, a.a1, a.a2, o.s);
}

// The K-value model's own formulas, lane by lane, for the coefficients that load(first, used)
// gives: those of components first..first+used (counted from 0). Exponent forms a0 + a1/T_K +
// a2·P with the same value as the scalar formula.
template <class V, BlockExp<V> Exp, ExponentOf<V> Exponent, class Load>
LP_LANES_INLINE void vle_k_values_pass(const VleOutputs& o, Load load, int& missed) {
  const V zero = splat<V>(0.0);
  const models::KState& s = o.s;
  auto block = [&](int64_t first, int64_t used) LP_LANES_LAMBDA {
    const Triples<V> a = load(first, used);
    const V k = models::k_of_exp(Exp(Exponent(a, o), missed), s);
    if (o.K) store(o.K + first, k, used);
    if (!o.dT) return;
    // Each column of the block's rows is contiguous in the derivative matrix.
    store(o.dT + first, models::k_slope_T(a.a1, k, s), used);
    store(o.dT + o.ld + first, models::k_slope_P(a.a2, k, s), used);
    store(o.dT + 2 * o.ld + first, zero, used);
    store(o.dT + 3 * o.ld + first, zero, used);
  };
  if (o.count < kLanes<V>) {
    if (o.count > 0) block(0, o.count);
    return;
  }
  by_whole_blocks<kLanes<V>>(o.count, [&](int64_t first) LP_LANES_LAMBDA { block(first, kLanes<V>); });
}

// A pass with Fast (and its exponent), and when it missed lanes a second pass over all rows with
// Exact and the exponent by division: a lane that is not a number or beyond the fast exp's range
// takes the scalar formula's every step.
template <class V, BlockExp<V> Fast, V (*Exact)(V), ExponentOf<V> FastExponent, class Load>
LP_LANES_INLINE void vle_k_values_of(const VleRows& r, Load load) {
  // The reciprocal costs a division on every call: only the exponent without one needs it.
  const double inv_T = FastExponent == divided_exponent<V> ? 0.0 : 1.0 / r.state.T_K;
  const VleOutputs o{r.state, r.count, r.K, r.derivatives, r.leading_dim, inv_T};
  int missed = 0;
  vle_k_values_pass<V, Fast, FastExponent>(o, load, missed);
  if (missed != 0) [[unlikely]]
    vle_k_values_pass<V, every_lane<V, Exact>, divided_exponent<V>>(o, load, missed);
}

template <class V, BlockExp<V> Fast, V (*Exact)(V),
          ExponentOf<V> FastExponent = divided_exponent<V>>
LP_LANES_INLINE void vle_k_values_by(const VleRows& r) {
  const double* const coefficients = r.coefficients;
  const int64_t stride = r.stride;
  // Triples side by side, as a data set holds them, load whole blocks at once; fewer components
  // than lanes make no whole block.
  if (stride == 3 && r.count >= kLanes<V>)
    return vle_k_values_of<V, Fast, Exact, FastExponent>(r, [coefficients](int64_t first, int64_t) LP_LANES_LAMBDA {
      return load_packed_triples<V>(coefficients + 3 * first);
    });
  vle_k_values_of<V, Fast, Exact, FastExponent>(r, [coefficients, stride](int64_t first, int64_t used) LP_LANES_LAMBDA {
    return gather_triples<V>(coefficients + first * stride, stride, used);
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
LP_AVX2_FMA LP_LANES_INLINE __m256d fma(__m256d a, __m256d b, __m256d s) { return _mm256_fmadd_pd(a, b, s); }

// The constants of the exp below, each in four lanes. The loops run a few blocks per call: held in
// registers across them, the constants would crowd out the blocks' own values and be spilled to
// the stack and reloaded on every call; read from this table where each is used, each is one
// operand of its instruction.
enum ExpConstant : int {
  kShift, kLog2e, kLn2High, kLn2Low, kBias, kSignBit, kRangeEnd,
  kP0, kP1, kP2, kP3, kP4, kP5, kP6, kP7, kP8, kP9, kP10, kP11, kExpConstants
};
#define LP_FOUR(v) {v, v, v, v}
alignas(32) constexpr double kExpTable[kExpConstants][4] = {
    LP_FOUR(0x1.8p52),  // adding it rounds to an integer in the low bits
    LP_FOUR(0x1.71547652b82fep0), LP_FOUR(0x1.62e42fefa39efp-1), LP_FOUR(0x1.abc9e3b39803fp-56),
    LP_FOUR(std::bit_cast<double>(int64_t{1023})),  // the exponent bias, as a 64-bit integer
    LP_FOUR(-0.0), LP_FOUR(705.0),
    // 1/(j+2)! for j = 0..11
    LP_FOUR(1.0 / 2), LP_FOUR(1.0 / 6), LP_FOUR(1.0 / 24), LP_FOUR(1.0 / 120), LP_FOUR(1.0 / 720),
    LP_FOUR(1.0 / 5040), LP_FOUR(1.0 / 40320), LP_FOUR(1.0 / 362880), LP_FOUR(1.0 / 3628800),
    LP_FOUR(1.0 / 39916800), LP_FOUR(1.0 / 479001600), LP_FOUR(1.0 / 6227020800.0)};
#undef LP_FOUR

// The arithmetic, right for the lanes within its range; the lanes beyond it are added to missed.
LP_AVX2_FMA inline Lanes4 exp_avx2_fma_within(Lanes4 lanes, int& missed) {
  const double(*table)[4] = kExpTable;
  __asm__("" : "+r"(table));  // an address the compiler cannot see through: nothing is hoisted
#define k_(i) _mm256_load_pd(table[i])
  const __m256d x = (__m256d)lanes;
  const __m256d t = _mm256_fmadd_pd(x, k_(kLog2e), k_(kShift));  // x/ln2 + shift
  const __m256d k = _mm256_sub_pd(t, k_(kShift));
  __m256d r = _mm256_fnmadd_pd(k, k_(kLn2High), x);  // ln2, high part
  r = _mm256_fnmadd_pd(k, k_(kLn2Low), r);           // ln2, low part
  // 2^k: k + 1023 in the exponent field (the shift's own bits leave the word in the shift left).
  const __m256d scale = _mm256_castsi256_pd(
      _mm256_slli_epi64(_mm256_add_epi64(_mm256_castpd_si256(t), _mm256_castpd_si256(k_(kBias))), 52));
  const __m256d r2 = _mm256_mul_pd(r, r), r4 = _mm256_mul_pd(r2, r2), r8 = _mm256_mul_pd(r4, r4);
  // P(r) = sum of r^j/(j+2)! for j = 0..11, in pairs, then pairs of pairs.
  const __m256d e01 = fma(k_(kP1), r, k_(kP0)), e23 = fma(k_(kP3), r, k_(kP2));
  const __m256d e45 = fma(k_(kP5), r, k_(kP4)), e67 = fma(k_(kP7), r, k_(kP6));
  const __m256d e89 = fma(k_(kP9), r, k_(kP8)), e1011 = fma(k_(kP11), r, k_(kP10));
  const __m256d f03 = fma(e23, r2, e01), f47 = fma(e67, r2, e45), f811 = fma(e1011, r2, e89);
  const __m256d P = fma(f811, r8, fma(f47, r4, f03));
  const __m256d q = fma(r2, P, r);
  const __m256d result = fma(scale, q, scale);
  const __m256d magnitude = _mm256_andnot_pd(k_(kSignBit), x);
  missed |= _mm256_movemask_pd(_mm256_cmp_pd(magnitude, k_(kRangeEnd), _CMP_NLE_UQ));
#undef k_
  return (Lanes4)result;
}

// Every lane: those beyond the range through the scalar exp.
LP_AVX2_FMA inline Lanes4 exp_avx2_fma(Lanes4 lanes) {
  int missed = 0;
  Lanes4 out = exp_avx2_fma_within(lanes, missed);
  if (missed != 0) [[unlikely]]
    for (int l = 0; l < 4; ++l)
      if ((missed >> l) & 1) out[l] = std::exp(lanes[l]);
  return out;
}

// The exponent a0 + a1/T_K + a2·P without a division: q = a1·(1/T_K) rounded, its remainder
// a1 - q·T_K exact in one fused step, and q corrected by remainder·(1/T_K) in another. With 1/T_K
// the rounded reciprocal, the corrected q is the rounded quotient a1/T_K itself (the division's
// own result), so the exponent, and K, are those of the scalar formula. A coefficient that is
// not finite makes the remainder not a number; the lane is then missed by the exp and the pass
// taken again with the division.
LP_AVX2_FMA inline Lanes4 corrected_quotient_exponent(const Triples<Lanes4>& a, const VleOutputs& o) {
  const models::KState& s = o.s;
  const __m256d a1 = (__m256d)a.a1, T = _mm256_set1_pd(s.T_K), inv_T = _mm256_set1_pd(o.inv_T);
  const __m256d q = _mm256_mul_pd(a1, inv_T);
  const __m256d quotient = _mm256_fmadd_pd(_mm256_fnmadd_pd(q, T, a1), inv_T, q);
  return (Lanes4)_mm256_add_pd(_mm256_add_pd((__m256d)a.a0, quotient),
                                _mm256_mul_pd((__m256d)a.a2, _mm256_set1_pd(s.P)));
}

// The C library's vector exp of 2 lanes (SSE2), in the x86-64 vector function ABI.
extern "C" Lanes2 _ZGVbN2v_exp(Lanes2) noexcept;

// Flattened: the loops, built for any processor, are inlined here with the exp they call.
LP_AVX2_FMA __attribute__((flatten)) void exp_avx2(double* x, int64_t n) { exp_by<Lanes4, exp_avx2_fma>(x, n); }
LP_AVX2_FMA __attribute__((flatten)) void vle_k_values_avx2(const VleRows& r) {
  vle_k_values_by<Lanes4, exp_avx2_fma_within, exp_avx2_fma, corrected_quotient_exponent>(r);
}
void exp_sse2(double* x, int64_t n) { exp_by<Lanes2, _ZGVbN2v_exp>(x, n); }
void vle_k_values_sse2(const VleRows& r) {
  vle_k_values_by<Lanes2, every_lane<Lanes2, _ZGVbN2v_exp>, _ZGVbN2v_exp>(r);
}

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
void vle_k_values_scalar(const VleRows& r) { vle_k_values_by<Lanes2, every_lane<Lanes2, scalar_exp>, scalar_exp>(r); }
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
