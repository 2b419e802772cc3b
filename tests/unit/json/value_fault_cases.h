// value_fault_cases.h: values that end in a comma or in a short \u escape, with
// the error each gives where it is only skipped (the value of an unknown key) and
// where it is decoded (a JSON value kept or checked by a record, or a whole
// document). The tests of receipts, transcripts and package files place them in
// members of their own documents.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace zt::json::test {

struct ValueFaultCase {
  std::string_view value;
  bool ends_text;            // the document is cut off right after the value
  std::string_view skipped;  // the message where the value is skipped; empty: it decodes
  std::size_t skipped_at;    // the byte of the value (from 1) the position names
  std::string_view kept;     // the same where the value is decoded
  std::size_t kept_at;
};

// A skipped value is read by the grammar alone, so a comma is always followed by a
// value or a key; decoded ones know the comma is trailing. A \u escape with fewer
// than four bytes after it before the end of the text is the end of the string.
inline constexpr ValueFaultCase kValueFaultCases[] = {
    {"[1,{}]", false, "", 0, "", 0},
    {"[1,]", false, "expected value", 4, "trailing comma", 4},
    {R"({"a":1, })", false, "key must be a string", 9, "trailing comma", 9},
    {R"([{"a":[1,]}])", false, "expected value", 10, "trailing comma", 10},
    {R"({"a":[{"b":1,}]})", false, "key must be a string", 14, "trailing comma", 14},
    {R"({"a":1,)", true, "EOF while parsing an object", 7, "EOF while parsing a value", 7},
    {R"([{"a":1, )", true, "EOF while parsing an object", 9, "EOF while parsing a value", 9},
    {"[1,", true, "EOF while parsing a value", 3, "EOF while parsing a value", 3},
    // Only a proof node's position reads an object's first name as a variant.
    {R"({"position":{5}})", false, "key must be a string", 14, "key must be a string", 14},
    {R"("\u)", true, "EOF while parsing a string", 3, "EOF while parsing a string", 3},
    {R"("\u )", true, "EOF while parsing a string", 4, "EOF while parsing a string", 4},
    {R"("\uzz)", true, "EOF while parsing a string", 5, "EOF while parsing a string", 5},
    {R"("\u123)", true, "EOF while parsing a string", 6, "EOF while parsing a string", 6},
    {R"(["\uD800\u12)", true, "EOF while parsing a string", 12, "EOF while parsing a string", 12},
    {R"("\u123x)", true, "invalid unicode code point", 7, "invalid unicode code point", 7},
    {R"("\u12")", false, "invalid unicode code point", 6, "invalid unicode code point", 6},
    {R"("\uzzzz")", false, "invalid unicode code point", 4, "invalid unicode code point", 4},
    {R"("\uD800\u12")", false, "invalid unicode code point", 12, "invalid unicode code point", 12},
};

// A document with an '@' where the value goes, and whether the value is skipped there.
struct ValuePlace {
  std::string_view name;
  std::string document;
  bool skipped;
};

struct PlacedValue {
  std::string text;
  std::string result;  // the error message, or "<decoded>"
};

inline PlacedValue place(const ValueFaultCase& c, const ValuePlace& where) {
  const std::size_t hole = where.document.find('@');
  std::string text = where.document.substr(0, hole) + std::string(c.value);
  if (!c.ends_text) text += where.document.substr(hole + 1);
  const std::string_view message = where.skipped ? c.skipped : c.kept;
  const std::size_t at = where.skipped ? c.skipped_at : c.kept_at;
  if (message.empty()) return {std::move(text), "<decoded>"};
  return {std::move(text), std::string(message) + " at line 1 column " + std::to_string(hole + at)};
}

}  // namespace zt::json::test
