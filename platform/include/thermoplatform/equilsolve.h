/*
 * Flash and liquid-split solvers.
 *
 * Part of the platform's API (thermoplatform/platform.h includes every part); the conventions
 * of every operation (arguments by reference, text lengths, status codes, kernel and host order
 * and units) are set out there.
 */
#ifndef THERMOPLATFORM_EQUILSOLVE_H
#define THERMOPLATFORM_EQUILSOLVE_H

#include <stdint.h>

#include "thermoplatform/api_begin.h"

/*
 * Flash (29 arguments). The module uses it only for a bubble point at given temperature:
 *  1 kind (5: temperature and vapour fraction given, pressure sought);  2 T [K];
 *  3 vapour fraction (0: bubble point);  4 feed mole fractions (n);  5 n;  6 component list;
 *  7 flash specification (phase set: 2 vapour-liquid, 3 vapour-liquid-liquid, 12 vapour-liquid
 *    with free water);  8 diagnostic level (a copy of HS_GLOBAL[7]);  9 iteration limit (h2);
 * 10 tolerance (10^-h3);  11 property-option record;  12, 13 HS_USER_CONTROL words 6 and 7;
 * 14 h1;  15 out: vapour fraction reached;  16 out: pressure [Pa];  17 out: enthalpy of the feed
 *    at the solution [J/kmol];  18 out: second-liquid fraction;  19 out: iterations used;
 * 20 out: K-values (n; TK_FLASH_OFFSETS word 3);  21, 22 out: first and second liquid
 *    compositions (n each);  23 out: incipient-phase composition (n);  24, 25 out: liquid and
 *    vapour fugacity coefficients (n each; TK_FLASH_OFFSETS words 4, 5);  26 initial-estimate
 *    flag (0: none; 1: argument 20 holds starting K-values);  27, 28 work (TK_FLASH_OFFSETS
 *    words 16, 17, 3n + 10 reals each);  29 flash status: callers set -1; 0 converged,
 *    1 converged loosely, 2 or more failed (see TK_FlashErrorHandler).
 */
void EQ_Flash(const int64_t* kind, const double* T_K, const double* vapour_fraction, const double* feed,
              const int64_t* n, const int64_t* components, const int64_t* flash_specification,
              const int64_t* diagnostic_level, const int64_t* iteration_limit, const double* tolerance,
              const int64_t* options, const double* user_control6, const double* user_control7,
              const int64_t* h1, double* vapour_fraction_out, double* P_Pa, double* h_feed,
              double* liquid2_fraction, double* iterations, double* K, double* x_liquid1, double* x_liquid2,
              double* y_incipient, double* phi_liquid, double* phi_vapour, const int64_t* initial_estimate,
              double* work16, double* work17, int64_t* flash_status);

/*
 * Liquid-split test (47 arguments). 1 n;  2 T [K];  3 P [Pa];  4, 5 in/out: liquid-1 and
 * liquid-2 fractions (in: r and 1 - r; out: the split found);  6 out: return code (1 the feed
 * splits into two liquids; 2 it does not; 3 or more failed);  7 component list;  8 property-option
 * record;  9 feed z (kernel order);  10, 11 in/out: liquid-1 and liquid-2 compositions (kernel
 * order; meaningful on return only for return code 1);  12 to 46 work space: vectors of n reals
 * except 16 (one real), 18 and 19 (n + 1 reals), 37 (n x n, column-major) and 42 (2n reals);
 * 47 in/out: third phase fraction (callers set 0). Arguments 4, 5 and 47 may be three
 * consecutive reals.
 */
void EQ_LiquidSplit(const int64_t* n, const double* T_K, const double* P_Pa, double* beta1, double* beta2,
                    int64_t* return_code, const int64_t* components, const int64_t* options, const double* feed,
                    double* x1, double* x2, double* w12, double* w13, double* w14, double* w15, double* w16,
                    double* w17, double* w18, double* w19, double* w20, double* w21, double* w22, double* w23,
                    double* w24, double* w25, double* w26, double* w27, double* w28, double* w29, double* w30,
                    double* w31, double* w32, double* w33, double* w34, double* w35, double* w36, double* w37,
                    double* w38, double* w39, double* w40, double* w41, double* w42, double* w43, double* w44,
                    double* w45, double* w46, double* beta3);

#include "thermoplatform/api_end.h"

#endif
