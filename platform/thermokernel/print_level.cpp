#include "thermoplatform/platform.h"

// Set directly by a host; read by the module before every diagnostic print.
int64_t TK_PRINT_LEVEL = 0;
