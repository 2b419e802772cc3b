// syntax_error_test.cpp: the text and position of every syntax error, read through
// parse_value (where every token becomes a value).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/parse_value.h"
#include "value_fault_cases.h"

namespace zt::json {
namespace {

// name labels the case in failure output. message is the full expected text, including line and
// column.
struct ErrorCase {
  std::string_view name;
  std::string input;
  std::string_view message;
};

// Success is reported as "<decoded>", so a case expecting an error fails with a readable mismatch
// rather than throwing.
std::string error_of(std::string_view input) {
  const auto parsed = parse_value(input);
  return parsed ? "<decoded>" : parsed.error().message();
}

void expect_errors(std::initializer_list<ErrorCase> cases) {
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(error_of(c.input), c.message) << c.name << ": " << c.input;
  }
}

TEST(SyntaxError, EndOfText) {
  expect_errors({
      {"empty", "", "EOF while parsing a value at line 1 column 0"},
      {"only_whitespace", " \t ", "EOF while parsing a value at line 1 column 3"},
      {"open_array", "[", "EOF while parsing a list at line 1 column 1"},
      {"after_element", "[1", "EOF while parsing a list at line 1 column 2"},
      {"after_comma", "[1,", "EOF while parsing a value at line 1 column 3"},
      {"open_object", "{", "EOF while parsing an object at line 1 column 1"},
      {"after_key", "{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"after_colon", "{\"a\":", "EOF while parsing a value at line 1 column 5"},
      {"after_member", "{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"after_member_comma", "{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
      {"in_string", "\"abc", "EOF while parsing a string at line 1 column 4"},
      {"after_backslash", "\"\\", "EOF while parsing a string at line 1 column 2"},
      {"in_literal", "tru", "EOF while parsing a value at line 1 column 3"},
      {"after_minus", "-", "EOF while parsing a value at line 1 column 1"},
      {"after_point", "1.", "EOF while parsing a value at line 1 column 2"},
      {"after_exponent", "1e", "EOF while parsing a value at line 1 column 2"},
      {"after_exponent_sign", "1e+", "EOF while parsing a value at line 1 column 3"},
      {"after_newline", "[1,\n", "EOF while parsing a value at line 2 column 0"},
  });
}

// The column names the offending byte. In "[1 2]" that is the 2 at column 4. A trailing comma is
// reported at the closer, and in "[fase]" at the s, the first byte that breaks the literal. A NUL
// byte after a value counts as trailing characters, and a byte order mark is not skipped.
TEST(SyntaxError, Structure) {
  expect_errors({
      {"not_a_value", "x", "expected value at line 1 column 1"},
      {"closing_bracket", "]", "expected value at line 1 column 1"},
      {"missing_comma_in_array", "[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"wrong_closer_in_array", "[1}", "expected `,` or `]` at line 1 column 3"},
      {"missing_comma_in_object", "{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"missing_colon", "{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"trailing_comma_in_array", "[1,]", "trailing comma at line 1 column 4"},
      {"trailing_comma_after_space", "[1, ]", "trailing comma at line 1 column 5"},
      {"trailing_comma_in_object", "{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"number_key", "{1:2}", "key must be a string at line 1 column 2"},
      {"number_key_after_comma", "{\"a\":1,2:3}", "key must be a string at line 1 column 8"},
      {"misspelt_true", "trux", "expected ident at line 1 column 4"},
      {"misspelt_null", "[nulx]", "expected ident at line 1 column 5"},
      {"misspelt_false", "[fase]", "expected ident at line 1 column 4"},
      {"second_value", "1 2", "trailing characters at line 1 column 3"},
      {"after_object", "{} x", "trailing characters at line 1 column 4"},
      {"extra_closer", "[]]", "trailing characters at line 1 column 3"},
      {"nul_after_value", std::string("1\0", 2), "trailing characters at line 1 column 2"},
      {"nul_as_value", std::string("[1,\0]", 5), "expected value at line 1 column 4"},
      {"byte_order_mark", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
  });
}

// "invalid number" points at the byte that breaks the number's grammar, as in "01" at column 2.
// "1.5.3" reads 1.5 and then fails on the second point as trailing characters. "out of range"
// points at the number's last byte: 5 for "1e400", and 5 + 400 = 405 inside the object.
TEST(SyntaxError, Numbers) {
  expect_errors({
      {"leading_zero", "01", "invalid number at line 1 column 2"},
      {"leading_zero_in_array", "[01]", "invalid number at line 1 column 3"},
      {"negative_leading_zero", "-01", "invalid number at line 1 column 3"},
      {"point_without_digits", "[1.]", "invalid number at line 1 column 4"},
      {"point_then_letter", "[1.x]", "invalid number at line 1 column 4"},
      {"minus_alone", "[-]", "invalid number at line 1 column 3"},
      {"minus_letter", "-x", "invalid number at line 1 column 2"},
      {"exponent_without_digits", "[1e]", "invalid number at line 1 column 4"},
      {"exponent_sign_without_digits", "[1e+x]", "invalid number at line 1 column 5"},
      {"second_point", "1.5.3", "trailing characters at line 1 column 4"},
      {"beyond_double", "1e400", "number out of range at line 1 column 5"},
      {"beyond_double_negative", "[-1e400]", "number out of range at line 1 column 7"},
      {"long_integer", std::string(400, '9'), "number out of range at line 1 column 400"},
      {"long_integer_in_object", "{\"a\":" + std::string(400, '1') + "}",
       "number out of range at line 1 column 405"},
  });
}

TEST(SyntaxError, Strings) {
  expect_errors({
      {"bad_escape", "\"\\x\"", "invalid escape at line 1 column 3"},
      {"escape_of_multibyte", "\"\\\xC3\xA9\"", "invalid escape at line 1 column 3"},
      {"bad_unicode_digit", "\"a\\u12G4\"", "invalid unicode code point at line 1 column 7"},
      {"unicode_digits_cut_by_quote", "[\"\\u12\"]",
       "invalid unicode code point at line 1 column 7"},
      {"unicode_digits_cut_by_quote_at_end", "\"\\u12\"",
       "EOF while parsing a string at line 1 column 6"},
      {"unicode_digit_multibyte", "\"\\u00\xC3\xA9\"",
       "invalid unicode code point at line 1 column 6"},
      {"unicode_digits_at_end", "\"\\u12", "EOF while parsing a string at line 1 column 5"},
      {"tab", "\"a\tb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"newline", "\"a\nb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"nul_byte", std::string("\"a\0b\"", 5),
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"invalid_utf8", "\"\xFF\"", "invalid unicode code point at line 1 column 3"},
      {"truncated_utf8", "[\"ab\xC3\"]", "invalid unicode code point at line 1 column 6"},
      {"encoded_surrogate", "\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 5"},
      {"overlong", "\"\xC0\xAF\"", "invalid unicode code point at line 1 column 4"},
      {"escape_fault_beats_utf8", "\"\xFF\\x\"", "invalid escape at line 1 column 4"},
      {"invalid_utf8_in_key", "{\"\xFF\":1}", "invalid unicode code point at line 1 column 4"},
  });
}

TEST(SyntaxError, SurrogateEscapes) {
  expect_errors({
      {"lone_trailing", "\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"lone_trailing_lower_case", "[\"ab\\udfff\"]",
       "lone leading surrogate in hex escape at line 1 column 10"},
      {"leading_then_quote", "\"\\uD800\"", "unexpected end of hex escape at line 1 column 8"},
      {"leading_then_letter", "\"\\uD800x\"", "unexpected end of hex escape at line 1 column 8"},
      {"leading_then_other_escape", "\"\\uD800\\n\"",
       "unexpected end of hex escape at line 1 column 9"},
      {"leading_then_non_trailing", "\"\\uD800\\u0041\"",
       "lone leading surrogate in hex escape at line 1 column 13"},
      {"leading_twice", "\"\\uD800\\uD800\\uDC00\"",
       "lone leading surrogate in hex escape at line 1 column 13"},
      {"leading_at_end", "\"\\uD800", "EOF while parsing a string at line 1 column 7"},
      {"leading_then_backslash_at_end", "\"\\uD800\\",
       "EOF while parsing a string at line 1 column 8"},
      {"lone_trailing_in_key", "{\"\\uDC00\":1}",
       "lone leading surrogate in hex escape at line 1 column 8"},
  });
  // A leading surrogate followed by a trailing one combines into a single four-byte UTF-8
  // character.
  const auto pair = parse_value("\"\\uD83D\\uDE00\"");
  ASSERT_TRUE(pair.has_value());
  EXPECT_EQ(pair->as_string(), "\xF0\x9F\x98\x80");
}

// Every token of a parsed value is decoded, so the trailing-comma check applies.
TEST(SyntaxError, ValuesEndingInACommaOrAShortEscape) {
  const test::ValuePlace places[] = {{"array element", "[@]", false},
                                     {"object member", R"({"a":@})", false}};
  // Both places decode their value (skipped is false), so every fault case must give its "kept"
  // message. place adds the offset of the '@' hole to the case's byte number to get the column.
  for (const test::ValuePlace& where : places) {
    for (const test::ValueFaultCase& c : test::kValueFaultCases) {
      const test::PlacedValue placed = test::place(c, where);
      EXPECT_EQ(error_of(placed.text), placed.result) << where.name << ": " << placed.text;
    }
  }
}

// A line feed starts a new line at column 0. A carriage return stays on the line before, so " x"
// after "\r\n" puts x at column 2. Columns count bytes: two é of two bytes each put x at column
// 10.
TEST(SyntaxError, LinesAndColumns) {
  expect_errors({
      {"third_line", "{\n  \"a\": 1,\n  \"b\" 2\n}", "expected `:` at line 3 column 7"},
      {"first_byte_of_line", "[1,\n]", "trailing comma at line 2 column 1"},
      {"crlf", "[1,\r\n x]", "expected value at line 2 column 2"},
      {"columns_count_bytes", "[\"\xC3\xA9\xC3\xA9\", x]", "expected value at line 1 column 10"},
  });
}

// 127 levels are allowed and the 128th opener fails at its own column. Longer input fails at the
// same column, so 100000 brackets never go deeper. Each "{\"a\":" is 5 bytes, so the 128th object
// opens at 127 * 5 + 1 = 636.
TEST(SyntaxError, NestingLimit) {
  const std::string deepest_allowed = std::string(127, '[') + std::string(127, ']');
  EXPECT_TRUE(parse_value(deepest_allowed).has_value());
  EXPECT_EQ(error_of(std::string(128, '[') + std::string(128, ']')),
            "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(error_of(std::string(200, '[')), "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(error_of(std::string(100000, '[')), "recursion limit exceeded at line 1 column 128");
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
  EXPECT_EQ(error_of(objects), "recursion limit exceeded at line 1 column 636");
}

}  // namespace
}  // namespace zt::json
