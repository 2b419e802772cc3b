// platform/out_of_memory.h: how the library gives up when memory runs out.
#pragma once

#include <cstdlib>
#include <new>

namespace zt::platform {

// out_of_memory: fails as a failed allocation does, with std::bad_alloc (which
// ends the process at the noexcept C interface, and which the command-line tool
// reports); where exceptions are compiled out (the wasm build), with an abort.
[[noreturn]] inline void out_of_memory() {
#if defined(__cpp_exceptions)
  throw std::bad_alloc();
#else
  std::abort();
#endif
}

}  // namespace zt::platform
