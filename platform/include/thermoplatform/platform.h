/*
 * The stand-in rigorous property platform: the operations and shared records the module uses.
 *
 * Conventions of every operation below:
 *  - every argument is passed by reference (a pointer); integers are int64_t, reals double;
 *  - a text argument is a blank-padded character field, not NUL-terminated; its length follows
 *    all other arguments, passed by value as int64_t, one length per text in the order of the texts;
 *  - status arguments: 1 success, 2 warning, 4 failure (abandon the call). Unless a declaration
 *    says otherwise an operation leaves the status as it was on success and sets 4 on failure;
 *  - "kernel order" is the order of the call's component list; "host order" is the order in which
 *    the host opened its property context (thermoplatform/context.h). The two always differ for
 *    two or more components, so every missing reordering shows;
 *  - kernel units: kelvin, pascal, J/kmol, J/(kmol K), m3/kmol, kg/kmol. Host units: degrees
 *    Celsius, bar, GJ/kmol, kJ/(kmol K).
 *
 * Kernel component numbers. Within a property context the components are numbered 1 to n in
 * kernel order (kernel order = the order of the platform's component database, rotated by one
 * place if that happens to equal the host order). The component list of TK_SetupCall is therefore
 * 1, 2, ..., n; reduced lists hold a subset of these numbers. Operations that take only kernel
 * numbers (the print services, TK_GetComponentInfo, TU_WaterIndex) resolve them in the context
 * of the latest TK_SetupCall, the "current context".
 *
 * The shared store HS_STORE. See the hoststore section: the store's base pointer changes whenever
 * the store grows, so never keep an address into the store across an allocation; keep offsets.
 */
#ifndef THERMOPLATFORM_PLATFORM_H
#define THERMOPLATFORM_PLATFORM_H

#include <stdint.h>

/* The library is built with hidden visibility; what this header declares is its exported API
 * (the names in platform/exports.list). */
#if defined(__GNUC__)
#pragma GCC visibility push(default)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ============================================================================================
 * hoststore: the shared numeric store and its block allocator
 * ============================================================================================ */

/* One 64-bit word of the store; reals and integers share the store. */
typedef union HsWord {
  double r;
  int64_t i;
} HsWord;

/*
 * The store. Offset k (1-based) is the word HS_STORE[k - 1]. HS_STORE is re-pointed to a new,
 * larger array whenever an allocation does not fit (the old array is freed), so re-read HS_STORE
 * after every HS_AllocReal or HS_AllocInt (HS_Real and HS_Int below do that for you) and keep
 * offsets, never addresses, across allocations. Offsets of live blocks do not change when the
 * store grows. They change only when the host compacts the store between calls
 * (tp_store_compact in context.h); a block that lives longer than one call is found again with
 * HS_Locate. Only HS_AllocReal, HS_AllocInt and tp_context_open grow the store; no other
 * platform operation does, so addresses into the store passed to an operation stay valid for
 * the whole of that operation.
 */
extern HsWord* HS_STORE;

/* Address of the real / integer word at a 1-based offset, read through the current HS_STORE. */
static inline double* HS_Real(int64_t offset) { return &HS_STORE[offset - 1].r; }
static inline int64_t* HS_Int(int64_t offset) { return &HS_STORE[offset - 1].i; }

/* Result codes of the allocator (returned by HS_AllocReal, HS_AllocInt, HS_Release). */
#define HS_OK 0
#define HS_ERR_NEGATIVE_COUNT 1 /* count < 0 */
#define HS_ERR_NO_MEMORY 2      /* the store could not grow (it holds at most 2^28 words) */
#define HS_ERR_BAD_HANDLE 3     /* handle unknown or already released */

/*
 * Reserve a block of *count words (count >= 0; a block of 0 words is valid and owns no word).
 * On success *handle receives a new handle (> 0, never reused) and *offset the 1-based offset of
 * the block's first word; returns HS_OK. Real blocks are zero-filled, integer blocks too.
 * On failure *handle and *offset are set to 0, nothing is reserved, and the code says why.
 */
int64_t HS_AllocReal(const int64_t* count, int64_t* handle, int64_t* offset);
int64_t HS_AllocInt(const int64_t* count, int64_t* handle, int64_t* offset);

/* Free the block. An unknown or already released handle is refused (HS_ERR_BAD_HANDLE) and
 * nothing changes. */
int64_t HS_Release(const int64_t* handle);

/* Current offset of the block with this handle; 0 for an unknown or released handle. */
int64_t HS_Locate(const int64_t* handle);

/* Lengths of the hoststore records, in words. */
#define HS_OFFSETS_WORDS 400
#define HS_GLOBAL_WORDS 16
#define HS_USER_CONTROL_WORDS 32

/*
 * HS_OFFSETS: offsets of kernel vectors. Word 305 holds (offset of the current context's
 * molar-weight vector) - 1, so the molar weight [kg/kmol] of kernel component k is the real at
 * offset HS_OFFSETS[305] + k. Set by TK_SetupCall. Other words are 0.
 */
extern int64_t HS_OFFSETS[HS_OFFSETS_WORDS];

/* HS_NCOMP: component count of the current context (set by TK_SetupCall); the length to give
 * per-component blocks. */
extern int64_t HS_NCOMP;

/* HS_GLOBAL: word 7 is the flash diagnostic level passed to EQ_Flash (0 silent; 1 or more:
 * EQ_Flash prints its iterations to the print sink). Other words are 0. */
extern int64_t HS_GLOBAL[HS_GLOBAL_WORDS];

/*
 * HS_USER_CONTROL (reals):
 *   word 0  the missing-value marker: a property monitor leaves a result word it did not compute
 *           as it was, so a caller that wrote this value there beforehand can tell (-1.0e30);
 *   word 6  lowest pressure a flash may reach [Pa] (1.0), passed to EQ_Flash;
 *   word 7  lowest temperature the models accept [K] (10.0), passed to EQ_Flash;
 *   word 8  highest temperature the models accept [K] (3000.0).
 * The monitors and TD_IdealGas receive the record from word 7 on (&HS_USER_CONTROL[7]): their
 * word 0 is the lowest and their word 1 the highest temperature.
 */
extern double HS_USER_CONTROL[HS_USER_CONTROL_WORDS];
#define HS_MISSING_VALUE (-1.0e30)

/* ============================================================================================
 * thermokernel: kernel services
 * ============================================================================================ */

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

/* ============================================================================================
 * thermoutil
 * ============================================================================================ */

/* Kernel component number of water among the count entries of the component list (resolved in
 * the current context); 0 when water is not among them. */
int64_t TU_WaterIndex(const int64_t* components, const int64_t* count);

/* ============================================================================================
 * thermomodels: phase property monitors and ideal-gas mixture records
 * ============================================================================================ */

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
 * Honours property-option words 2 and 3 (the forward-difference case above). */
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

/* ============================================================================================
 * thermodata: shared results of the base property models, ideal-gas properties
 * ============================================================================================ */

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

/* ============================================================================================
 * equilsolve: flash and liquid-split solvers
 * ============================================================================================ */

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

#ifdef __cplusplus
}
#endif

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif

#endif
