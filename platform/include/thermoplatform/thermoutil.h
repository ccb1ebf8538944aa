/*
 * Utilities: water's kernel component number.
 *
 * Part of the platform's API (thermoplatform/platform.h includes every part); the conventions
 * of every operation (arguments by reference, text lengths, status codes, kernel and host order
 * and units) are set out there.
 */
#ifndef THERMOPLATFORM_THERMOUTIL_H
#define THERMOPLATFORM_THERMOUTIL_H

#include <stdint.h>

/* The library is built with hidden visibility; what this header declares is part of its
 * exported API (the names in platform/exports.list). */
#if defined(__GNUC__)
#pragma GCC visibility push(default)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Kernel component number of water among the count entries of the component list (resolved in
 * the current context); 0 when water is not among them. */
int64_t TU_WaterIndex(const int64_t* components, const int64_t* count);

#ifdef __cplusplus
}
#endif

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif

#endif
