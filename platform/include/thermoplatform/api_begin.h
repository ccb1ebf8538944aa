/*
 * Opens a block of the platform's exported C API: included (with api_end.h after the block) by
 * each public header around its declarations, so it has no include guard. The library is built
 * with hidden visibility; what such a block declares is exported (the names in
 * platform/exports.list) and has C linkage.
 */
#if defined(__GNUC__)
#pragma GCC visibility push(default)
#endif

#ifdef __cplusplus
extern "C" {
#endif
