/*
 * The status words of the platform's operations (status arguments are int64_t, in and out). They
 * are the module's own status words: an operation raises the status of the call it serves.
 */
#ifndef THERMOPLATFORM_STATUS_H
#define THERMOPLATFORM_STATUS_H

#define TP_STATUS_OK 1      /* success */
#define TP_STATUS_WARNING 2 /* success with a warning printed */
#define TP_STATUS_FAILED 4  /* failure: abandon the call */

#endif
