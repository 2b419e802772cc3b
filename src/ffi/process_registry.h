// ffi/process_registry.h: the one registry of the process. Every C function that
// registers or verifies uses it, so callers of the C interface, the Python modules
// and the tools in one process share their games.
#pragma once

#include "gdp/gdp_registry.h"

namespace zt::ffi {

// process_registry: created on first call, lives until the process ends.
gdp::GdpRegistry& process_registry();

}  // namespace zt::ffi
