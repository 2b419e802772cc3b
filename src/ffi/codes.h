// ffi/codes.h: the result codes of the C interface and the one way a call fails:
// its message stored in the last-error slot, its code returned.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "ffi/last_error.h"

namespace zt::ffi {

inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kBadArgument = 1;
inline constexpr std::int32_t kDecodeFailed = 2;
inline constexpr std::int32_t kVerificationFailed = 3;
inline constexpr std::int32_t kSignerRefused = 5;

inline std::int32_t fail(std::int32_t code, std::string message) {
  set_last_error(std::move(message));
  return code;
}

}  // namespace zt::ffi
