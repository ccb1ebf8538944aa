/*
 * Shared results of the base property models, and per-component ideal-gas properties.
 *
 * Part of the platform's API (thermoplatform/platform.h includes every part); the conventions
 * of every operation (arguments by reference, text lengths, status codes, kernel and host order
 * and units) are set out there.
 */
#ifndef THERMOPLATFORM_THERMODATA_H
#define THERMOPLATFORM_THERMODATA_H

#include <stdint.h>

#include "thermoplatform/api_begin.h"

/* Mixture (TD_MIX_*) and departure (TD_PURE_*) results of the latest liquid / vapour monitor
 * call (reals): word 0 enthalpy [J/kmol], 1 its T derivative, 6 entropy [J/(kmol K)], 7 its T
 * derivative. Other words are the implementation's.
 * TD_MIX_*: the phase's totals at (T, P) (the entropy with its mixing and pressure terms).
 * TD_PURE_*: total less the ideal-gas mixture at T and 1 bar of TM_IG_MIX, so the entropy
 * departure excludes the ideal mixing term and keeps -R ln(P / 1 bar). The monitors write the
 * departure words only where the method has departure functions of its own (PENG-ROB, and
 * STEAM for pure water); IDEAL leaves them as they were, and a caller forms the departure as
 * the TD_MIX_* word less the matching TM_IG_MIX word. */
#define TD_RESULT_WORDS 16
extern double TD_MIX_LIQ[TD_RESULT_WORDS];
extern double TD_MIX_VAP[TD_RESULT_WORDS];
extern double TD_PURE_LIQ[TD_RESULT_WORDS];
extern double TD_PURE_VAP[TD_RESULT_WORDS];

/*
 * Per-component ideal-gas properties at T [K] for the n components of the list: h [J/kmol] and
 * cp = dh/dT (code_h 3), s [J/(kmol K)] at 1 bar and ds_dT (code_s 3; 0 = not wanted).
 * y: a composition (the per-component results do not depend on it; it may be NaN). When y is
 * finite the call also leaves its ideal-gas mixture in TM_IG_MIX (entropy with the mixing term
 * of y), words as the code asks;
 * user_control: &HS_USER_CONTROL[7]; h1 kernel settings word 1. error 0 ok.
 */
void TD_IdealGas(const double* T_K, const double* y, const int64_t* n, const int64_t* components,
                 const double* user_control, const int64_t* h1, const int64_t* code_h, const int64_t* code_s,
                 double* h, double* cp, double* s, double* ds_dT, int64_t* error);

#include "thermoplatform/api_end.h"

#endif
