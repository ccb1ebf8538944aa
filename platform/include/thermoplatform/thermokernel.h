/*
 * Kernel services: the kernel settings and property-option records, the per-call work
 * vectors, the call setup, units, reordering, diagnostic prints, chemistry, flash reports and the
 * rigorous K-values.
 *
 * Part of the platform's API (thermoplatform/platform.h includes every part); the conventions
 * of every operation (arguments by reference, text lengths, status codes, kernel and host order
 * and units) are set out there.
 */
#ifndef THERMOPLATFORM_THERMOKERNEL_H
#define THERMOPLATFORM_THERMOKERNEL_H

#include <stdint.h>

#include "thermoplatform/api_begin.h"

/* Kernel diagnostic print level: 0 silent, 1 warnings, 2 and above diagnostic prints.
 * An exported variable; a host sets it directly. */
extern int64_t TK_PRINT_LEVEL;

/*
 * Kernel settings header (integers; word 0 at offset o1 of TK_SetupCall):
 *   word 0   n, the component count of the context;
 *   word 1   h1: the context number. Passed through to every monitor call, TD_IdealGas and
 *            EQ_Flash, which find the context's component data by it;
 *   word 2   h2: the flash iteration limit (100), passed to EQ_Flash;
 *   word 3   h3: the flash tolerance exponent (8): callers pass the tolerance 10^-h3;
 *   word 4   the property method code (as property-option word 0 when the context was opened);
 *   word 5   the free-water method code: 3 STEAM, 0 none;
 *   word 6   number of components with K held fixed (non-volatile flag);
 *   word 7   number of solid components that are not salts;
 *   words 8 to 37 reserved (0);
 *   word 38  water's kernel component number, 0 when the context has no water.
 */
#define TK_SETTINGS_WORDS 40
#define TK_SETTINGS_WATER 38

/* Property method codes (property-option words 0 and 4, kernel settings words 4 and 5). */
#define TK_METHOD_NONE 0
#define TK_METHOD_IDEAL 1    /* ideal gas, ideal liquid solution (Raoult with vapour pressure) */
#define TK_METHOD_PENG_ROB 2 /* Peng-Robinson equation of state for both phases */
#define TK_METHOD_STEAM 3    /* water tables: pure water only */

/*
 * Property-option record (integers; word 0 at offset o6 of TK_SetupCall). The monitors,
 * TK_ChemistrySort, TK_ChemistryBubble, EQ_Flash and EQ_LiquidSplit receive it whole. Callers
 * may change words 0 and 5 around a call and must put them back afterwards.
 *   word 0  property method code of the evaluation: TK_METHOD_IDEAL or TK_METHOD_PENG_ROB for
 *           the context's method; TK_METHOD_STEAM only for pure water (callers put word 4 here
 *           for a free-water evaluation).
 *   word 1  1 when the binary interaction parameters of the built-in table apply (PENG-ROB),
 *           else 0.
 *   word 2  liquid enthalpy route: 0 the method's departure function (PENG-ROB); 1 the
 *           vaporisation route (IDEAL): ideal-gas enthalpy less the heat of vaporisation
 *           from the vapour-pressure correlation (Clausius-Clapeyron).
 *   word 3  1 when the liquid monitor returns the temperature derivative of the liquid enthalpy
 *           of route 1, 0 when it does not (the stand-in: 0). So word 2 != 0 with word 3 == 0 is
 *           the forward-difference case: TM_LiquidThermo then does not compute dH/dT (it leaves
 *           that output and word 1 of TD_MIX_LIQ and TD_PURE_LIQ as they were) and callers take
 *           the heat capacity from enthalpies 1 K apart.
 *   word 4  free-water method code: TK_METHOD_STEAM when the context was opened with STEAM;
 *           otherwise the property method's own code (free water is then modelled by it).
 *   word 5  phase set: 2 vapour-liquid (as opened), 3 vapour-liquid-liquid. A phase's
 *           properties at a given composition are the same under both; with 3, EQ_Flash admits a
 *           second liquid and the free-water evaluation treats water as a liquid phase of its own.
 *   word 6  the context number (equal to h1), for operations that receive no h1.
 *   words 7 to 15 reserved (0).
 */
#define TK_OPTION_WORDS 16
#define TK_PHASES_VL 2
#define TK_PHASES_VLL 3

/*
 * TK_WORK_OFFSETS: offsets of per-call work vectors of n reals each (n = context count), set by
 * every TK_SetupCall; each vector is filled with quiet NaN there, so a vector read before it is
 * written in this call shows. Words as the module uses them: 1 liquid, 3 second liquid,
 * 4 vapour (mole fractions, kernel order); 5 the feed of a bubble-point flash; 9, 11, 12
 * liquid-1, liquid-2 and vapour mole fractions in host order; 16, 17, 18 monitor result vectors
 * (16 also receives a flash's incipient-phase composition); 19 to 24 and 31 to 38 further
 * per-component vectors. All words 0 to 39 hold valid, distinct vectors.
 * Operations handed a composition of a phase that was not requested (TK_ChemistrySort,
 * TD_IdealGas) must copy it without judging it: it may still be NaN.
 */
#define TK_WORK_WORDS 40
extern int64_t TK_WORK_OFFSETS[TK_WORK_WORDS];

/*
 * TK_FLASH_OFFSETS: offsets of flash work vectors, set by every TK_SetupCall. Every word 0 to 19
 * holds a distinct vector of 3n + 10 reals (NaN-filled). EQ_Flash uses at most n reals of the
 * vectors it receives as its arguments 21 and 22 (callers may pass vectors of n reals there).
 */
#define TK_FLASH_WORDS 20
extern int64_t TK_FLASH_OFFSETS[TK_FLASH_WORDS];

/*
 * Set up a platform call for the context named by the host call record.
 * Outputs (1-based offsets into HS_STORE):
 *   o1 kernel settings header (integers, TK_SETTINGS_WORDS words, described above);
 *   o2 component list: the kernel component numbers 1..n of the call's components (integers);
 *   o3 component map: entry k (word k - 1) is the host position of kernel component k
 *      (integers, n words);
 *   o4 component flags in kernel order (integers, n words): TP_FLAG_NONVOLATILE and
 *      TP_FLAG_SOLID bits of context.h;
 *   o5 molar weights in kernel order [kg/kmol] (reals, n words);
 *   o6 property-option record (integers, TK_OPTION_WORDS words, described above).
 * Also fills TK_WORK_OFFSETS, TK_FLASH_OFFSETS, HS_OFFSETS[305] and HS_NCOMP and makes the
 * context the current one. Unknown host call record: a message, the six offsets 0, status 4.
 * The blocks are the context's own and keep their contents between calls (callers restore what
 * they change), except the work and flash vectors.
 */
void TK_SetupCall(const int64_t* host_call_record, int64_t* o1, int64_t* o2, int64_t* o3, int64_t* o4,
                  int64_t* o5, int64_t* o6, int64_t* status);

/* Host to kernel units: degrees Celsius -> K (+273.15), bar -> Pa (x 1e5). */
double TK_TempToKelvin(const double* T_host);
double TK_PresToPascal(const double* P_host);
/* Kernel to host units: J/kmol -> GJ/kmol (x 1e-9); J/(kmol K) -> kJ/(kmol K) (x 1e-3). */
double TK_EnthalpyToHost(const double* h_kernel);
double TK_EntropyToHost(const double* s_kernel);

/*
 * fractions[i] = flows[i] / sum(flows), i = 1..count. Status 4 (with a message, fractions left
 * as they were) when count < 1 or the sum is zero, negative or not finite (so also when any flow
 * is NaN or infinite). A single negative flow in a positive sum is kept. fractions may be flows
 * itself.
 */
void TK_FlowsToFractions(const int64_t* count, const double* flows, double* fractions, int64_t* status);

/*
 * Reorder one per-component vector. map is the component map (the words at offset o3).
 * Host to kernel: target[k] = source[map[k]]; kernel to host: target[map[k]] = source[k],
 * k = 1..count. source and target may be the same vector. A map entry outside 1..count is
 * reported and its element skipped (host to kernel: the target element becomes NaN).
 */
void TK_HostToKernelOrder(const int64_t* count, const int64_t* map, const double* source, double* target);
void TK_KernelToHostOrder(const int64_t* count, const int64_t* map, const double* source, double* target);

/*
 * Diagnostic prints to the print sink (tp_set_print_sink; standard output when none). They
 * print whatever TK_PRINT_LEVEL is; callers test the level. Each line carries the label and the
 * item's name; vectors (host order) print one line per component with the component's name
 * (from the component list and map, resolved in the current context).
 * TK_PrintInputs: phase code (1 liquid, 8 vapour), T and P in host units, composition in host
 * order with count entries.
 */
void TK_PrintInputs(const char* label, const int64_t* phase_code, const double* T_host, const double* P_host,
                    const int64_t* components, const int64_t* map, const double* composition,
                    const int64_t* count, int64_t label_length);
void TK_PrintScalar(const char* label, const char* name, const double* value, int64_t label_length,
                    int64_t name_length);
void TK_PrintVector(const char* label, const int64_t* components, const int64_t* map, const char* name,
                    const double* vector, const int64_t* count, int64_t label_length, int64_t name_length);

/* The component's id (at most 8 characters, e.g. "WATER"), blank-padded to name_length, for a
 * kernel component number of the current context; "?" padded for an unknown number. */
void TK_GetComponentInfo(const int64_t* component, char* name, int64_t name_length);

/*
 * Chemistry reduction before monitor calls. Inputs: the full count n and component list, the
 * four request flags (liquid 1, liquid 2, free water, vapour), the full compositions x1, x2, y
 * (kernel order; those of unrequested phases are copied unread), the property-option record.
 * Outputs per phase (liquid 1, liquid 2, vapour): the reduced composition, its count, its
 * component list and its mapping list (entry j: position in the full list of reduced
 * component j); x_liquid_true: the true-species form of the reduced liquid-1 composition, which
 * TM_LiquidThermo takes as its second composition. Then: differs (1 when any reduced set
 * differs from the full one), fixed_k (n flags in kernel order, 1 = K-value held fixed: the
 * context's non-volatile components), solids (kernel numbers of the solid components that are
 * not salts) and nsolids. Every output vector has room for n entries.
 * The stand-in has no electrolytes: reduced sets equal the full sets, mapping lists are 1..n and
 * differs is 0; fixed_k and solids come from the context flags. Status 4 when the option record
 * names no open context.
 */
void TK_ChemistrySort(const int64_t* n, const int64_t* components, const int64_t* request_flags,
                      const double* x1, const double* x2, const double* y, const int64_t* options,
                      double* x1_reduced, int64_t* n1, int64_t* components1, int64_t* map1,
                      double* x2_reduced, int64_t* n2, int64_t* components2, int64_t* map2,
                      double* y_reduced, int64_t* nv, int64_t* componentsv, int64_t* mapv,
                      double* x_liquid_true, int64_t* differs, int64_t* fixed_k, int64_t* solids,
                      int64_t* nsolids, int64_t* status);

/*
 * Expand a reduced result vector to the full list: full[map[j]] = reduced[j], j = 1..n_reduced,
 * other entries 0; with differs == 0 full is a copy of reduced (n entries). full and reduced
 * may overlap.
 */
void TK_ChemistryVerify(const int64_t* differs, const int64_t* n, const int64_t* n_reduced, const int64_t* map,
                        const double* reduced, double* full);

/*
 * Reduced component set for a bubble-point flash of the liquid x (kernel order, n entries):
 * n_reduced, its component list, its composition x_reduced, the mapping list and the differs
 * flag as in TK_ChemistrySort. Without electrolytes the reduced set is the full set.
 */
void TK_ChemistryBubble(const int64_t* n, const double* x, const int64_t* components, const int64_t* options,
                        int64_t* n_reduced, int64_t* components_reduced, double* x_reduced, int64_t* map,
                        int64_t* differs);

/*
 * Report a flash result. flash_status 0: converged, nothing happens. 1: converged loosely: a
 * warning (print level >= 1) and the module status raised to at least 2. Any other value
 * (including -1, the flash never ran): a message naming the label and the code, module status 4.
 */
void TK_FlashErrorHandler(const int64_t* flash_status, const char* label, int64_t* status, int64_t label_length);

/*
 * Host position (1-based) of the component with this id (blank-padded; compared without case
 * and trailing blanks) in the context of the host call record; status 1 on success. Unknown id
 * or record: a message, index 0, status 4.
 */
void TK_ComponentIdToIndex(const char* id, const int64_t* host_call_record, int64_t* index, int64_t* status,
                           int64_t id_length);

/* --- Rigorous K-values for the equilibrium-stage procedures (platform/thermokernel/kvalues*) ---
 * T [degC], P [bar] as the host gives them; x (nx entries) and y (ny entries) in host order;
 * K receives ny values in host order; output_sizes[0] is the length of K. The context comes
 * from the host call record. Property-option word 5 = 3 selects vapour-liquid-liquid K-values.
 * Status 4 on an unknown record or input the models cannot evaluate. */
void TK_KValues(const double* T, const double* P, const double* x, const int64_t* nx, const double* y,
                const int64_t* ny, double* K, const int64_t* output_sizes, int64_t* status,
                const int64_t* host_call_record);

/* As TK_KValues, and D (column-major, leading dimension *ld_D >= ny, *ncols_D = nx + ny + 2
 * columns): column 1 dK_i/dT, column 2 dK_i/dP (per degC and per bar), columns 3..nx+2 dK_i/dx_j,
 * columns nx+3..nx+ny+2 dK_i/dy_j, with respect to the compositions as given (K scales them to
 * mole fractions inside, so sum_j x_j dK_i/dx_j = 0).
 * request: 4 values and every derivative column (the module's only code); 0 values only. */
void TK_KValuesWithDerivs(const double* T, const double* P, const double* x, const int64_t* nx, const double* y,
                          const int64_t* ny, double* K, const int64_t* output_sizes, int64_t* status,
                          const int64_t* host_call_record, double* D, const int64_t* ld_D, const int64_t* ncols_D,
                          const int64_t* request);

/* Free-water K-value of water (y_w over pure free water) at T, P: written to *K_water, the
 * free-water fugacity of TM_WaterThermo over P phiV_w of the vapour y by the property method. *extra
 * receives d K_water / dT (per degC); callers may ignore it. Status 4 (nothing written) when
 * the context has no water, and with STEAM above water's critical temperature (647.096 K),
 * where there is no free water. */
void TK_KValuesWater(const double* T, const double* P, const double* x, const int64_t* nx, const double* y,
                     const int64_t* ny, double* K_water, double* extra, int64_t* status,
                     const int64_t* host_call_record);

#include "thermoplatform/api_end.h"

#endif
