// json/write.cpp: compact JSON serialisation of Value.
#include "json/write.h"

#include <charconv>
#include <cmath>
#include <variant>

#include "text/hex.h"
#include "text/utf8.h"
#include "text/visible_text.h"

namespace zt::json {
namespace {

void append_u_escape(std::string& out, std::uint32_t unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += text::kHexDigits[(unit >> shift) & 0xF];
}

// append_string: invisible code points (controls, bidirectional and other format
// characters, see visible_text) are written as \u escapes, so the output is safe
// on a terminal and still decodes to the same text.
void append_string(std::string& out, const std::string& text) {
  const bool utf8 = text::is_valid_utf8(text);
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    // Quote and backslash are visible characters, so without this they would be copied raw and end
    // the string early.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
      ++i;
      continue;
    }
    if (byte >= 0x80 && !utf8) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    // Reaching here means the byte is ASCII or the whole string is valid, so a sequence starts at
    // i.
    const auto [code_point, length] = text::decode_utf8(text, i);
    if (!text::is_invisible_code_point(code_point)) {
      out.append(text, i, length);
    } else if (code_point < 0x10000) {
      append_u_escape(out, code_point);
    } else {
      append_u_escape(out, 0xD800 + ((code_point - 0x10000) >> 10));
      append_u_escape(out, 0xDC00 + ((code_point - 0x10000) & 0x3FF));
    }
    i += length;
  }
  out += '"';
}

void append_double(std::string& out, double value) {
  // JSON has no form for NaN or infinity.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[64];
  // Without a precision, to_chars gives the shortest digits that read back to value, so 7.0 is
  // written as 7; a 64-byte buffer is far above that length.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

void append_value(std::string& out, const Value& value) {
  std::visit(
      [&out](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          out += "null";
        } else if constexpr (std::is_same_v<T, bool>) {
          out += v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::uint64_t> || std::is_same_v<T, std::int64_t>) {
          // Both integer kinds are written as plain decimal, with a '-' only for negative signed
          // values.
          out += std::to_string(v);
        } else if constexpr (std::is_same_v<T, double>) {
          append_double(out, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          append_string(out, v);
        } else if constexpr (std::is_same_v<T, Array>) {
          out += '[';
          for (std::size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out += ',';
            append_value(out, v[i]);
          }
          out += ']';
        } else {
          // Members come out in the map's key order; keys go through append_string, so they get
          // the same escaping as values.
          out += '{';
          bool first = true;
          for (const auto& [key, member] : v) {
            if (!first) out += ',';
            first = false;
            append_string(out, key);
            out += ':';
            append_value(out, member);
          }
          out += '}';
        }
      },
      value.storage());
}

}  // namespace

std::string to_json(const Value& value) {
  std::string out;
  append_value(out, value);
  return out;
}

Value text_or_null(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  return *text;
}

}  // namespace zt::json
