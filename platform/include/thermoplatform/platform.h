/*
 * The stand-in rigorous property platform: the operations and shared records the module uses.
 * All arguments by reference; integers 64-bit, reals double; text lengths at the end, by value.
 */
#ifndef THERMOPLATFORM_PLATFORM_H
#define THERMOPLATFORM_PLATFORM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Kernel diagnostic print level: 0 silent, 1 warnings, 2 and above diagnostic prints. */
extern int64_t TK_PRINT_LEVEL;

#ifdef __cplusplus
}
#endif

#endif
