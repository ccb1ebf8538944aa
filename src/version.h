// The module's version, kept in one place (the project's CMake version).
#pragma once

namespace lp {
const char* module_version();
}
