/*
 * The stand-in rigorous property platform: the operations and shared records the module uses,
 * declared per subsystem in the headers included below; including this one includes them all.
 *
 * Conventions of every operation of the platform:
 *  - every argument is passed by reference (a pointer); integers are int64_t, reals double;
 *  - a text argument is a blank-padded character field, not NUL-terminated; its length follows
 *    all other arguments, passed by value as int64_t, one length per text in the order of the texts;
 *  - status arguments: TP_STATUS_OK, TP_STATUS_WARNING, TP_STATUS_FAILED (abandon the call;
 *    thermoplatform/status.h). Unless a declaration says otherwise an operation leaves the status
 *    as it was on success and sets TP_STATUS_FAILED on failure;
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
 * The shared store HS_STORE (thermoplatform/hoststore.h): the store's base pointer changes
 * whenever the store grows, so never keep an address into the store across an allocation; keep
 * offsets.
 */
#ifndef THERMOPLATFORM_PLATFORM_H
#define THERMOPLATFORM_PLATFORM_H

#include "thermoplatform/status.h"      /* the status words of every operation */
#include "thermoplatform/hoststore.h"    /* the shared store and its records */
#include "thermoplatform/thermokernel.h" /* kernel services, call setup, K-values */
#include "thermoplatform/thermoutil.h"   /* utilities */
#include "thermoplatform/thermomodels.h" /* phase property monitors */
#include "thermoplatform/thermodata.h"   /* shared model results, ideal-gas properties */
#include "thermoplatform/equilsolve.h"   /* flash and liquid-split solvers */

#endif
