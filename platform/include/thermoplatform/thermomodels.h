/*
 * Phase property monitors (vapour, liquid, free water) and the ideal-gas mixture records.
 *
 * Part of the platform's API (thermoplatform/platform.h includes every part); the conventions
 * of every operation (arguments by reference, text lengths, status codes, kernel and host order
 * and units) are set out there.
 */
#ifndef THERMOPLATFORM_THERMOMODELS_H
#define THERMOPLATFORM_THERMOMODELS_H

#include <stdint.h>

#include "thermoplatform/api_begin.h"

/*
 * Request codes of the monitors: 0 not wanted, 1 value, 3 value and temperature derivative.
 * An output that was not requested is left as it was (so the missing-value marker shows).
 */
#define TM_CODE_NONE 0
#define TM_CODE_VALUE 1
#define TM_CODE_VALUE_AND_DT 3

/*
 * Vapour property monitor at T [K], P [Pa] for the reduced composition y (n entries, mole
 * fractions) of the reduced component list. options: the property-option record; user_control:
 * &HS_USER_CONTROL[7]; h1: kernel settings word 1. Codes for: fugacity coefficients, enthalpy,
 * entropy, Gibbs energy, molar volume. Outputs: phi[n] (fugacity coefficients, not logarithms),
 * h [J/kmol], s [J/(kmol K)], g [J/kmol], v [m3/kmol], then their temperature derivatives
 * dphi_dT[n], dh_dT, ds_dT, dg_dT, dv_dT (per K), and error (0 ok, nonzero failed).
 * Leaves the mixture results in TD_MIX_VAP and the departure results in TD_PURE_VAP.
 */
void TM_VaporThermo(const double* T_K, const double* P_Pa, const double* y, const int64_t* n,
                    const int64_t* components, const int64_t* options, const double* user_control,
                    const int64_t* h1, const int64_t* code_phi, const int64_t* code_h, const int64_t* code_s,
                    const int64_t* code_g, const int64_t* code_v, double* phi, double* h, double* s, double* g,
                    double* v, double* dphi_dT, double* dh_dT, double* ds_dT, double* dg_dT, double* dv_dT,
                    int64_t* error);

/* Liquid property monitor: as TM_VaporThermo with a second composition x_true (the true-species
 * vector of TK_ChemistrySort; the stand-in does not read it). Leaves TD_MIX_LIQ, TD_PURE_LIQ.
 * Honours property-option words 2 and 3 (the forward-difference case of the
 * property-option record, thermoplatform/thermokernel.h). */
void TM_LiquidThermo(const double* T_K, const double* P_Pa, const double* x, const double* x_true,
                     const int64_t* n, const int64_t* components, const int64_t* options,
                     const double* user_control, const int64_t* h1, const int64_t* code_phi,
                     const int64_t* code_h, const int64_t* code_s, const int64_t* code_g, const int64_t* code_v,
                     double* phi, double* h, double* s, double* g, double* v, double* dphi_dT, double* dh_dT,
                     double* ds_dT, double* dg_dT, double* dv_dT, int64_t* error);

/*
 * Free-water monitor at T [K], P [Pa]. x_liquid, n_liquid, components_liquid: the liquid-1
 * reduced set; water_position: water's 1-based position in that set (0 when absent). code: 1
 * value, 3 value and temperature derivative. Outputs: phi_free (the fugacity coefficient of
 * pure free water, f_w / P) and dphi_free_dT (code 3); and, when water_position > 0, water's entries
 * phi_liquid[water_position - 1] (and dphi_liquid_dT[...] for code 3) are rewritten with water's
 * fugacity coefficient in liquid 1 as the free-water method gives it: phi_free / x_w, water in
 * liquid 1 in equilibrium with the free water (x_w floored at 1e-10). error 0 ok.
 * With STEAM (property-option word 4) the free-water fugacity is IF97's saturation pressure
 * taken onto the vapour model of the property method (the context's; word 0 when it names
 * IDEAL or PENG-ROB): f_w = Psat(T) phiV(T, Psat) exp(integral from Psat to P of v_L dP/(RT)),
 * v_L the IF97 region-1 volume. So f_w / (P phiV(T, P)) of water alone is 1 on IF97's
 * saturation line for either method. The free-water enthalpy, entropy and volume of
 * TM_LiquidThermo (word 0 = STEAM) stay IF97's own; its fugacity coefficient there is IF97's
 * liquid, which pairs with IF97's vapour (TM_VaporThermo with word 0 = STEAM). Above water's
 * critical temperature STEAM has no free water: error 1, outputs left alone.
 */
void TM_WaterThermo(const double* T_K, const double* P_Pa, const double* x_liquid, const int64_t* n_liquid,
                    const int64_t* components_liquid, const int64_t* water_position, const int64_t* options,
                    const double* user_control, const int64_t* h1, const int64_t* code, double* phi_free,
                    double* dphi_free_dT, double* phi_liquid, double* dphi_liquid_dT, int64_t* error);

/* Ideal-gas mixture results of the latest monitor or TD_IdealGas call (reals): the ideal-gas
 * mixture at T and 1 bar of the call's composition x, the reference the departure records are
 * taken from. Word 0 enthalpy sum_i x_i H0_i(T) [J/kmol], 1 its T derivative, 3 entropy
 * sum_i x_i S0_i(T, 1 bar) - R sum_i x_i ln x_i [J/(kmol K)] (mixing included, no pressure
 * term), 4 its T derivative. TM_VaporThermo writes words 0, 1, 3, 4 as requested;
 * TM_LiquidThermo writes words 3 and 4 only (it leaves 0 and 1 as they were), so that a caller
 * whose departure record was left alone (IDEAL) can form every residual: the enthalpy ones from
 * the per-component ideal-gas values of TD_IdealGas, the entropy ones only from this record,
 * because the mixing term is not a mole-fraction sum of per-component values. */
#define TM_IG_MIX_WORDS 8
extern double TM_IG_MIX[TM_IG_MIX_WORDS];
/* Ideal-gas cache control (integers): word 1 = 1 while ideal-gas results of the current
 * temperature are kept for reuse; callers set it to 0 to force fresh ones. */
#define TM_IG_SAVE_WORDS 4
extern int64_t TM_IG_SAVE[TM_IG_SAVE_WORDS];

#include "thermoplatform/api_end.h"

#endif
