#include "evaluate/vector_exp.h"

#include <cmath>

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__OPTIMIZE__)
// The C library's declaration of exp names its vector forms only under -ffast-math; this one
// names them for this loop alone (the module keeps strict floating point everywhere else). The
// clones pick the vector width when the library is loaded: 4 doubles with AVX2, else 2. (An
// AVX-512 clone measured no faster for the counts a stage has, and wide vectors can slow the
// host's own code around the call.)
extern "C" __attribute__((simd("notinbranch"))) double exp(double) noexcept;
#define LP_VECTOR_EXP_CLONES __attribute__((target_clones("avx2", "default")))
#define LP_VECTOR_LOOP _Pragma("omp simd")
#else
#define LP_VECTOR_EXP_CLONES
#define LP_VECTOR_LOOP
#endif

namespace lp::evaluate {

namespace {

// Below this count a vector call costs more time than the scalar calls it replaces (measured
// one call at a time, as a procedure makes them).
constexpr int64_t kFewestForVector = 4;

LP_VECTOR_EXP_CLONES void vector_exp(double* x, int64_t n) {
  LP_VECTOR_LOOP
  for (int64_t i = 0; i < n; ++i) x[i] = exp(x[i]);
}

}  // namespace

void exp_in_place(double* x, int64_t n) {
  if (n < kFewestForVector) {
    for (int64_t i = 0; i < n; ++i) x[i] = std::exp(x[i]);
    return;
  }
  vector_exp(x, n);
}

}  // namespace lp::evaluate
