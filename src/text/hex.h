// text/hex.h: hexadecimal digits for the whole library: one table for reading them
// in either case and one for writing them in lower case. What a hex field may hold,
// and what its errors say, stays with each format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zt::text {

// kHexDigits: the lower-case digits, kHexDigits[v] for 0 <= v < 16.
inline constexpr char kHexDigits[] = "0123456789abcdef";

// kHexValues: each byte's value as a hex digit in either case, or -1.
inline constexpr std::array<signed char, 256> kHexValues = [] {
  std::array<signed char, 256> values{};
  values.fill(-1);
  for (int c = '0'; c <= '9'; ++c)
    values[static_cast<std::size_t>(c)] = static_cast<signed char>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) {
    values[static_cast<std::size_t>(c)] = static_cast<signed char>(c - 'a' + 10);
    values[static_cast<std::size_t>(c - 'a' + 'A')] = static_cast<signed char>(c - 'a' + 10);
  }
  return values;
}();

// hex_value: the value of |c| as a hex digit, or -1.
constexpr int hex_value(char c) { return kHexValues[static_cast<unsigned char>(c)]; }

constexpr bool is_hex_digit(char c) { return hex_value(c) >= 0; }

// byte_text: e.g. "0xe9", for naming a byte in a message.
inline std::string byte_text(unsigned char byte) {
  return std::string("0x") + kHexDigits[byte >> 4] + kHexDigits[byte & 0xF];
}

}  // namespace zt::text
