// A small dense linear system, as the flash solvers' Newton steps make them.
#ifndef THERMOPLATFORM_EQUILSOLVE_DENSE_SOLVE_H
#define THERMOPLATFORM_EQUILSOLVE_DENSE_SOLVE_H

#include <vector>

namespace thermo {

// Gaussian elimination with partial pivoting on the row-major m x m matrix a (m = b.size()); b
// becomes the solution. False for a singular matrix or a solution that is not finite.
bool solve_linear(std::vector<double> a, std::vector<double>& b);

}  // namespace thermo

#endif
