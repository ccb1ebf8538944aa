// The evaluation loops that take one exponential per component, vectorised on x86-64 with glibc:
// 4 doubles at a time through the module's own exp where the processor has AVX2 and FMA, else 2
// through the C library's vector exp (libmvec); elsewhere the scalar exp, element by element. The
// vector exps may differ from the scalar one in the last places; the tests bound the difference
// over a table of arguments.
#pragma once

#include <cstdint>

#include "procif/local_models.h"

namespace lp::evaluate {

// x[i] = exp(x[i]) for i < n.
void exp_in_place(double* x, int64_t n);

// The vapour-liquid K-value rows of components 1..count at the clamped T_K and P:
//   K(i) = exp(A + B/T_K + C·P) / P,  dK/dT = -B·K / T_K²,  dK/dP = K·(C - 1/P),
// with the coefficients A, B, C of component i at coefficients + (i-1)·stride. K (when not null)
// receives the values; derivatives (when not null) the four columns of each row in a column-major
// matrix of leading dimension leading_dim: dK/dT, dK/dP and two columns of zeros. The outputs must
// not overlap the coefficients: the loop may compute a row twice (a last block of lanes ending at
// count overlaps the one before) and writes it twice, with the same values.
struct VleRows {
  const double* coefficients;
  int64_t stride;
  int64_t count;
  models::KState state;  // T_K and P, raised to their floors, and their reciprocals
  double* K;
  double* derivatives;
  int64_t leading_dim;
};
void vle_k_values(const VleRows& rows);

}  // namespace lp::evaluate
