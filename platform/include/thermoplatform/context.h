/*
 * The stand-in platform's host-facing API: property contexts, the print sink and store upkeep.
 * Plain C. A host opens one context per property configuration and passes the 8-byte host call
 * record it gets back (by reference) to every module procedure; the platform's operations find
 * the context again from it (TK_SetupCall, TK_KValues, TK_ComponentIdToIndex).
 */
#ifndef THERMOPLATFORM_CONTEXT_H
#define THERMOPLATFORM_CONTEXT_H

#include <stddef.h>
#include <stdint.h>

#include "thermoplatform/api_begin.h"

/* Result codes of the functions below (the platform's status values). */
#define TP_OK 1
#define TP_REFUSED 4

/* Per-component flags, bits that may be combined. */
#define TP_FLAG_NONVOLATILE 1 /* the component's K-value is held fixed (TK_ChemistrySort fixed_k) */
#define TP_FLAG_SOLID 2       /* a solid that is not a salt (TK_ChemistrySort solids list) */

typedef struct TpContextSpec {
  /* Component ids of the platform's database (e.g. "WATER", "METHANE"), NUL-terminated, in the
   * host's order; compared without case and surrounding blanks. At least one, no repeats. */
  const char* const* component_ids;
  int64_t component_count;
  /* "IDEAL" or "PENG-ROB" (compared without case and surrounding blanks). */
  const char* property_method;
  /* "STEAM", or NULL, "" or "NONE" for no free-water method. */
  const char* free_water_method;
  /* NULL, or component_count flag words in host order (TP_FLAG_* bits; other bits refused). */
  const int64_t* component_flags;
} TpContextSpec;

/*
 * Open a context. On success returns TP_OK and writes the host call record to *call_record.
 * On refusal returns TP_REFUSED, leaves *call_record as it was and writes a NUL-terminated
 * message naming every offending item (unknown ids, unknown methods, repeated ids, bad flags)
 * into message (if message_size > 0; truncated to fit). The kernel order of the context is the
 * database order of its components, rotated by one place when that equals the host order, so
 * host and kernel order always differ for two or more components.
 */
int64_t tp_context_open(const TpContextSpec* definition, int64_t* call_record, char* message, size_t message_size);

/* Close a context and release its store blocks. TP_REFUSED for an unknown record. */
int64_t tp_context_close(int64_t call_record);

/* Component count of an open context; 0 for an unknown record. */
int64_t tp_context_component_count(int64_t call_record);

/* The platform's component database: how many components it holds, and the id of the one at a
 * 1-based index (upper case, NUL-terminated, static storage), NULL outside 1..count. The ids are
 * what TpContextSpec.component_ids may name. */
int64_t tp_database_component_count(void);
const char* tp_database_component_id(int64_t index);
/* The 1-based database index of the component with this id or one of its usual other names
 * ("N-HEXANE" for HEXANE), without regard to case; 0 when the database has none. */
int64_t tp_database_component_find(const char* id);

/* Phases of tp_phase_properties. */
#define TP_PHASE_LIQUID 1
#define TP_PHASE_VAPOUR 2
#define TP_PHASE_FREE_WATER 3 /* pure free water by the context's free-water method (STEAM: IF97) */

/* One phase's molar properties in host units, with their derivatives by temperature [per K]
 * and by pressure [per bar] at constant composition. */
typedef struct TpPhaseProperties {
  double enthalpy, enthalpy_dT, enthalpy_dP; /* GJ/kmol */
  double entropy, entropy_dT, entropy_dP;    /* kJ/(kmol K) */
  double volume, volume_dT, volume_dP;       /* m3/kmol */
} TpPhaseProperties;

/*
 * Properties of one phase of an open context by its property method, the same values as the
 * platform's phase monitors give, with exact derivatives. T in degrees Celsius, P in bar; z holds
 * n amounts or mole fractions in host order (n = the context's component count), not negative,
 * with a positive sum: the phase is at z / sum(z), and the composition derivatives are by the
 * entries of z as given. composition_derivatives: NULL, or 3 n words that receive the
 * derivatives by z_1 .. z_n of the enthalpy (words 0 .. n-1), the entropy (n .. 2n-1) and the
 * volume (2n .. 3n-1).
 * TP_PHASE_FREE_WATER: the pure water of a free-water phase, whatever z holds (z is still checked
 * as above), by the context's free-water method, or by its property method when it has none; its
 * composition derivatives are all 0. The context must hold water.
 * Returns TP_OK, or TP_REFUSED with *properties and composition_derivatives left as they were
 * and a NUL-terminated message saying why (an unknown record, a phase other than the three above,
 * a count that is not the context's, a state or composition that is not finite or not
 * physical, a temperature outside the models' range) written into message (if message_size > 0;
 * truncated to fit). Reads the shared store only: never grows or moves it.
 */
int64_t tp_phase_properties(int64_t call_record, int64_t phase, double T_C, double P_bar, const double* z,
                            int64_t n, TpPhaseProperties* properties, double* composition_derivatives,
                            char* message, size_t message_size);

/*
 * Calls of the platform's thermodynamic entry points since it was loaded or reset: the phase
 * monitors (TM_VaporThermo, TM_LiquidThermo, TM_WaterThermo), the ideal-gas properties
 * (TD_IdealGas), the K-value calls (TK_KValues, TK_KValuesWithDerivs, TK_KValuesWater), the
 * flashes (EQ_Flash, EQ_LiquidSplit, tp_flash_tp) and tp_phase_properties, refused calls
 * included; a call made from inside another of them is part of it. Returns the count and
 * writes the wall time spent in them [s] to *seconds (if not NULL). Bookkeeping (contexts, call
 * setup, units, ordering, printing) is not counted.
 */
int64_t tp_platform_call_count(double* seconds);

/* Phase sets of tp_flash_tp. */
#define TP_FLASH_VL 2          /* one vapour, one liquid */
#define TP_FLASH_VLL 3         /* one vapour, up to two liquids (the liquid may split) */
#define TP_FLASH_FREE_WATER 12 /* one vapour, one water-free liquid and free water */

/* Bits of TpFlashResult.phases: the phases present. */
#define TP_FLASH_HAS_VAPOUR 1
#define TP_FLASH_HAS_LIQUID1 2
#define TP_FLASH_HAS_LIQUID2 4

/* A composition is taken when its mole fractions sum to 1 within this. */
#define TP_FLASH_SUM_TOLERANCE 1e-6

typedef struct TpFlashResult {
  int64_t phases; /* TP_FLASH_HAS_* bits of the phases present */
  /* Moles of each phase per mole of feed (0 for an absent phase); they sum to 1. Liquid 1 is the
   * larger liquid of a split; liquid 2 the smaller one, or the free water. */
  double vapour_fraction, liquid1_fraction, liquid2_fraction;
  int64_t liquid2_is_free_water; /* 1 with TP_FLASH_FREE_WATER (liquid 2, if present, is pure water) */
  /* Molar enthalpies [GJ/kmol] of each phase (0 for an absent phase) and of the whole feed
   * (the fraction-weighted sum), on the platform's ideal-gas reference (enthalpy of formation
   * at 298.15 K), as TK_EnthalpyToHost gives them. */
  double h_vapour, h_liquid1, h_liquid2, h_mixture;
  int64_t iterations; /* substitution and Newton steps of the stability tests and flashes */
} TpFlashResult;

/*
 * Isothermal flash of the feed z at T_C [degrees C] and P_bar [bar] by the context's property
 * method, with the phase set TP_FLASH_VL, TP_FLASH_VLL or TP_FLASH_FREE_WATER (which needs a
 * context with water; free water is then modelled by the context's free-water method, STEAM's
 * water tables, or the property method if it has none). z, y, x1 and x2 hold n values in host
 * order; n must be the context's component count. z: mole fractions, none negative, summing to
 * 1 within TP_FLASH_SUM_TOLERANCE (they are scaled to sum 1 exactly).
 * On success returns TP_OK, fills *result and writes the mole fractions of the vapour (y),
 * liquid 1 (x1) and liquid 2 or free water (x2), all zero for an absent phase.
 * On refusal (unknown call record, null pointers, wrong n, non-finite T or P, P <= 0, below the
 * lowest pressure a flash may reach (HS_USER_CONTROL word 6) or beyond a finite number of pascal,
 * T at or below 0 K or outside the models' temperature limits (HS_USER_CONTROL words 7 and 8), a
 * bad composition, an unknown phase set, free water without water) or when the flash does not
 * converge, returns TP_REFUSED, leaves
 * *result, y, x1 and x2 as they were and writes a NUL-terminated message saying why into
 * message (if message_size > 0; truncated to fit).
 */
int64_t tp_flash_tp(int64_t call_record, int64_t phase_set, double T_C, double P_bar, const double* z, int64_t n,
                    TpFlashResult* result, double* y, double* x1, double* x2, char* message, size_t message_size);

/*
 * Print sink for every platform message and diagnostic print: called once per line, with the
 * line's text (no line break, NUL-terminated) and its length. NULL restores standard output.
 */
typedef void TpPrintSink(void* user, const char* line, int64_t length);
void tp_set_print_sink(TpPrintSink* sink, void* user);

/*
 * Compact the shared store: live blocks slide down to close the gaps left by released ones, so
 * their offsets change (find them again with HS_Locate; contexts are found again by
 * TK_SetupCall). Call it only between module calls, never while a call holds offsets.
 * Returns the number of blocks that moved.
 */
int64_t tp_store_compact(void);

/* Close every context, release every store block and restore the defaults of the hoststore
 * and kernel records (HS_*, TK_WORK_OFFSETS, TK_FLASH_OFFSETS), the print sink and
 * TK_PRINT_LEVEL, as in a freshly loaded platform. Handles and call records are never reused,
 * so ones from before the reset stay unknown. */
void tp_platform_reset(void);

#include "thermoplatform/api_end.h"

#endif
