// text/visible_text.cpp: a UTF-8 walk that copies printable code points and
// writes the rest as escapes.
#include "text/visible_text.h"

#include <cstdint>

#include "text/hex.h"
#include "text/utf8.h"

namespace zt::text {
namespace {

// An inclusive range of code points; when first equals last it names a single code point.
struct Range {
  std::uint32_t first;
  std::uint32_t last;
};

// Code points that print as nothing or change how the text around them is shown:
// controls, format characters (bidirectional controls among them), separators,
// invisible fillers, tag characters and noncharacters.
constexpr Range kInvisible[] = {
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x034F, 0x034F},
    {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},
    {0x3164, 0x3164},   {0xFDD0, 0xFDEF},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},
    {0xFFA0, 0xFFA0},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

// Writes |value| in lower-case hex with no leading zeros. It collects digits from the lowest one
// up and then writes them in reverse, and eight slots hold any 32-bit value. For example, 0x1B
// gives "1b" and 0 gives "0".
void append_hex(std::string& out, std::uint32_t value) {
  char digits[8];
  std::size_t count = 0;
  do {
    digits[count++] = kHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (count > 0) out += digits[--count];
}

}  // namespace

bool is_invisible_code_point(std::uint32_t code_point) {
  if ((code_point & 0xFFFE) == 0xFFFE) return true;  // U+xxFFFE and U+xxFFFF
  // A linear scan of kInvisible, so the result is correct whatever order the ranges are listed in.
  for (const Range& range : kInvisible) {
    if (code_point >= range.first && code_point <= range.last) return true;
  }
  return false;
}

std::string visible_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // A byte where no well-formed sequence starts is escaped on its own, and the walk moves on by
    // one byte. So a cut-off sequence E2 82 shows as \x{e2}\x{82}.
    if (utf8_sequence_length(text, i) == 0) {
      out += "\\x{";
      append_hex(out, static_cast<std::uint8_t>(text[i]));
      out += '}';
      ++i;
      continue;
    }
    const auto [code_point, length] = decode_utf8(text, i);
    if (code_point == '\\') {
      out += "\\\\";
    } else if (code_point == '\n') {
      out += "\\n";
    } else if (code_point == '\r') {
      out += "\\r";
    } else if (code_point == '\t') {
      out += "\\t";
    } else if (is_invisible_code_point(code_point)) {
      out += "\\u{";
      append_hex(out, code_point);
      out += '}';
    } else {
      // Printable code points are copied as their original bytes, not encoded again.
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

// Works byte by byte. No byte of a multi-byte UTF-8 sequence is one of these ASCII characters, so
// such text passes through unchanged.
std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace zt::text
