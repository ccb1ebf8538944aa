// The rigorous equilibrium-stage procedures: per-component residuals of the plain relation
// y = E·(1 + s)·K·x and of the Murphree relation y = (1 - E)·yin + E·(1 + s)·K·x, with K-values
// from the property platform on every call. All arguments by reference; the phase option is a
// blank-padded field whose length comes last. n, the first output-size entry, is the component
// count; y, x and r hold n entries. E entries past NE count as 1, yin entries past NYin as 0.
#pragma once

#include <cstdint>

namespace lp {

void SPYKX(const double* y, const int64_t* ny, const double* x, const int64_t* nx, const double* E,
           const int64_t* ne, const double* s, const double* T, const double* P, const char* phase_option,
           double* r, const int64_t* output_sizes, int64_t* status, const int64_t* host_call_record,
           int64_t phase_option_length);

void SPYKXD(const double* y, const int64_t* ny, const double* x, const int64_t* nx, const double* E,
            const int64_t* ne, const double* s, const double* T, const double* P, const char* phase_option,
            double* r, const int64_t* output_sizes, int64_t* status, const int64_t* host_call_record,
            double* derivs, const int64_t* leading_dim, const int64_t* reserved13, const int64_t* call_mode,
            int64_t phase_option_length);

void SPYKXW(const double* y, const int64_t* ny, const double* x, const int64_t* nx, const double* E,
            const int64_t* ne, const double* T, const double* P, double* r, const int64_t* output_sizes,
            int64_t* status, const int64_t* host_call_record);

void SPYKX_MURPHREE(const double* y, const int64_t* ny, const double* x, const int64_t* nx, const double* E,
                    const int64_t* ne, const double* s, const double* yin, const int64_t* nyin, const double* T,
                    const double* P, const char* phase_option, double* r, const int64_t* output_sizes,
                    int64_t* status, const int64_t* host_call_record, int64_t phase_option_length);

void SPYKX_MURPHREED(const double* y, const int64_t* ny, const double* x, const int64_t* nx, const double* E,
                     const int64_t* ne, const double* s, const double* yin, const int64_t* nyin, const double* T,
                     const double* P, const char* phase_option, double* r, const int64_t* output_sizes,
                     int64_t* status, const int64_t* host_call_record, double* derivs,
                     const int64_t* leading_dim, const int64_t* reserved13, const int64_t* call_mode,
                     int64_t phase_option_length);

void SPYKX_MURPHREEW(const double* y, const int64_t* ny, const double* x, const int64_t* nx, const double* E,
                     const int64_t* ne, const double* yin, const int64_t* nyin, const double* T, const double* P,
                     double* r, const int64_t* output_sizes, int64_t* status, const int64_t* host_call_record);

}  // namespace lp
