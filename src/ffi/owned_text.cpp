// ffi/owned_text.cpp: copies for the host. Exhausted memory ends the process, as
// every other internal fault of the library does.
#include "ffi/owned_text.h"

#include <cstdlib>
#include <cstring>
#include <exception>

namespace zt::ffi {

char* owned_c_text(std::string_view text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy == nullptr) std::terminate();
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

}  // namespace zt::ffi
