// skip_test.cpp: values of unknown keys are skipped after a check of their grammar
// and nesting only, and tokens the tokenizer refuses although they are well-formed
// are decoded all the same.
#include <gtest/gtest.h>

#include <string>

#include "json/document.h"
#include "json/parse_value.h"
#include "json/schema.h"

namespace zt::json {
namespace {

// Probe has one string field, "name", so every other key in a test document is unknown and its
// value is skipped.
struct Probe {
  std::string name;
};
constexpr FieldDescriptor kProbeFields[] = {field<&Probe::name>("name")};
constexpr RecordDescriptor kProbe{"struct Probe", "struct Probe with 1 elements", kProbeFields};

// A successful decode is wrapped as "<decoded NAME>", so one string comparison checks both the
// outcome and, on failure, the exact message.
std::string error_of(const std::string& text) {
  const auto probe = decode_record<Probe>(text, kProbe);
  return probe ? "<decoded " + probe->name + ">" : probe.error().message();
}

// Each value here is placed under the unknown key "x". When decoded, these values are errors:
// out-of-range numbers, lone or unpaired surrogate escapes, and invalid UTF-8. When skipped they
// pass, and "name" still decodes. The 126 brackets plus the enclosing object make 127 levels, the
// deepest allowed.
TEST(SkippedValue, OnlyGrammarAndNestingAreChecked) {
  const std::string accepted[] = {
      "1e400",
      "-1e400",
      std::string(400, '9'),
      "0e400",
      "\"\\uD800\"",
      "\"\\uD800x\"",
      "\"\\uD800\\u0041\"",
      "\"\\uD800\\n\"",
      "\"\\uDC00\"",
      "\"\xFF\xFE\"",
      "{\"\\uD800\": \"\xC0\"}",
      "[1e999, {\"a\": [\"\\uDBFF\", -0]}, \"\\u00e9\"]",
      std::string(126, '[') + std::string(126, ']'),
  };
  for (const std::string& value : accepted) {
    EXPECT_EQ(error_of("{\"x\": " + value + ", \"name\": \"n\"}"), "<decoded n>") << value;
  }
}

// Skipping still enforces the grammar. A comma before "]" reads as "expected value" and one before
// "}" as "key must be a string", because the skipper reads a comma as promising another element.
// In too_deep, the object is level 1, so the 127th bracket, at column 6 + 127 = 133, is the 128th
// level.
TEST(SkippedValue, GrammarFaultsAreStillErrors) {
  struct Case {
    std::string_view name;
    std::string text;
    std::string_view message;
  };
  const Case cases[] = {
      {"comma_before_bracket", "{\"x\": [1,]}", "expected value at line 1 column 10"},
      {"comma_before_brace", "{\"x\": {\"a\":1,}}", "key must be a string at line 1 column 14"},
      {"comma_at_end_of_object", "{\"x\": {\"a\":1,",
       "EOF while parsing an object at line 1 column 13"},
      {"comma_at_end_of_array", "{\"x\": [1,", "EOF while parsing a value at line 1 column 9"},
      {"bad_escape", "{\"x\": \"\\q\"}", "invalid escape at line 1 column 9"},
      {"bad_unicode_digit", "{\"x\": \"\\u12G4\"}",
       "invalid unicode code point at line 1 column 12"},
      {"control_character", "{\"x\": \"a\tb\"}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 9"},
      {"minus_at_end", "{\"x\": -", "invalid number at line 1 column 7"},
      {"point_at_end", "{\"x\": 1.", "invalid number at line 1 column 8"},
      {"exponent_at_end", "{\"x\": 1e", "invalid number at line 1 column 8"},
      {"leading_zero", "{\"x\": 01}", "invalid number at line 1 column 8"},
      {"missing_colon", "{\"x\": {\"a\" 1}}", "expected `:` at line 1 column 12"},
      {"misspelt_literal", "{\"x\": tru}", "expected ident at line 1 column 10"},
      {"unterminated_string", "{\"x\": [\"a", "EOF while parsing a string at line 1 column 9"},
      {"too_deep", "{\"x\": " + std::string(200, '['),
       "recursion limit exceeded at line 1 column 133"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.message) << c.name;
}

TEST(TokenizerRefusal, KeptValuesAreStillCheckedExactly) {
  struct Case {
    std::string_view name;
    std::string text;
    std::string_view result;
  };
  const Case cases[] = {
      {"surrogate_in_kept_string", R"({"x": "\uD800", "name": "\uD800"})",
       "unexpected end of hex escape at line 1 column 32"},
      {"trailing_surrogate_in_kept_string", R"({"x": "\uD800", "name": "\uDC00"})",
       "lone leading surrogate in hex escape at line 1 column 31"},
      {"non_ascii_kept_string", R"({"x": "\uD800", "name": "é\u00e9"})",
       "<decoded \xC3\xA9\xC3\xA9>"},
      {"big_number_then_name", R"({"x": 1e400, "name": "n"})", "<decoded n>"},
      {"big_number_as_name", R"({"x": 1e400, "name": 1e400})",
       "number out of range at line 1 column 26"},
      {"zero_with_big_exponent_as_name", R"({"x": 0e400, "name": 0e400})",
       "invalid type: floating point `0.0`, expected a string at line 1 column 26"},
      {"later_syntax_error", R"({"x": 1e400, "name": "n", })",
       "trailing comma at line 1 column 27"},
      {"later_missing_field", R"({"x": [1e400]})", "missing field `name` at line 1 column 14"},
      {"replaced_number_then_e", R"({"x": [1e400e0], "name": "n"})",
       "expected `,` or `]` at line 1 column 13"},
      {"replaced_number_then_point", R"({"x": 0e400.5, "name": "n"})",
       "expected `,` or `}` at line 1 column 12"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.result) << c.name;

  // 0e400 reads as 0.0. A 1 followed by 310 zeros is 1e310, beyond the double range on its own,
  // but e-300 brings the value to 1e10.
  const auto zero = parse_value("[0e400, 1" + std::string(310, '0') + "e-300]");
  ASSERT_TRUE(zero.has_value());
  EXPECT_EQ(zero->as_array()[0], Value(0.0));
  EXPECT_EQ(zero->as_array()[1], Value(1e10));
}

}  // namespace
}  // namespace zt::json
