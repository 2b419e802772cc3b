// package_hex.cpp: hex decoding with the package member messages.
#include "gdp/loader/package_hex.h"

#include "text/hex.h"
#include "text/utf8.h"

namespace zt::gdp::loader {
namespace {

// quoted_char: the byte as a character literal. Printable characters stand as they
// are; quotes, backslashes and control or invisible characters are escaped.
std::string quoted_char(unsigned char c) {
  std::string out = "'";
  switch (c) {
    case '\'':
      out += "\\'";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\0':
      out += "\\0";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    default:
      if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD) {
        out += "\\u{";
        if (c >= 0x10) out += text::kHexDigits[c >> 4];
        out += text::kHexDigits[c & 0xF];
        out += '}';
      } else {
        text::append_utf8(out, c);
      }
  }
  out += '\'';
  return out;
}

}  // namespace

std::expected<Bytes, std::string> decode_package_hex(std::string_view text) {
  if (text.size() % 2 != 0) return std::unexpected(std::string("Odd number of digits"));
  Bytes out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = text::hex_value(text[i]);
    const int low = text::hex_value(text[i + 1]);
    if (high < 0 || low < 0) {
      std::size_t at = high >= 0 ? i + 1 : i;
      return std::unexpected("Invalid character " +
                             quoted_char(static_cast<unsigned char>(text[at])) + " at position " +
                             std::to_string(at));
    }
    out.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return out;
}

}  // namespace zt::gdp::loader
