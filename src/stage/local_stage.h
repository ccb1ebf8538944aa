// The data-set equilibrium-stage procedures (host name "pyKx"): the residual of one component's
// equilibrium relation from the local K-value model of a data set, ln(K·P) = k1 + k2/T_K + k3·P,
// with its derivatives. All arguments by reference; the component identifier is a blank-padded
// field whose length comes last; the liquid phase index is a 64-bit integer.
#pragma once

#include <cstdint>

namespace lp {

// y = E·(1 + s)·K·x. Derivative row: columns 1 to 9 (y, x, E, s, T, P, identifier, data-set
// number, phase index).
void SPYKXL(const double* y, const double* x, const double* E, const double* s, const double* T, const double* P,
            const char* component_id, const double* dataset, const int64_t* phase, double* r, int64_t* status,
            const int64_t* host_call_record, double* derivs, const int64_t* leading_dim, const int64_t* reserved13,
            const int64_t* call_mode, int64_t component_id_length);

// Murphree: y = (1 - E)·yin + E·(1 + s)·K·x. Derivative row: columns 1 to 10 (y, x, E, s, yin,
// T, P, identifier, data-set number, phase index).
void SPYKX_MURPHREEL(const double* y, const double* x, const double* E, const double* s, const double* yin,
                     const double* T, const double* P, const char* component_id, const double* dataset,
                     const int64_t* phase, double* r, int64_t* status, const int64_t* host_call_record,
                     double* derivs, const int64_t* leading_dim, const int64_t* reserved13, const int64_t* call_mode,
                     int64_t component_id_length);

}  // namespace lp
