/* Closes a block of the platform's exported C API opened by api_begin.h (no include guard). */
#ifdef __cplusplus
}
#endif

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif
