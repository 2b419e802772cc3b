// ffi/process_registry.cpp: a function-local static, constructed exactly once even
// under concurrent first calls.
#include "ffi/process_registry.h"

namespace zt::ffi {

gdp::GdpRegistry& process_registry() {
  static gdp::GdpRegistry registry;
  return registry;
}

}  // namespace zt::ffi
