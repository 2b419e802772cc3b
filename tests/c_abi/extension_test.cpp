// extension_test.cpp: the functions of version 0.2 against the generated
// fixtures. Each must agree with zt_core_verify_bet and zt_core_register_gdp_package
// on every bet and package, hand out memory the host frees, and report argument
// faults through the codes and the last-error slot like the older functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bet_rows.h"
#include "ffi/process_registry.h"
#include "json/parse_value.h"
#include "row_mapper.h"
#include "text/utf8.h"
#include "zt/zt_core.h"

namespace {

using zt::test::BetRow;

// The file is read whole in binary mode, so its bytes stay as stored. A missing file gives an
// empty string rather than an error, and the tests then fail on its content.
std::string fixture(const std::string& name) {
  std::ifstream file(std::string(ZT_FIXTURES_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// C functions taking byte buffers want uint8_t pointers. The pointer is valid only while |text|
// lives unchanged.
const std::uint8_t* bytes_of(const std::string& text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

// A null message from the library becomes "", so a call that leaves no error can be compared with
// "" in EXPECT_EQ.
std::string last_error() {
  const char* message = zt_core_thread_last_error_message();
  return message == nullptr ? "" : message;
}

// Owned: a text the library handed out, freed with zt_core_free_text.
using Owned = std::unique_ptr<char, decltype(&zt_core_free_text)>;

// On a parse failure the test is marked failed with the text shown, and a default Value is
// returned so the caller can go on.
zt::json::Value parse_json(const char* text) {
  auto value = zt::json::parse_value(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value ? std::move(*value) : zt::json::Value();
}

// When the member is missing or is not a string, a marker naming the key is returned instead of
// dereferencing null. The failed_check check in the ExplainBet test relies on this exact marker.
std::string member_text(const zt::json::Value& object, const char* key) {
  const zt::json::Value* member = object.find(key);
  if (member == nullptr || !member->is_string()) return "(" + std::string(key) + " not a string)";
  return member->as_string();
}

// The rows whose texts can be passed as C strings and placed in a JSON line.
std::vector<BetRow> usable_rows() {
  // Every row's mapper is registered in the process registry, even for rows skipped below, so
  // later tests see all mappers. A row whose code is -1 fails the test, with its message shown.
  std::vector<BetRow> rows;
  for (BetRow& row : zt::test::load_bet_rows(std::string(ZT_FIXTURES_DIR) + "/bets.tsv")) {
    EXPECT_NE(row.code, -1) << row.message;
    EXPECT_EQ(zt::test::register_row_mapper(row, zt::ffi::process_registry()), "") << row.name;
    // c_str() would cut a document at an embedded NUL, and a JSON line must be UTF-8, so such rows
    // cannot be passed as they are.
    if (!zt::text::is_valid_utf8(row.receipt) || !zt::text::is_valid_utf8(row.transcript)) continue;
    if (row.receipt.find('\0') != std::string::npos) continue;
    if (row.transcript.find('\0') != std::string::npos) continue;
    rows.push_back(std::move(row));
  }
  return rows;
}

// json_string: |text| as a JSON string, so a line carries it exactly.
std::string json_string(const std::string& text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

struct Expected {
  int code;  // as a line's code: 4 for a game without a mapper
  std::string message;
};

// zt_core_verify_bet reports a game with no registered mapper as code 3. Line verification gives
// it code 4, so a code of 3 whose message starts with the not-yet-implemented text becomes 4. Any
// other code-3 message stays 3.
Expected expected_of(const BetRow& row) {
  const int code = zt_core_verify_bet(row.receipt.c_str(), row.transcript.c_str());
  const std::string message = last_error();
  const bool unregistered =
      message.starts_with("deterministic mapping verification not yet implemented for GDP ");
  return {code == 3 && unregistered ? 4 : code, message};
}

// Explaining returns 0 even for a failing bet; the verdict is the JSON member "code". Success must
// also leave zt_core_last_error_message null.
TEST(ExplainBet, VerdictCodeAndMessageAreThoseOfVerifyBetForEveryFixture) {
  const std::vector<BetRow> rows = usable_rows();
  ASSERT_GT(rows.size(), 20u);
  for (const BetRow& row : rows) {
    const Expected expected = expected_of(row);
    char* text = nullptr;
    ASSERT_EQ(zt_core_explain_bet(row.receipt.c_str(), row.transcript.c_str(), &text), 0);
    ASSERT_EQ(zt_core_last_error_message(), nullptr);
    Owned owned(text, zt_core_free_text);
    const zt::json::Value explanation = parse_json(text);
    const zt::json::Value* code = explanation.find("code");
    ASSERT_TRUE(code != nullptr && code->is_unsigned()) << text;
    EXPECT_EQ(code->as_unsigned(), static_cast<std::uint64_t>(expected.code)) << row.name;
    const zt::json::Value* message = explanation.find("message");
    if (expected.code == 0) {
      EXPECT_TRUE(message != nullptr && message->is_null()) << row.name;
      EXPECT_EQ(member_text(explanation, "verdict"), "verified") << row.name;
    } else {
      EXPECT_EQ(member_text(explanation, "message"), expected.message) << row.name;
    }
    if (expected.code == 3) {
      EXPECT_NE(member_text(explanation, "failed_check"), "(failed_check not a string)");
    }
  }
}

// A byte 0xff inside a document still returns 0, with the error explained at stage "input". A null
// document or a null output pointer returns 1 and leaves the output untouched.
TEST(ExplainBet, TextThatIsNotUtf8IsAnExplainedErrorAndNullIsRefused) {
  char* text = nullptr;
  ASSERT_EQ(zt_core_explain_bet("{\"bet_id\":\"\xff\"}", "{}", &text), 0);
  Owned owned(text, zt_core_free_text);
  const zt::json::Value explanation = parse_json(text);
  EXPECT_EQ(member_text(explanation, "stage"), "input");
  EXPECT_EQ(member_text(explanation, "message"), "input bytes are not valid UTF-8");

  char* untouched = nullptr;
  EXPECT_EQ(zt_core_explain_bet(nullptr, "{}", &untouched), 1);
  EXPECT_EQ(last_error(), "null pointer received");
  EXPECT_EQ(untouched, nullptr);
  EXPECT_EQ(zt_core_explain_bet("{}", "{}", nullptr), 1);
}

// A batch of every usable fixture as JSON lines, documents carried as strings, with
// a blank line, a line that is not UTF-8 and one that is not an object in between.
struct Batch {
  std::string data;
  std::vector<Expected> expected;   // per line
  std::vector<const BetRow*> rows;  // per line: the fixture, or null for the others
};

Batch make_batch(const std::vector<BetRow>& rows) {
  Batch batch;
  const auto add = [&batch](std::string line, Expected expected, const BetRow* row) {
    batch.data += line + "\n";
    batch.expected.push_back(std::move(expected));
    batch.rows.push_back(row);
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    add("{\"receipt\":" + json_string(rows[i].receipt) + ",\"transcript\":" +
            json_string(rows[i].transcript) + ",\"name\":" + json_string(rows[i].name) + "}",
        expected_of(rows[i]), &rows[i]);
    if (i == 1) {
      // A line of only whitespace is expected to get code -1 and no message.
      add(" \t\r", {-1, ""}, nullptr);
      // Bytes 0xc3 0x28 are not a UTF-8 character. The opening text before them is 12 bytes long,
      // so 0xc3 sits at column 13, counting from 1.
      add("{\"receipt\":\"\xc3\x28\"}",
          {1,
           "line is not UTF-8: byte 0xc3 at column 13 does not start or continue a UTF-8 "
           "character"},
          nullptr);
      add("[1,2]",
          {2,
           "line is not a JSON object; each line must be one object with \"receipt\" and "
           "\"transcript\" members"},
          nullptr);
    }
  }
  return batch;
}

// Both option flags are set, so results_json and failure_row are filled. Every text field is an
// offset and a size into the one buffer from zt_core_lines_text, which the span lambda reads.
TEST(VerifyLines, EachLineGetsTheVerdictOfVerifyBetWithItsKeys) {
  const std::vector<BetRow> rows = usable_rows();
  const Batch batch = make_batch(rows);
  zt_core_lines* lines = nullptr;
  ASSERT_EQ(zt_core_verify_lines(batch.data.data(), batch.data.size(), 7,
                                 ZT_CORE_LINES_RESULTS_JSON | ZT_CORE_LINES_FAILURE_ROWS, &lines),
            0);
  std::unique_ptr<zt_core_lines, decltype(&zt_core_free_lines)> owned(lines, zt_core_free_lines);
  ASSERT_EQ(zt_core_lines_count(lines), batch.expected.size());
  const zt_core_line_result* results = zt_core_lines_results(lines);
  const char* text = zt_core_lines_text(lines);
  const auto span = [&](zt_core_text_span s) { return std::string(text + s.offset, s.size); };

  for (std::size_t i = 0; i < batch.expected.size(); ++i) {
    const zt_core_line_result& result = results[i];
    const Expected& expected = batch.expected[i];
    const BetRow* row = batch.rows[i];
    SCOPED_TRACE(row != nullptr ? row->name : "line " + std::to_string(result.line_number));
    // Line numbers count from the start number given, 7 here, one per line including the extras.
    EXPECT_EQ(result.line_number, 7 + i);
    // The line's span ends just before its newline, so the newline is not counted in line_size.
    EXPECT_EQ(batch.data[result.line_offset + result.line_size], '\n');
    EXPECT_EQ(result.code, expected.code);
    EXPECT_EQ(span(result.message), expected.message);
    // A failed check is reported (>= 0) only for codes 3 and 4. A failure row exists for every
    // positive code, so none is written for verified or blank lines.
    EXPECT_EQ(result.failed_check >= 0, expected.code == 3 || expected.code == 4);
    EXPECT_EQ(result.failure_row.size > 0, expected.code > 0);
    EXPECT_EQ(span(result.results_json).back(), '\n');
    if (row == nullptr) continue;
    EXPECT_EQ(span(result.name), row->name);
    if (expected.code == 0) {
      // A verified bet whose mapper kind is "noop" has no outcome checked; every other mapper
      // does.
      EXPECT_EQ(result.outcome_checked, row->mapper_kind == "noop" ? 0 : 1);
    }
    // A line with a commitment also has a bet id, and its bet_leaf is hex text, so its length is
    // even.
    if (result.has_commitment != 0) {
      EXPECT_EQ(result.has_bet_id, 1);
      EXPECT_EQ(span(result.bet_leaf).size() % 2, 0u);
    }
  }
}

// A null buffer with a non-zero size, a null output pointer, and the unknown option bit 8 are each
// refused with 1, and |lines| stays null.
TEST(VerifyLines, ArgumentsAreCheckedAndAnEmptyBufferHasNoLines) {
  zt_core_lines* lines = nullptr;
  EXPECT_EQ(zt_core_verify_lines(nullptr, 3, 1, 0, &lines), 1);
  EXPECT_EQ(last_error(), "null pointer received");
  EXPECT_EQ(zt_core_verify_lines("x", 1, 1, 0, nullptr), 1);
  EXPECT_EQ(zt_core_verify_lines("x", 1, 1, 8, &lines), 1);
  EXPECT_EQ(last_error(), "unknown option bits");
  EXPECT_EQ(lines, nullptr);

  // A null buffer of size 0 is accepted: the result has no lines and a null results pointer. The
  // free functions accept null.
  ASSERT_EQ(zt_core_verify_lines(nullptr, 0, 1, 0, &lines), 0);
  EXPECT_EQ(zt_core_lines_count(lines), 0u);
  EXPECT_EQ(zt_core_lines_results(lines), nullptr);
  zt_core_free_lines(lines);
  zt_core_free_lines(nullptr);
  zt_core_free_text(nullptr);
}

// The final "{" has no newline but is still a line, at the buffer's last byte with size 1. The
// middle empty line gets -1, and the objects given as documents get code 2.
TEST(VerifyLines, TheLastLineNeedsNoNewlineAndOptionsAddTheirTextsOnly) {
  const std::string data = "{\"receipt\":{},\"transcript\":{}}\n\n{";
  zt_core_lines* lines = nullptr;
  ASSERT_EQ(zt_core_verify_lines(data.data(), data.size(), 1, 0, &lines), 0);
  std::unique_ptr<zt_core_lines, decltype(&zt_core_free_lines)> owned(lines, zt_core_free_lines);
  ASSERT_EQ(zt_core_lines_count(lines), 3u);
  const zt_core_line_result* results = zt_core_lines_results(lines);
  EXPECT_EQ(results[0].code, 2);
  EXPECT_EQ(results[1].code, -1);
  EXPECT_EQ(results[2].code, 2);
  EXPECT_EQ(results[2].line_offset, data.size() - 1);
  EXPECT_EQ(results[2].line_size, 1u);
  // Without option bits, no results_json or failure_row text is written for any line.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(results[i].results_json.size, 0u);
    EXPECT_EQ(results[i].failure_row.size, 0u);
  }
  // The first line's positions_in text is "receipt".
  const std::string positions(zt_core_lines_text(lines) + results[0].positions_in.offset,
                              results[0].positions_in.size);
  EXPECT_EQ(positions, "receipt");
}

// repeat_keys: the repeat keys of |data|'s lines, numbered from 1.
std::string repeat_keys(const std::string& data) {
  // The key bytes are copied into the returned string before |owned| frees the lines object at the
  // end of the function.
  zt_core_lines* lines = nullptr;
  EXPECT_EQ(zt_core_verify_lines(data.data(), data.size(), 1, ZT_CORE_LINES_REPEAT_KEYS, &lines),
            0);
  std::unique_ptr<zt_core_lines, decltype(&zt_core_free_lines)> owned(lines, zt_core_free_lines);
  std::size_t size = 0;
  const std::uint8_t* keys = zt_core_lines_repeat_keys(lines, &size);
  return {reinterpret_cast<const char*>(keys), size};
}

TEST(Repeats, BuffersAddedWithTheirOffsetsAreOneInput) {
  const std::vector<BetRow> rows = usable_rows();
  const BetRow& row = rows.front();
  const std::string line = "{\"receipt\":" + json_string(row.receipt) +
                           ",\"transcript\":" + json_string(row.transcript) + "}\n";
  const std::string keys = repeat_keys(line + "\n" + line);  // lines 1 and 3
  ASSERT_FALSE(keys.empty());
  zt_core_repeats* repeats = nullptr;
  ASSERT_EQ(zt_core_new_repeats(&repeats), 0);
  std::unique_ptr<zt_core_repeats, decltype(&zt_core_free_repeats)> owned(repeats,
                                                                          zt_core_free_repeats);
  ASSERT_EQ(zt_core_repeats_add(repeats, bytes_of(keys), keys.size(), 0), 0);
  ASSERT_EQ(zt_core_repeats_add(repeats, bytes_of(keys), keys.size(), 3), 0);  // lines 4 and 6
  // |count| starts at 1 so the test can see that it is set to 0 when no replay is reported.
  std::size_t count = 1;
  EXPECT_EQ(zt_core_repeats_last_replays(repeats, &count), nullptr);  // same bet_id: duplicates
  EXPECT_EQ(count, 0u);
  char* text = nullptr;
  ASSERT_EQ(zt_core_repeats_report(repeats, &text), 0);
  Owned report(text, zt_core_free_text);
  const zt::json::Value value = parse_json(text);
  const zt::json::Value& duplicates = *value.find("duplicates");
  EXPECT_EQ(duplicates.find("count")->as_unsigned(), 3u);
  const zt::json::Value& first = duplicates.find("examples")->as_array().front();
  EXPECT_EQ(first.find("first_line")->as_unsigned(), 1u);
  EXPECT_EQ(first.find("line")->as_unsigned(), 3u);
  EXPECT_EQ(value.find("replays")->find("count")->as_unsigned(), 0u);

  // Cut keys are refused, the records before the cut kept; NULL is refused.
  EXPECT_EQ(zt_core_repeats_add(repeats, bytes_of(keys), keys.size() - 1, 6), 2);
  EXPECT_EQ(last_error(), "repeat keys are cut short or malformed");
  ASSERT_EQ(zt_core_repeats_report(repeats, &text), 0);
  Owned after(text, zt_core_free_text);
  EXPECT_EQ(parse_json(text).find("duplicates")->find("count")->as_unsigned(), 4u);
  // A null repeats object, a null buffer with a non-zero size, and a null output pointer are each
  // refused with 1. A null lines object gives null keys.
  EXPECT_EQ(zt_core_repeats_add(nullptr, nullptr, 0, 0), 1);
  EXPECT_EQ(zt_core_repeats_add(repeats, nullptr, 1, 0), 1);
  EXPECT_EQ(zt_core_new_repeats(nullptr), 1);
  EXPECT_EQ(zt_core_lines_repeat_keys(nullptr, &count), nullptr);
  zt_core_free_repeats(nullptr);
}

TEST(ShownText, VisibleAndJsonTextAreTheLibrarysOwn) {
  const std::string raw = "a\x1b[2J\xe2\x80\xae\xff\\";
  char* text = nullptr;
  ASSERT_EQ(zt_core_visible_text(raw.data(), raw.size(), &text), 0);
  Owned visible(text, zt_core_free_text);
  EXPECT_STREQ(text, "a\\u{1b}[2J\\u{202e}\\x{ff}\\\\");
  const std::string json = "{ \"b\": \"\xe2\x80\xae\", \"a\": [1, -2, 0.5, null] }";
  ASSERT_EQ(zt_core_json_text(json.data(), json.size(), &text), 0);
  Owned written(text, zt_core_free_text);
  EXPECT_STREQ(text, "{\"a\":[1,-2,0.5,null],\"b\":\"\\u202e\"}");
  EXPECT_EQ(zt_core_json_text("{", 1, &text), 2);
  EXPECT_EQ(last_error(), "EOF while parsing an object at line 1 column 1");
  EXPECT_EQ(zt_core_visible_text(nullptr, 1, &text), 1);
  EXPECT_EQ(zt_core_json_text("1", 1, nullptr), 1);
}

struct PackageFixture {
  std::string bytes;
  std::string signer;  // signer_ed25519 as inspection reports it
};

// Inspecting with no pinned keys reports the signer. Sixty-four hex digits are the 32 bytes of an
// Ed25519 key.
PackageFixture signed_package() {
  PackageFixture package{fixture("packages/signed.tar"), ""};
  char* text = nullptr;
  EXPECT_EQ(
      zt_core_inspect_package(bytes_of(package.bytes), package.bytes.size(), nullptr, 0, &text), 0);
  Owned owned(text, zt_core_free_text);
  package.signer = member_text(parse_json(text), "signer_ed25519");
  EXPECT_EQ(package.signer.size(), 64u);
  return package;
}

// Only a to f are raised, which is enough for hex digits; the test uses it to show that pinning
// ignores the case of a key.
std::string upper_case(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

TEST(PinnedRegistration, OnlyAPackageSignedByAPinnedKeyRegisters) {
  const PackageFixture signed_tar = signed_package();
  const std::string unsigned_tar = fixture("packages/hash-lower-case.tar");
  const std::string other_key(64, 'a');
  const std::string pinned_upper = upper_case(signed_tar.signer);
  struct Case {
    const char* name;
    const std::string* package;
    std::vector<const char*> keys;
    int code;
    std::string message;
  };
  // With no keys, nothing is pinned and even an unsigned package registers. Success also clears
  // the last error, so the expected message is "". A wrong signer or a missing signature gives 5.
  // A malformed or null key gives 1, and the message gives its index counted from 0.
  const std::vector<Case> cases = {
      {"no key pins nothing", &unsigned_tar, {}, 0, ""},
      {"the signer, in upper case",
       &signed_tar.bytes,
       {other_key.c_str(), pinned_upper.c_str()},
       0,
       ""},
      {"another key",
       &signed_tar.bytes,
       {other_key.c_str()},
       5,
       "package is signed by " + signed_tar.signer + ", which is not a pinned signer"},
      {"an unsigned package",
       &unsigned_tar,
       {other_key.c_str()},
       5,
       "package is unsigned, but a pinned signer is required"},
      {"a key of 63 digits",
       &signed_tar.bytes,
       {other_key.c_str(), "abc"},
       1,
       "signer key 1 is not an Ed25519 public key of 64 hexadecimal digits"},
      {"a null key",
       &signed_tar.bytes,
       {nullptr},
       1,
       "signer key 0 is not an Ed25519 public key of 64 hexadecimal digits"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zt_core_register_gdp_package_pinned(bytes_of(*c.package), c.package->size(),
                                                  c.keys.data(), c.keys.size()),
              c.code)
        << c.name;
    EXPECT_EQ(last_error(), c.message) << c.name;
  }
  // A null package with size 0 is refused, and so is a null key array with a count of 2.
  EXPECT_EQ(zt_core_register_gdp_package_pinned(nullptr, 0, nullptr, 0), 1);
  EXPECT_EQ(last_error(), "package pointer is null or length is zero");
  EXPECT_EQ(
      zt_core_register_gdp_package_pinned(bytes_of(unsigned_tar), unsigned_tar.size(), nullptr, 2),
      1);
}

// With no pins, a package that fails plain registration gives 2 under pinned registration, with
// plain registration's exact message.
TEST(PinnedRegistration, APackageThatFailsGivesTheMessageOfPlainRegistration) {
  for (const char* name : {"packages/sig-by-stranger.tar", "packages/hash-empty.tar"}) {
    const std::string bytes = fixture(name);
    ASSERT_NE(zt_core_register_gdp_package(bytes_of(bytes), bytes.size()), 0);
    const std::string plain = last_error();
    EXPECT_EQ(zt_core_register_gdp_package_pinned(bytes_of(bytes), bytes.size(), nullptr, 0), 2);
    EXPECT_EQ(last_error(), plain) << name;
  }
}

// The pinned all-zero key is not the signer, so the code is 5 while "registers" is true and
// "signer_pinned" is false.
TEST(InspectPackage, ShowsWhatThePackageClaimsAndRegistersNothing) {
  const PackageFixture signed_tar = signed_package();
  const std::vector<const char*> other = {
      "0000000000000000000000000000000000000000000000000000000000000000"};
  char* text = nullptr;
  ASSERT_EQ(zt_core_inspect_package(bytes_of(signed_tar.bytes), signed_tar.bytes.size(),
                                    other.data(), other.size(), &text),
            0);
  Owned owned(text, zt_core_free_text);
  const zt::json::Value inspection = parse_json(text);
  EXPECT_EQ(inspection.find("code")->as_unsigned(), 5u);
  EXPECT_EQ(*inspection.find("registers"), zt::json::Value(true));
  EXPECT_EQ(*inspection.find("signer_pinned"), zt::json::Value(false));
  EXPECT_EQ(member_text(inspection, "id"), "loader-signed");
  EXPECT_EQ(*inspection.find("signed"), zt::json::Value(true));
  // The mapper is looked up both before and after inspecting its package, whose inspection code is
  // 0, to show that inspection registers nothing.
  EXPECT_FALSE(zt::ffi::process_registry().lookup_mapper("loader-artifact-without-hash"));

  const std::string artifact_only = fixture("packages/artifact-without-hash.tar");
  char* second = nullptr;
  ASSERT_EQ(
      zt_core_inspect_package(bytes_of(artifact_only), artifact_only.size(), nullptr, 0, &second),
      0);
  Owned second_owned(second, zt_core_free_text);
  EXPECT_EQ(parse_json(second).find("code")->as_unsigned(), 0u);
  EXPECT_FALSE(zt::ffi::process_registry().lookup_mapper("loader-artifact-without-hash"));
}

// Bytes that are not an archive give code 2 inside a returned explanation. Both
// "registration_error" and "message" equal the plain load message, and the members that need an
// archive are null.
TEST(InspectPackage, BytesThatAreNoArchiveHaveNullMembersAndTheLoadMessage) {
  const std::string bytes = "{\"receipt\": 1}";
  ASSERT_NE(zt_core_register_gdp_package(bytes_of(bytes), bytes.size()), 0);
  const std::string plain = last_error();
  char* text = nullptr;
  ASSERT_EQ(zt_core_inspect_package(bytes_of(bytes), bytes.size(), nullptr, 0, &text), 0);
  Owned owned(text, zt_core_free_text);
  const zt::json::Value inspection = parse_json(text);
  EXPECT_EQ(inspection.find("code")->as_unsigned(), 2u);
  EXPECT_EQ(member_text(inspection, "registration_error"), plain);
  EXPECT_EQ(member_text(inspection, "message"), plain);
  EXPECT_TRUE(inspection.find("id")->is_null());
  EXPECT_TRUE(inspection.find("signer_pinned")->is_null());

  // A size of 0 and a null output pointer are each refused with 1.
  EXPECT_EQ(zt_core_inspect_package(bytes_of(bytes), 0, nullptr, 0, &text), 1);
  EXPECT_EQ(zt_core_inspect_package(bytes_of(bytes), bytes.size(), nullptr, 0, nullptr), 1);
}

}  // namespace
