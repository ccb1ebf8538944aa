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

#include "thermoplatform/api_begin.h"

/* Kernel component number of water among the count entries of the component list (resolved in
 * the current context); 0 when water is not among them. */
int64_t TU_WaterIndex(const int64_t* components, const int64_t* count);

#include "thermoplatform/api_end.h"

#endif
