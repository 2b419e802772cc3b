// describe.cpp: found-value descriptions.
#include "json/describe.h"

#include <cstdio>

#include "text/utf8.h"

namespace zt::json {
namespace {

// C0 controls (below 0x20), DEL and the C1 range 0x7F–0x9F; these are written as escapes so the
// description stays printable.
bool is_control(std::uint32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

std::string describe_string(std::string_view text) {
  std::string out = "string \"";
  out.reserve(out.size() + text.size() + 1);
  std::size_t i = 0;
  while (i < text.size()) {
    const text::CodePoint cp = text::decode_utf8(text, i);
    i += cp.length;
    switch (cp.value) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case 0:
        out += "\\0";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      default:
        break;
    }
    if (is_control(cp.value)) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(cp.value));
      out += buffer;
    } else {
      text::append_utf8(out, cp.value);
    }
  }
  out.push_back('"');
  return out;
}

std::string describe_number(const Number& number) {
  switch (number.kind) {
    case Number::Kind::kUnsigned:
      return "integer `" + std::to_string(number.u) + "`";
    case Number::Kind::kSigned:
      return "integer `" + std::to_string(number.i) + "`";
    case Number::Kind::kDouble:
      break;
  }
  return "floating point `" + format_double(number.d) + "`";
}

}  // namespace zt::json
