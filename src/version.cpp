/*
 * Returns the version text that a macro supplies at compile time.
 */
#include "version.h"

namespace lp {
const char* module_version() { return LOCALPROPS_VERSION_TEXT; }
}  // namespace lp
