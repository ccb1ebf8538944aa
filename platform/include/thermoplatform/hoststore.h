/*
 * The shared numeric store HS_STORE, its block allocator, and the platform's shared records
 * of offsets and controls.
 *
 * Part of the platform's API (thermoplatform/platform.h includes every part); the conventions
 * of every operation (arguments by reference, text lengths, status codes, kernel and host order
 * and units) are set out there.
 */
#ifndef THERMOPLATFORM_HOSTSTORE_H
#define THERMOPLATFORM_HOSTSTORE_H

#include <stdint.h>

#include "thermoplatform/api_begin.h"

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

#include "thermoplatform/api_end.h"

#endif
