/*
 * localprops host interface: the only header a host needs.
 *
 * It compiles as C and as C++. It holds the handshake record and the host objects the module
 * calls back (message sink, options handler, service provider, string-list service), and the
 * declarations of the module's exports.
 *
 * Host objects have the layout of single-inheritance C++ classes with virtual operations and no
 * virtual destructor: the object's first word points at an array of function pointers, one slot
 * per operation in declaration order, each called with the object pointer first. A C host builds
 * them as a struct whose first member points at a struct of function pointers (the *Vtbl types).
 * The interfaces deliberately declare no virtual destructor: on this ABI it would add slots at
 * the front and move every operation.
 *
 * Procedure-side calling convention, used by every procedure-side export:
 *  - every argument is passed by reference (a pointer), in the order inputs, outputs, status and
 *    the host's items;
 *  - integers are 64-bit signed (int64_t) and reals are 64-bit floating point (double), except
 *    where a declaration below says otherwise (the unit-conversion flags are 32-bit);
 *  - each text argument is a blank-padded character field, not NUL-terminated; its length comes
 *    after all other arguments, passed by value as a 64-bit integer, one length per text argument
 *    in the order of the texts.
 *
 * Host entry points (LM55IF_*) all take the same fourteen addresses (see LM55IF_Procedure).
 */
#ifndef LOCALPROPS_HOST_ABI_H
#define LOCALPROPS_HOST_ABI_H

#include <stdint.h>

#if defined(__GNUC__)
#define LP_EXPORT __attribute__((visibility("default")))
#else
#define LP_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t LpHResult; /* COM-style result: negative means failure */
#define LP_E_FAIL ((LpHResult)0x80004005u)
#define LP_S_OK ((LpHResult)0)

/* ---- Message severities (the code MessageSink::EndMessage receives) ----------------------- */
#define LP_SEVERITY_ERROR ((int32_t)-1) /* an error: the call that printed it failed or was refused */
#define LP_SEVERITY_INFO ((int32_t)0)   /* a warning or a diagnostic print */
/* Severity code used for option-request refusals (0xA000FFFF as a signed 32-bit integer). */
#define LP_SEVERITY_OPTION_REFUSED ((int32_t)-1610547201)

/* ---- Status words (argument 7 of every entry point, 64-bit) ------------------------------ */
/* Parameter procedures set LP_STATUS_OK on entry and raise it to LP_STATUS_WARNING after a
 * warning; evaluation and stage procedures leave the host's value on success. LP_STATUS_FAILED
 * always means the call failed or was refused, with a message saying why. */
#define LP_STATUS_OK 1
#define LP_STATUS_WARNING 2
#define LP_STATUS_FAILED 4

/* ---- Call phase of the parameter procedures (argument 14, ICALL) ------------------------- */
#define LP_ICALL_NORMAL 0  /* refit, test against the data set, overwrite it (any value but 1, 2) */
#define LP_ICALL_PRECALL 1 /* fit and create a new data set; its number is the output */
#define LP_ICALL_RELEASE 2 /* release every data set of every procedure */
#define LP_ICALL_LOCATE 99 /* GPLAWS only: find the work block again, reserve it if there is none */

/* ---- Call mode of the evaluation and stage procedures (argument 14) ---------------------- */
/* Any other mode (the host's precall and release phases, 1 and 2, included) computes nothing. */
#define LP_MODE_VALUES 0                 /* outputs only */
#define LP_MODE_DERIVATIVES 3            /* derivative array only */
#define LP_MODE_VALUES_AND_DERIVATIVES 4 /* both */

/* ---- Solver options the module asks for (ZRVOptionsHandler::Request) -------------------- */
/* Request returns LP_OPTION_ANSWERED (or any value but -1) after setting the answer, and
 * LP_OPTION_NOT_ANSWERED for a code it does not answer. Each code is read through one answer:
 * the integer or the real one, as said below. */
#define LP_OPTION_ANSWERED 0
#define LP_OPTION_NOT_ANSWERED (-1)

/* 18, integer: the variant of the integration method of code 37. */
#define LP_OPTION_INTEGRATOR_VARIANT 18
#define LP_INTEGRATOR_VARIANT_GEAR_11_1 4 /* with LP_INTEGRATION_GEAR_FAMILY: refuses local properties */
/* 30, integer: procedure tearing; local properties need "update" or "start". */
#define LP_OPTION_PROCEDURE_TEARING 30
#define LP_TEARING_NONE 0     /* refuses local properties */
#define LP_TEARING_UPDATE 1   /* "update" */
#define LP_TEARING_START 2    /* "start" */
#define LP_TEARING_COMPLETE 3 /* refuses local properties */
/* 31, real: the simulation time t; t > 0 selects the tolerances of codes 42 and 36, otherwise
 * 33 and 34. */
#define LP_OPTION_TIME 31
/* 33 and 34, real: relative and absolute refresh tolerance while t <= 0. */
#define LP_OPTION_RELATIVE_TOLERANCE_INITIAL 33
#define LP_OPTION_ABSOLUTE_TOLERANCE_INITIAL 34
/* 35, integer: the solution mode; LP_SOLUTION_MODE_NO_RELAXATION switches off the K-value
 * relaxation of pFlash2_par, pFlash3_par and flash3_par; any other value leaves it on. */
#define LP_OPTION_SOLUTION_MODE 35
#define LP_SOLUTION_MODE_NO_RELAXATION 4
/* 36 and 42, real: absolute and relative refresh tolerance while t > 0. */
#define LP_OPTION_ABSOLUTE_TOLERANCE 36
#define LP_OPTION_RELATIVE_TOLERANCE 42
/* 37, integer: the integration method; with LP_INTEGRATION_GEAR_FAMILY the module also asks
 * code 18. Every other value is accepted; their meaning is the host's (1, the built-in answer, is
 * the implicit Euler method of the example host lpsim). */
#define LP_OPTION_INTEGRATION_METHOD 37
#define LP_INTEGRATION_IMPLICIT_EULER 1
#define LP_INTEGRATION_GEAR_FAMILY 5
/* 38, integer: the tear update method; local properties need "direct". */
#define LP_OPTION_TEAR_UPDATE 38
#define LP_TEAR_UPDATE_DIRECT 1

typedef struct LpGuid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
} LpGuid;

/* {AA68DE17-495F-4ED4-A57A-30BFFB20ABC7} */
#define LP_IID_STRING_LIST_SERVICE_INIT \
  { 0xAA68DE17u, 0x495Fu, 0x4ED4u, { 0xA5u, 0x7Au, 0x30u, 0xBFu, 0xFBu, 0x20u, 0xABu, 0xC7u } }

/* Width of each text buffer that StringListService::GetStrings fills. */
#define LP_STRING_LIST_FIELD 41

#ifdef __cplusplus
} /* extern "C" */

/* ---- Host objects, C++ view ------------------------------------------------------------- */

/* Receives finished message lines. */
struct MessageSink {
  virtual void PrintLine(const char* text) = 0; /* one line, NUL-terminated, no line break */
  virtual void EndMessage(int32_t severity) = 0; /* the message just printed is complete */
};

/* Answers solver option requests; returns -1 when it does not answer the code. */
struct ZRVOptionsHandler {
  virtual int32_t Request(int32_t code, int32_t* integer_value, double* real_value, const char** text) = 0;
};

/* COM IUnknown layout. */
struct ServiceProvider {
  virtual LpHResult QueryInterface(const LpGuid* iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
};

/* IUnknown followed by GetStrings: fills count buffers of LP_STRING_LIST_FIELD characters. */
struct StringListService : ServiceProvider {
  virtual LpHResult GetStrings(int32_t selector, int32_t count, char** texts) = 0;
};

typedef struct MessageSink MessageSink;
typedef struct ZRVOptionsHandler ZRVOptionsHandler;
typedef struct ServiceProvider ServiceProvider;
typedef struct StringListService StringListService;

extern "C" {
#else

/* ---- Host objects, C view: a struct whose first member points at its slot table ---------- */

typedef struct MessageSink MessageSink;
typedef struct MessageSinkVtbl {
  void (*PrintLine)(MessageSink* self, const char* text);
  void (*EndMessage)(MessageSink* self, int32_t severity);
} MessageSinkVtbl;
struct MessageSink {
  const MessageSinkVtbl* vtbl;
};

typedef struct ZRVOptionsHandler ZRVOptionsHandler;
typedef struct ZRVOptionsHandlerVtbl {
  int32_t (*Request)(ZRVOptionsHandler* self, int32_t code, int32_t* integer_value, double* real_value,
                     const char** text);
} ZRVOptionsHandlerVtbl;
struct ZRVOptionsHandler {
  const ZRVOptionsHandlerVtbl* vtbl;
};

typedef struct ServiceProvider ServiceProvider;
typedef struct ServiceProviderVtbl {
  LpHResult (*QueryInterface)(ServiceProvider* self, const LpGuid* iid, void** out);
  uint32_t (*AddRef)(ServiceProvider* self);
  uint32_t (*Release)(ServiceProvider* self);
} ServiceProviderVtbl;
struct ServiceProvider {
  const ServiceProviderVtbl* vtbl;
};

typedef struct StringListService StringListService;
typedef struct StringListServiceVtbl {
  LpHResult (*QueryInterface)(StringListService* self, const LpGuid* iid, void** out);
  uint32_t (*AddRef)(StringListService* self);
  uint32_t (*Release)(StringListService* self);
  LpHResult (*GetStrings)(StringListService* self, int32_t selector, int32_t count, char** texts);
} StringListServiceVtbl;
struct StringListService {
  const StringListServiceVtbl* vtbl;
};

#endif /* __cplusplus */

/* ---- Handshake ------------------------------------------------------------------------- */

/* The record a host passes to WXInitialize. A version-1 record ends after optionsHandler. */
typedef struct DLLInitializationData {
  int32_t version; /* 1, 2 or 3; followed by 4 bytes of alignment */
  MessageSink* printSink;
  ZRVOptionsHandler* optionsHandler;
  ServiceProvider* serviceProvider; /* versions 2 and 3; interface lookup needs version 3 */
} DLLInitializationData;

/* Stores the host's objects. Returns 1, or 0 (nothing stored) for a null record or bad version. */
LP_EXPORT int32_t WXInitialize(const DLLInitializationData* record);
/* The module's stored copy of the record; all zero before any handshake. */
LP_EXPORT DLLInitializationData* GetDLLInitializationData(void);
/* Puts a fallback options handler behind the current one. Returns 1 when there was none before.
 * Called again while the fallback is in place, it replaces only the fallback. */
LP_EXPORT int32_t RegisterDummyOptionsHandler(ZRVOptionsHandler* handler);

/* Non-zero: option requests are answered from the module's built-in table, the host is not asked. */
LP_EXPORT void GPLSETAH(const int64_t* use_builtin_answers);

/* ---- Unit conversions (flags are 32-bit integers by reference) -------------------------- */
/* direction: 1 host to internal units, 2 internal to host; unit_set: 1 metric, 2 English. */

#define LP_UNIT_CONVERSIONS(X) \
  X(GPAREA) X(GPCP) X(GPHFLO) X(GPHTC) X(GPLEN) X(GPMASS) X(GPMFLO) X(GPMHOL) X(GPMRHO) X(GPPRES) \
  X(GPQHOL) X(GPRHO) X(GPSPH) X(GPSPS) X(GPCON) X(GPVISC) X(GPVOL) X(GPTEMP)

#define LP_DECLARE_CONVERSION(name) \
  LP_EXPORT double name(const double* value, const int32_t* direction, const int32_t* unit_set);
LP_UNIT_CONVERSIONS(LP_DECLARE_CONVERSION)
#undef LP_DECLARE_CONVERSION

LP_EXPORT double GPGASR(const int32_t* unit_set);
LP_EXPORT double GPTOFF(const int32_t* unit_set);
/* Prints the conversion error message for the routine named in the field (note the flag order). */
LP_EXPORT void GPCERR(const char* name, const int32_t* unit_set, const int32_t* direction, int64_t name_length);

/* ---- Evaluation procedures, procedure side --------------------------------------------- */
/* Arguments: the inputs in order (a vector followed by its size), the output (a vector
 * followed by its size), status, reserved, derivative array, leading dimension, reserved, call
 * mode (LP_MODE_...). T in degrees C, P in bar; phase indices are int64. */

LP_EXPORT void GPP0KX(const double* T, const double* P, const double* dataset, const int64_t* phase, double* K,
                      const int64_t* n, int64_t* status, const int64_t* reserved1, double* derivs,
                      const int64_t* leading_dim, const int64_t* reserved2, const int64_t* mode);
LP_EXPORT void GPP0KW(const double* T, const double* P, const double* dataset, double* K, int64_t* status,
                      const int64_t* reserved1, double* derivs, const int64_t* leading_dim,
                      const int64_t* reserved2, const int64_t* mode);
LP_EXPORT void GPPKLL(const double* T, const double* dataset, double* K, const int64_t* n, int64_t* status,
                      const int64_t* reserved1, double* derivs, const int64_t* leading_dim,
                      const int64_t* reserved2, const int64_t* mode);
LP_EXPORT void GPPKLW(const double* T, const double* dataset, double* K, int64_t* status, const int64_t* reserved1,
                      double* derivs, const int64_t* leading_dim, const int64_t* reserved2, const int64_t* mode);
LP_EXPORT void GPPLEX(const double* T, const double* z, const int64_t* n, const double* dataset,
                      const int64_t* phase, double* H, int64_t* status, const int64_t* reserved1, double* derivs,
                      const int64_t* leading_dim, const int64_t* reserved2, const int64_t* mode);
LP_EXPORT void GPPVEX(const double* T, const double* P, const double* z, const int64_t* n, const double* dataset,
                      double* H, int64_t* status, const int64_t* reserved1, double* derivs,
                      const int64_t* leading_dim, const int64_t* reserved2, const int64_t* mode);
LP_EXPORT void GPPWEX(const double* T, const double* dataset, double* H, int64_t* status, const int64_t* reserved1,
                      double* derivs, const int64_t* leading_dim, const int64_t* reserved2, const int64_t* mode);
LP_EXPORT void GPPLDX(const double* T, const double* dataset, const int64_t* phase, double* rho, int64_t* status,
                      const int64_t* reserved1, double* derivs, const int64_t* leading_dim,
                      const int64_t* reserved2, const int64_t* mode);
LP_EXPORT void GPPVMX(const double* T, const double* P, const double* dataset, double* rho, int64_t* status,
                      const int64_t* reserved1, double* derivs, const int64_t* leading_dim,
                      const int64_t* reserved2, const int64_t* mode);
LP_EXPORT void GPPWDX(const double* T, const double* dataset, double* rho, int64_t* status, const int64_t* reserved1,
                      double* derivs, const int64_t* leading_dim, const int64_t* reserved2, const int64_t* mode);
LP_EXPORT void GPP0WX(const double* z, const int64_t* n, const double* dataset, double* mw, int64_t* status,
                      const int64_t* reserved1, double* derivs, const int64_t* leading_dim,
                      const int64_t* reserved2, const int64_t* mode);
LP_EXPORT void GPPLSX(const double* T, const double* z, const int64_t* n, const double* dataset, double* S,
                      int64_t* status, const int64_t* reserved1, double* derivs, const int64_t* leading_dim,
                      const int64_t* reserved2, const int64_t* mode);
LP_EXPORT void GPPVSX(const double* T, const double* P, const double* z, const int64_t* n, const double* dataset,
                      double* S, int64_t* status, const int64_t* reserved1, double* derivs,
                      const int64_t* leading_dim, const int64_t* reserved2, const int64_t* mode);
LP_EXPORT void GPPWSX(const double* T, const double* dataset, double* S, int64_t* status, const int64_t* reserved1,
                      double* derivs, const int64_t* leading_dim, const int64_t* reserved2, const int64_t* mode);

/* ---- Two-phase and single-phase parameter procedures, procedure side -------------------- */
/* Arguments: the inputs in order (a vector followed by its size), the data-set number output,
 * status, host call record, procedure state vector, reserved (not read), ICALL (LP_ICALL_...).
 * T in degrees C, P in bar. GPL2PF writes the current-state values of the fresh local models into
 * the slots of its inputs K to MWV, and on the first call after a precall may rewrite P, x and y. */

LP_EXPORT void GPL2PF(const double* T, double* P, double* x, const int64_t* nx, double* y, const int64_t* ny,
                      const double* L, double* K, const int64_t* nK, double* HL, double* HV, double* rhoL,
                      double* rhoV, double* MWL, double* MWV, int64_t* relaxation, double* dataset,
                      int64_t* status, const int64_t* host_call_record, double* state, const int64_t* reserved,
                      const int64_t* icall);
LP_EXPORT void GPLLPR(const double* T, const double* P, const double* x, const int64_t* nx, double* dataset,
                      int64_t* status, const int64_t* host_call_record, double* state, const int64_t* reserved,
                      const int64_t* icall);
LP_EXPORT void GPLVPR(const double* T, const double* P, const double* y, const int64_t* ny, double* dataset,
                      int64_t* status, const int64_t* host_call_record, double* state, const int64_t* reserved,
                      const int64_t* icall);
LP_EXPORT void GPLWPR(const double* T, const double* P, double* dataset, int64_t* status,
                      const int64_t* host_call_record, double* state, const int64_t* reserved,
                      const int64_t* icall);
/* GPL2PW: liquid 1, free water and vapour; writes the current-state values into the slots of
 * its inputs K to MWV, and on the first call after a precall may rewrite P, x and y. */
LP_EXPORT void GPL2PW(const double* T, double* P, double* x, const int64_t* nx, double* y, const int64_t* ny,
                      const double* L1, const double* Lw, double* K, const int64_t* nK, double* Kw, double* HL1,
                      double* HW, double* HV, double* rhoL1, double* rhoW, double* rhomL1, double* rhomW,
                      double* rhomV, double* MWL1, double* MWV, double* dataset, int64_t* status,
                      const int64_t* host_call_record, double* state, const int64_t* reserved,
                      const int64_t* icall);

/* ---- Free-water and entropy parameter procedures, procedure side ------------------------ */
/* Arguments as above. GPLLWE writes its current-state values (KLW to ML) on the first call
 * after a precall only. */

LP_EXPORT void GPLLWE(const double* T, const double* P, const double* x, const int64_t* nx, const double* L,
                      const double* W, double* KLW, double* HL, double* HW, double* rhoL, double* rhoW,
                      double* rhomL, double* rhomW, double* ML, double* dataset, int64_t* status,
                      const int64_t* host_call_record, double* state, const int64_t* reserved,
                      const int64_t* icall);
LP_EXPORT void GPLLSP(const double* T, const double* P, const double* x, const int64_t* nx, double* dataset,
                      int64_t* status, const int64_t* host_call_record, double* state, const int64_t* reserved,
                      const int64_t* icall);
LP_EXPORT void GPLVSP(const double* T, const double* P, const double* y, const int64_t* ny, double* dataset,
                      int64_t* status, const int64_t* host_call_record, double* state, const int64_t* reserved,
                      const int64_t* icall);
LP_EXPORT void GPLWSP(const double* T, const double* P, double* dataset, int64_t* status,
                      const int64_t* host_call_record, double* state, const int64_t* reserved,
                      const int64_t* icall);

/* ---- Liquid-liquid parameter procedures, procedure side -------------------------------- */
/* Arguments as above. Both write the current-state values (KLL to MWL2) and may rewrite X1, X2,
 * FL1 and FL2 in the slots of their inputs. GPLLLE's outputs 2 and 3 are not written. GPLLLEKC:
 * CRIT (labelling criterion, "Density..." or key components) and KEYS (nkeys blank-padded names)
 * are text fields whose lengths (40) follow ICALL by value; its data-set number is in/out: its
 * sign changes at each refresh beyond tolerance. */

LP_EXPORT void GPLLLE(const double* T, const double* P, double* X1, const int64_t* NX1, double* X2,
                      const int64_t* NX2, double* FL1, double* FL2, double* KLL, const int64_t* NKLL, double* HL1,
                      double* HL2, double* RHOL1, double* RHOL2, double* DENL1, double* DENL2, double* MWL1,
                      double* MWL2, double* dataset, double* unused2, double* unused3, int64_t* status,
                      const int64_t* host_call_record, double* state, const int64_t* reserved,
                      const int64_t* icall);
LP_EXPORT void GPLLLEKC(const double* T, const double* P, double* X1, const int64_t* NX1, double* X2,
                        const int64_t* NX2, double* FL1, double* FL2, double* KLL, const int64_t* NKLL,
                        double* HL1, double* HL2, double* RHOL1, double* RHOL2, double* DENL1, double* DENL2,
                        double* MWL1, double* MWL2, const char* CRIT, const char* KEYS, const int64_t* nkeys,
                        double* dataset, double* ABS1, double* ABS2, int64_t* status,
                        const int64_t* host_call_record, double* state, const int64_t* reserved,
                        const int64_t* icall, int64_t crit_length, int64_t key_length);

/* ---- Three-phase parameter procedures, procedure side ---------------------------------- */
/* Arguments as above. Both write the current-state values (K1 to MWV) and may rewrite P, X1, X2,
 * Y, FL1 and FL2 in the slots of their inputs; ABS1 and ABS2 mark an absent liquid (0.1).
 * GPL3PFKC: CRIT (labelling criterion, "Density..." or key components) and KEYS (nkeys
 * blank-padded names) are text fields whose lengths (40) follow ICALL by value; its data-set
 * number is in/out: its sign changes at each refresh beyond tolerance. */

LP_EXPORT void GPL3PF(const double* T, double* P, double* X1, const int64_t* NX1, double* X2, const int64_t* NX2,
                      double* Y, const int64_t* NY, double* FL1, double* FL2, double* K1, const int64_t* NK1,
                      double* K2, const int64_t* NK2, double* HL1, double* HL2, double* HV, double* RHOL1,
                      double* RHOL2, double* DENL1, double* DENL2, double* DENV, double* MWL1, double* MWL2,
                      double* MWV, const int64_t* ITOL, double* dataset, double* ABS1, double* ABS2,
                      int64_t* status, const int64_t* host_call_record, double* state, const int64_t* reserved,
                      const int64_t* icall);
LP_EXPORT void GPL3PFKC(const double* T, double* P, double* X1, const int64_t* NX1, double* X2,
                        const int64_t* NX2, double* Y, const int64_t* NY, double* FL1, double* FL2, double* K1,
                        const int64_t* NK1, double* K2, const int64_t* NK2, double* HL1, double* HL2, double* HV,
                        double* RHOL1, double* RHOL2, double* DENL1, double* DENL2, double* DENV, double* MWL1,
                        double* MWL2, double* MWV, const int64_t* ITOL, const char* CRIT, const char* KEYS,
                        const int64_t* nkeys, double* dataset, double* ABS1, double* ABS2, int64_t* status,
                        const int64_t* host_call_record, double* state, const int64_t* reserved,
                        const int64_t* icall, int64_t crit_length, int64_t key_length);
/* GPLAWS: the work block of GPL3PFKC and GPLLLEKC in the platform's shared store, 25 * n reals
 * for n components, kept for the life of the module. By icall (LP_ICALL_PRECALL, LP_ICALL_RELEASE,
 * LP_ICALL_LOCATE, others a normal call) it is reserved, reserved anew when n grows beyond the
 * count it was made for, found again or released; base receives its offset (left as passed when a
 * release finds no block) and o1..o22 the offsets base + k * n. A count below 1 or above 2^32
 * (the block as it was), or a block the store cannot give (no block then), is refused: a
 * GPLAWS-F- message at LP_SEVERITY_ERROR, base and o1..o22 0. A release needs no count: with one
 * outside 1 to 2^32 it still releases, leaves base as passed and sets o1..o22 to 0. */
LP_EXPORT void GPLAWS(const int64_t* n, int64_t* base, int64_t* o1, int64_t* o2, int64_t* o3, int64_t* o4,
                      int64_t* o5, int64_t* o6, int64_t* o7, int64_t* o8, int64_t* o9, int64_t* o10, int64_t* o11,
                      int64_t* o12, int64_t* o13, int64_t* o14, int64_t* o15, int64_t* o16, int64_t* o17,
                      int64_t* o18, int64_t* o19, int64_t* o20, int64_t* o21, int64_t* o22, const int64_t* icall);

/* ---- Host entry points ------------------------------------------------------------------ */
/* The fourteen addresses every LM55IF_ entry point takes:
 *  1 input vector (8-byte slots: doubles, or int64 for integer inputs), 2 input-size list,
 *  3 output vector, 4 output-size list, 5 input-offset list (1-based), 6 output-offset list
 *  (1-based), 7 status (in/out), 8 host call record, 9 procedure state vector, 10 reserved,
 *  11 derivative array (column-major, one row per scalar output, one column per scalar input),
 *  12 leading dimension, 13 reserved, 14 call phase (ICALL or call mode).
 * Parameter procedures may write current-state values back into input slots. */
typedef void LM55IF_Procedure(double* inputs, const int64_t* input_sizes, double* outputs,
                              const int64_t* output_sizes, const int64_t* input_offsets,
                              const int64_t* output_offsets, int64_t* status, const int64_t* host_call_record,
                              double* state, const int64_t* reserved10, double* derivs,
                              const int64_t* leading_dim, const int64_t* reserved13, const int64_t* call_phase);

/* Every entry point, in the order of the declarations below. */
#define LP_ENTRY_POINTS(X) \
  X(GPP0KX) X(GPP0KW) X(GPPKLL) X(GPPKLW) X(GPPLEX) X(GPPVEX) X(GPPWEX) X(GPPLDX) X(GPPVMX) X(GPPWDX) \
  X(GPP0WX) X(GPPLSX) X(GPPVSX) X(GPPWSX) \
  X(GPL2PF) X(GPL2PW) X(GPLLPR) X(GPLVPR) X(GPLWPR) X(GPL3PF) X(GPLLLE) X(GPL3PFKC) X(GPLLWE) X(GPLLLEKC) \
  X(GPLLSP) X(GPLVSP) X(GPLWSP) \
  X(SPYKX) X(SPYKXD) X(SPYKXW) X(SPYKX_MURPHREE) X(SPYKX_MURPHREED) X(SPYKX_MURPHREEW) X(SPYKXL) \
  X(SPYKX_MURPHREEL) X(SPPHASEF)

/* Evaluation procedures (call mode LP_MODE_...). */
LP_EXPORT LM55IF_Procedure LM55IF_GPP0KX;         /* pKValues: vapour-liquid K-values */
LP_EXPORT LM55IF_Procedure LM55IF_GPP0KW;         /* pKValues_Wat: K-value of free water */
LP_EXPORT LM55IF_Procedure LM55IF_GPPKLL;         /* pKllValues: liquid-liquid distribution coefficients */
LP_EXPORT LM55IF_Procedure LM55IF_GPPKLW;         /* pKlwValues: liquid-free-water distribution coefficient */
LP_EXPORT LM55IF_Procedure LM55IF_GPPLEX;         /* pEnth_Mol_Liq: liquid molar enthalpy */
LP_EXPORT LM55IF_Procedure LM55IF_GPPVEX;         /* pEnth_Mol_Vap: vapour molar enthalpy */
LP_EXPORT LM55IF_Procedure LM55IF_GPPWEX;         /* pEnth_Mol_Wat: free-water molar enthalpy */
LP_EXPORT LM55IF_Procedure LM55IF_GPPLDX;         /* pDens_Mass_Liq: liquid mass density */
LP_EXPORT LM55IF_Procedure LM55IF_GPPVMX;         /* pDens_mole_vap: vapour molar density */
LP_EXPORT LM55IF_Procedure LM55IF_GPPWDX;         /* pDens_Mass_Wat: free-water mass density */
LP_EXPORT LM55IF_Procedure LM55IF_GPP0WX;         /* pMolweight: molar weight */
LP_EXPORT LM55IF_Procedure LM55IF_GPPLSX;         /* pEntr_Mol_Liq: liquid molar entropy */
LP_EXPORT LM55IF_Procedure LM55IF_GPPVSX;         /* pEntr_Mol_Vap: vapour molar entropy */
LP_EXPORT LM55IF_Procedure LM55IF_GPPWSX;         /* pEntr_Mol_Wat: free-water molar entropy */
/* Parameter procedures (ICALL LP_ICALL_...). */
LP_EXPORT LM55IF_Procedure LM55IF_GPL2PF;         /* pFlash2_par: vapour-liquid parameters */
LP_EXPORT LM55IF_Procedure LM55IF_GPL2PW;         /* pFlash2w_par: vapour-liquid parameters with free water */
LP_EXPORT LM55IF_Procedure LM55IF_GPLLPR;         /* pLiquid_par: liquid parameters */
LP_EXPORT LM55IF_Procedure LM55IF_GPLVPR;         /* pVapor_par: vapour parameters */
LP_EXPORT LM55IF_Procedure LM55IF_GPLWPR;         /* pWat_par: free-water parameters */
LP_EXPORT LM55IF_Procedure LM55IF_GPL3PF;         /* pFlash3_par: three-phase parameters */
LP_EXPORT LM55IF_Procedure LM55IF_GPLLLE;         /* pLLE_par: liquid-liquid parameters */
LP_EXPORT LM55IF_Procedure LM55IF_GPL3PFKC;       /* flash3_par: three-phase parameters, key components */
LP_EXPORT LM55IF_Procedure LM55IF_GPLLWE;         /* pLWE_par: liquid and free-water parameters */
LP_EXPORT LM55IF_Procedure LM55IF_GPLLLEKC;       /* llekc_par: liquid-liquid parameters, key components */
LP_EXPORT LM55IF_Procedure LM55IF_GPLLSP;         /* pLiq_Entr_par: liquid entropy parameters */
LP_EXPORT LM55IF_Procedure LM55IF_GPLVSP;         /* pVap_Entr_par: vapour entropy parameters */
LP_EXPORT LM55IF_Procedure LM55IF_GPLWSP;         /* pWat_Entr_par: free-water entropy parameters */
/* Equilibrium-stage procedures (call mode LP_MODE_...). */
LP_EXPORT LM55IF_Procedure LM55IF_SPYKX;          /* SPYKX: stage equilibrium residuals, rigorous K-values */
LP_EXPORT LM55IF_Procedure LM55IF_SPYKXD;         /* SPYKXD: as SPYKX, with derivatives */
LP_EXPORT LM55IF_Procedure LM55IF_SPYKXW;         /* SPYKXW: as SPYKX, free water for water */
LP_EXPORT LM55IF_Procedure LM55IF_SPYKX_MURPHREE; /* SPYKX_MURPHREE: Murphree stage residuals, rigorous K-values */
LP_EXPORT LM55IF_Procedure LM55IF_SPYKX_MURPHREED; /* SPYKX_MURPHREED: as SPYKX_MURPHREE, with derivatives */
LP_EXPORT LM55IF_Procedure LM55IF_SPYKX_MURPHREEW; /* SPYKX_MURPHREEW: as SPYKX_MURPHREE, free water for water */
LP_EXPORT LM55IF_Procedure LM55IF_SPYKXL;         /* pyKx: stage equilibrium residuals, K-values of a data set */
LP_EXPORT LM55IF_Procedure LM55IF_SPYKX_MURPHREEL; /* pyKx: Murphree stage residuals, K-values of a data set */
LP_EXPORT LM55IF_Procedure LM55IF_SPPHASEF;       /* SPPHASEF: phase-fraction product residual */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* LOCALPROPS_HOST_ABI_H */
