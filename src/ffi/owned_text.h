// ffi/owned_text.h: texts handed out to the host, which releases them with
// zt_core_free_text.
#pragma once

#include <string_view>

namespace zt::ffi {

// owned_c_text: a NUL-terminated copy of |text| in memory from malloc.
char* owned_c_text(std::string_view text);

}  // namespace zt::ffi
