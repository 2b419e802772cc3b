// tests/unit/batch/batch_line_test.cpp: taking JSON Lines records apart into the exact
// receipt and transcript texts, and refusing lines that are not such records.
#include "batch/batch_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

namespace zt::batch {
namespace {

// A line and the exact receipt and transcript texts expected from it.
struct SplitCase {
  const char* name;
  std::string_view line;
  std::string_view receipt;
  std::string_view transcript;
};

// Inline documents come out byte for byte as written, whitespace inside included,
// so decoding errors point at the same columns as in a file of their own.
const SplitCase kSplitCases[] = {
    {"inline_objects", R"({"receipt":{"a":1},"transcript":{"b":[2, 3]}})", R"({"a":1})",
     R"({"b":[2, 3]})"},
    {"members_in_any_order", R"({"transcript":{"t":1},"receipt":{"r":1}})", R"({"r":1})",
     R"({"t":1})"},
    {"blanks_around_everything", " \t{ \"receipt\" : { \"x\" : \"}\" } , \"transcript\" : [1] } \r",
     R"({ "x" : "}" })", "[1]"},
    {"other_members_skipped",
     R"({"note":{"deep":[[{"s":"]\"}"}]]},"receipt":{},"id":7,"transcript":{},"x":"y"})", "{}",
     "{}"},
    {"scalars_handed_on", R"({"receipt":5,"transcript":null})", "5", "null"},
    {"strings_unescaped",
     R"({"receipt":"{\"bet_id\":\"\u00e9\\n\"}","transcript":"line\nbreak \ud83d\ude00 \/"})",
     "{\"bet_id\":\"\xc3\xa9\\n\"}", "line\nbreak \xf0\x9f\x98\x80 /"},
    {"strings_without_escapes_unchanged", R"({"receipt":"abc","transcript":""})", "abc", ""},
    {"escaped_member_names", R"({"rec\u0065ipt":"r","transcript":"t"})", "r", "t"},
};

TEST(SplitBatchLine, ExtractsBothDocuments) {
  for (const SplitCase& c : kSplitCases) {
    std::string receipt_buffer;
    std::string transcript_buffer;
    // Fresh buffers are given to each call and stay alive while the returned texts are compared.
    auto documents = split_batch_line(c.line, receipt_buffer, transcript_buffer);
    ASSERT_TRUE(documents.has_value()) << c.name;
    EXPECT_EQ(documents->receipt, c.receipt) << c.name;
    EXPECT_EQ(documents->transcript, c.transcript) << c.name;
  }
}

// Columns count from 1. In {"receipt":{]} the ']' is the 13th character, hence column 13. A
// duplicate member is reported at the opening quote of its second name, and trailing text at its
// first non-blank character: in {"receipt":{},"transcript":{}} x the object closes at 30, a blank
// is at 31 and x is at 32.
TEST(SplitBatchLine, NamesWhatIsWrongWithLinesThatAreNotRecords) {
  const std::string ends_inside =
      "line ends inside its JSON object: batch reads one bet per line (a pretty-printed "
      "receipt or transcript belongs to 'zt-verify bet')";
  const std::string not_object =
      "line is not a JSON object; each line must be one object with \"receipt\" and "
      "\"transcript\" members";
  // A bad escape is reported at the opening quote of its string (column 12). A raw tab inside a
  // string is instead invalid JSON at its own column, 14. A trailing CR after "{" counts as blank,
  // so that line ends inside its object.
  const std::pair<std::string_view, std::string> cases[] = {
      {"", not_object},
      {"[]", not_object},
      {R"("receipt")", not_object},
      {"{", ends_inside},
      {"{\r", ends_inside},
      {R"({"receipt":{},"transcript":{})", ends_inside},
      {R"({"receipt": {"bet_id": "b")", ends_inside},
      {"{}", "line has no \"receipt\" member"},
      {R"({"receipt":{}})", "line has no \"transcript\" member"},
      {R"({"transcript":{}})", "line has no \"receipt\" member"},
      {R"({"receipt":{},"receipt":{},"transcript":{}})",
       "line has the \"receipt\" member twice at column 15"},
      {R"({"receipt":{},"transcript":{}} x)", "line has text after its JSON object at column 32"},
      {R"({"receipt":{},"transcript":{}}{})", "line has text after its JSON object at column 31"},
      {R"({"receipt":{]},"transcript":{}})", "line is not valid JSON at column 13"},
      {R"({"receipt":{"a":"}},"transcript":{}})", ends_inside},
      {R"({"receipt":{},"transcript":{},})", "line is not valid JSON at column 31"},
      {R"({"receipt" {},"transcript":{}})", "line is not valid JSON at column 12"},
      {R"({receipt:{},"transcript":{}})", "line is not valid JSON at column 2"},
      {R"({"receipt":,"transcript":{}})", "line is not valid JSON at column 12"},
      {R"({"receipt":"\q","transcript":{}})",
       "line's \"receipt\" member is a string with an invalid escape at column 12"},
      {R"({"receipt":"\udc00","transcript":{}})",
       "line's \"receipt\" member is a string with an invalid escape at column 12"},
      {R"({"receipt":"\ud800x","transcript":{}})",
       "line's \"receipt\" member is a string with an invalid escape at column 12"},
      {R"({"receipt":"\u12","transcript":{}})",
       "line's \"receipt\" member is a string with an invalid escape at column 12"},
      {"{\"receipt\":\"a\tb\",\"transcript\":{}}", "line is not valid JSON at column 14"},
  };
  // ASSERT_FALSE stops at the first line that splits after all, naming it.
  for (const auto& [line, message] : cases) {
    std::string receipt_buffer;
    std::string transcript_buffer;
    auto documents = split_batch_line(line, receipt_buffer, transcript_buffer);
    ASSERT_FALSE(documents.has_value()) << line;
    EXPECT_EQ(documents.error(), message) << line;
  }
}

// The name member comes back with its escapes undone: the line's tamper \"7\" becomes tamper "7".
TEST(SplitBatchLine, KeepsTheNameMemberForReports) {
  std::string receipt_buffer;
  std::string transcript_buffer;
  auto documents = split_batch_line(R"({"name":"tamper \"7\"","receipt":1,"transcript":2})",
                                    receipt_buffer, transcript_buffer);
  ASSERT_TRUE(documents.has_value());
  EXPECT_EQ(documents->name, "tamper \"7\"");
}

// The guess finds documents that start the line's object, in either order, with
// other members after them; it never reads the first document, so its texts are
// only candidates (a decoder that takes them whole confirms them).
TEST(GuessInlineDocuments, FindsBothDocumentsInTheLayoutsOperatorsWrite) {
  // Each layout starts the object with the two documents, receipt first or transcript first.
  const SplitCase cases[] = {
      {"usual", R"({"receipt":{"a":1},"transcript":{"b":{}}})", R"({"a":1})", R"({"b":{}})"},
      {"transcript_first", R"({"transcript":{"b":2},"receipt":{"a":{}}})", R"({"a":{}})",
       R"({"b":2})"},
      {"members_after", R"({"receipt":{"a":1},"transcript":{"b":2},"id":"x-1","at":17})",
       R"({"a":1})", R"({"b":2})"},
      {"blanks", " { \"receipt\" : {\"a\":1} ,\t\"transcript\" : {\"b\":2} , \"id\" : 1 } ",
       R"({"a":1})", R"({"b":2})"},
  };
  for (const SplitCase& c : cases) {
    auto guess = guess_inline_documents(c.line);
    ASSERT_TRUE(guess.has_value()) << c.name;
    EXPECT_EQ(guess->receipt, c.receipt) << c.name;
    EXPECT_EQ(guess->transcript, c.transcript) << c.name;
    // Given as known values, the split steps over them and agrees.
    std::string receipt_buffer;
    std::string transcript_buffer;
    // The guess is passed as known values. Equal data() pointers show that the split hands back
    // the same views into the line instead of new copies.
    auto documents = split_batch_line(c.line, receipt_buffer, transcript_buffer, &*guess);
    ASSERT_TRUE(documents.has_value()) << c.name;
    EXPECT_EQ(documents->receipt.data(), guess->receipt.data()) << c.name;
    EXPECT_EQ(documents->transcript.data(), guess->transcript.data()) << c.name;
  }
  // The guess refuses these: a member before the documents, a receipt that is a string, a repeated
  // receipt with no transcript, and an array at top level.
  for (std::string_view line :
       {R"({"id":1,"receipt":{},"transcript":{}})", R"({"receipt":"{}","transcript":{}})",
        R"({"receipt":{},"receipt":{}})", R"([{"receipt":{}}])"}) {
    EXPECT_FALSE(guess_inline_documents(line).has_value()) << line;
  }
}

// Known values are stepped over, and every fault around them is still found where
// the full split finds it.
TEST(SplitBatchLine, KnownValuesChangeNothingAroundThem) {
  const std::string_view line = R"({"receipt":{"a":1},"transcript":{"b":2},"receipt":3})";
  std::string receipt_buffer;
  std::string transcript_buffer;
  // The views are cut by offset. {"receipt": takes indices 0 to 10, so substr(11, 7) is {"a":1}.
  // The transcript's object starts at index 32. The third member is left empty.
  const BatchDocuments known{line.substr(11, 7), line.substr(32, 7), {}};
  auto documents = split_batch_line(line, receipt_buffer, transcript_buffer, &known);
  ASSERT_FALSE(documents.has_value());
  // The repeated receipt's quote is at index 40, column 41, the same place the full split reports
  // it.
  EXPECT_EQ(documents.error(), "line has the \"receipt\" member twice at column 41");
}

// JSON whitespace is space, tab, CR and LF, so a vertical tab makes a line non-blank.
TEST(IsBlankLine, OnlyJsonWhitespaceIsBlank) {
  EXPECT_TRUE(is_blank_line(""));
  EXPECT_TRUE(is_blank_line(" \t\r"));
  EXPECT_FALSE(is_blank_line(" x "));
  EXPECT_FALSE(is_blank_line("\v"));
}

}  // namespace
}  // namespace zt::batch
