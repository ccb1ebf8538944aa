// exp over a whole vector of arguments, for the evaluation loops that take one exponential per
// component. Built with gcc on x86-64 the loop goes through the C library's vector exp (libmvec),
// 4 or 2 doubles at a time as the processor allows; elsewhere it is the scalar exp, element by
// element. The vector exp may differ from the scalar one in the last places; the tests bound the
// difference over a table of arguments.
#pragma once

#include <cstdint>

namespace lp::evaluate {

// x[i] = exp(x[i]) for i < n.
void exp_in_place(double* x, int64_t n);

}  // namespace lp::evaluate
