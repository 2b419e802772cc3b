// front_end_equivalence_test.cpp: the fast decoding front end either hands a
// document over or builds exactly the precise decoder's record. Checked on every
// generated bet fixture, on targeted edits of plain documents (each of the things
// that must be handed over, and ordinary variations that must not change the
// record), and on every single-byte substitution of plain documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "bet_rows.h"
#include "records/parse.h"
#include "sample_records.h"
#include "value_fault_cases.h"

namespace zt::records {
namespace {

using front_ends::fast_bet_receipt;
using front_ends::fast_settlement_transcript;
using front_ends::precise_bet_receipt;
using front_ends::precise_settlement_transcript;

// A receipt and transcript with every record as an object and no escapes: the
// common form that the fast path takes.
constexpr std::string_view kPlainReceipt =
    R"({"version":"1","bet_id":"bet-1","commitment":{"session_id":"s1","bet_nonce":7,)"
    R"("stake":"10.00","gdp_id":"plinko-8","rng_id":"zt-vl-1.0-A","rng_params_commit":"00ff",)"
    R"("server_seed_commit":"ABCDEF","client_seed":"c0ffee","beacon_plan_id":"plan",)"
    R"("timestamp_ms":1700000000000},"bet_leaf":"11","merkle_proof":[{"hash":"22",)"
    R"("position":"left"},{"hash":"33","position":"right"},{"hash":"44"}],"merkle_root":"55",)"
    R"("root_index":3,"operator_sig":"sig"})";
constexpr std::string_view kPlainTranscript = test::kTranscript;

// Whether the fast path took |text|; when it did, its record must be the precise one.
template <class Fast, class Precise>
bool equivalent(std::string_view text, std::string_view what, Fast fast_decode,
                Precise precise_decode) {
  // An empty fast result means the document was handed over, and the precise decoder is not
  // consulted.
  const auto fast = fast_decode(text);
  if (!fast) return false;
  const auto precise = precise_decode(text);
  // The fast path may take only documents the precise decoder accepts. Records are compared both
  // with == and through dump, so a field that == ignores still shows up in the dump comparison.
  EXPECT_TRUE(precise.has_value())
      << "fast path took a " << what << " the precise decoder rejects ("
      << (precise ? "" : precise.error().text) << "): " << text;
  if (precise) {
    EXPECT_TRUE(*fast == *precise) << text;
    EXPECT_EQ(test::dump(*fast), test::dump(*precise)) << text;
  }
  return true;
}

bool receipt_equivalent(std::string_view text) {
  return equivalent(text, "receipt", fast_bet_receipt, precise_bet_receipt);
}

bool transcript_equivalent(std::string_view text) {
  return equivalent(text, "transcript", fast_settlement_transcript, precise_settlement_transcript);
}

// Only the first occurrence is replaced. A missing pattern fails the test and returns the text
// unchanged.
std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out(text);
  const std::size_t at = out.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) out.replace(at, from.size(), to);
  return out;
}

// nested(30, "1") puts 1 inside 30 arrays, 30 levels below the value's own place.
std::string nested(std::size_t depth, std::string_view inner) {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

// substr(15) drops the 15 bytes of {"version":"1",, which are then written back with spaces, a
// newline and a tab. Trailing CR LF and tab follow the document.
TEST(FrontEndEquivalence, PlainDocumentsTakeTheFastPath) {
  EXPECT_TRUE(receipt_equivalent(kPlainReceipt));
  EXPECT_TRUE(transcript_equivalent(kPlainTranscript));
  // Whitespace between tokens, as pretty printers write it.
  EXPECT_TRUE(receipt_equivalent(" {\n  \"version\" : \"1\"," +
                                 std::string(kPlainReceipt.substr(15)) + "\r\n\t"));
}

TEST(FrontEndEquivalence, EveryBetFixture) {
  // Rows come from the bets.tsv fixture file. More than 100 rows are required, and the first row's
  // message is printed if its code is -1.
  const auto rows = zt::test::load_bet_rows(std::string(ZT_FIXTURES_DIR) + "/bets.tsv");
  ASSERT_GT(rows.size(), 100u);
  ASSERT_NE(rows.front().code, -1) << rows.front().message;
  std::size_t taken = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    taken += receipt_equivalent(row.receipt);
    taken += transcript_equivalent(row.transcript);
  }
  // Most honest fixtures are plain; a fast path that takes nothing proves nothing.
  EXPECT_GT(taken, rows.size());
}

// The record tests' samples (records in every form) and the bundled examples.
TEST(FrontEndEquivalence, SamplesAndExamples) {
  // The results of these two calls are not asserted. A sample in another form may be handed over,
  // but whatever is taken must match the precise decoder.
  receipt_equivalent(test::kReceipt);
  receipt_equivalent(test::kReceiptAsArrays);
  std::size_t examples = 0;
  std::size_t taken = 0;
  // Only .receipt.json and .transcript.json files are read. At least 20 must exist and at least
  // one must be taken.
  for (const auto& entry : std::filesystem::directory_iterator(ZT_EXAMPLES_DIR)) {
    const std::string name = entry.path().filename().string();
    const bool receipt = name.ends_with(".receipt.json");
    if (!receipt && !name.ends_with(".transcript.json")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    SCOPED_TRACE(name);
    taken += receipt ? receipt_equivalent(text) : transcript_equivalent(text);
    ++examples;
  }
  EXPECT_GE(examples, 20u);
  EXPECT_GT(taken, 0u);
}

// from is replaced by to at its first occurrence. taken is the expected return of the equivalence
// check.
struct Edit {
  const char* what;
  const char* from;
  std::string to;
  bool taken;  // whether the fast path may take the edited document
};

// The fast path takes only plain unsigned nonces up to 2^64 - 1. Null, empty and missing optional
// fields are taken. "commitment null" and "proof empty" move the original value under an unknown
// key "x", so the text stays valid. Nesting 30 deep is taken. 126, which with the receipt object
// is the deepest the precise decoder allows, and 127 are handed over. So are escapes, invalid
// UTF-8, control bytes, trailing text and a byte order mark.
TEST(FrontEndEquivalence, ReceiptEdits) {
  const Edit edits[] = {
      {"zero nonce", R"("bet_nonce":7)", R"("bet_nonce":0)", true},
      {"largest nonce", R"("bet_nonce":7)", R"("bet_nonce":18446744073709551615)", true},
      {"nonce beyond u64", R"("bet_nonce":7)", R"("bet_nonce":18446744073709551616)", false},
      {"minus zero nonce", R"("bet_nonce":7)", R"("bet_nonce":-0)", false},
      {"negative nonce", R"("bet_nonce":7)", R"("bet_nonce":-7)", false},
      {"fractional nonce", R"("bet_nonce":7)", R"("bet_nonce":7.0)", false},
      {"exponent nonce", R"("bet_nonce":7)", R"("bet_nonce":7e0)", false},
      {"nonce as string", R"("bet_nonce":7)", R"("bet_nonce":"7")", false},
      {"root index null", R"("root_index":3)", R"("root_index":null)", true},
      {"root index zero", R"("root_index":3)", R"("root_index":0)", true},
      {"root index minus zero", R"("root_index":3)", R"("root_index":-0)", false},
      {"root index missing", R"("root_index":3,)", "", true},
      {"client seed null", R"("client_seed":"c0ffee")", R"("client_seed":null)", true},
      {"client seed empty", R"("client_seed":"c0ffee")", R"("client_seed":"")", true},
      {"client seed missing", R"("client_seed":"c0ffee",)", "", true},
      {"commitment null", R"("commitment":{)", R"("commitment":null,"x":{)", true},
      {"proof empty", R"("merkle_proof":[)", R"("merkle_proof":[],"x":[)", true},
      {"proof null", R"("merkle_proof":[)", R"("merkle_proof":null,"x":[)", false},
      {"position as object", R"("position":"left")", R"("position":{"left":null})", false},
      {"unknown position", R"("position":"left")", R"("position":"middle")", false},
      {"hex odd length", R"("bet_leaf":"11")", R"("bet_leaf":"111")", false},
      {"hex not hex", R"("bet_leaf":"11")", R"("bet_leaf":"1g")", false},
      {"hex upper case", R"("bet_leaf":"11")", R"("bet_leaf":"AB")", true},
      {"duplicate field", R"({"version":"1",)", R"({"version":"1","version":"1",)", false},
      {"required field missing", R"("bet_leaf":"11",)", "", false},
      {"unknown member", R"({"version":"1",)", R"({"extra":{"a":[1,-0,2.5,null]},"version":"1",)",
       true},
      {"unknown member nested 30 deep", R"({"version":"1",)",
       R"({"extra":)" + nested(30, "1") + R"(,"version":"1",)", true},
      {"unknown member nested 126 deep", R"({"version":"1",)",
       R"({"extra":)" + nested(126, "1") + R"(,"version":"1",)", false},
      {"unknown member nested 127 deep", R"({"version":"1",)",
       R"({"extra":)" + nested(127, "1") + R"(,"version":"1",)", false},
      {"escaped text", R"("bet_id":"bet-1")", R"("bet_id":"bet\u002d1")", false},
      {"non-ASCII text", R"("bet_id":"bet-1")", "\"bet_id\":\"b\xC3\xA9t\"", true},
      {"invalid UTF-8", R"("bet_id":"bet-1")", "\"bet_id\":\"b\xC3t\"", false},
      {"control character", R"("bet_id":"bet-1")", "\"bet_id\":\"b\x01t\"", false},
      {"trailing garbage", R"("operator_sig":"sig"})", R"("operator_sig":"sig"} x)", false},
      {"second document", R"("operator_sig":"sig"})", R"("operator_sig":"sig"} {})", false},
      {"byte order mark", R"({"version")", "\xEF\xBB\xBF{\"version\"", false},
  };
  for (const Edit& edit : edits) {
    const std::string text = replaced(kPlainReceipt, edit.from, edit.to);
    const bool taken = receipt_equivalent(text);
    EXPECT_EQ(taken, edit.taken) << edit.what;
  }
}

// raw holds arbitrary JSON. An integer -0 is handed over, but -0.0, other zero spellings and the
// string "-01" are taken. The int64 minimum and u64 maximum are taken, one step past either is
// handed over, and so is 1e400, while underflow is taken. A duplicate beacon key is taken, but not
// when the first of the duplicates is odd-length hex, even though a valid value replaces it.
TEST(FrontEndEquivalence, TranscriptEdits) {
  const char* raw = R"("raw":{"path":[0,1],"bucket":1})";
  const Edit edits[] = {
      {"raw minus zero", raw, R"("raw":-0)", false},
      {"raw minus zero point zero", raw, R"("raw":-0.0)", true},
      {"raw zeros", raw, R"("raw":[0,-0.0,0.0,-0e1,"-01"])", true},
      {"raw zero beside minus zero", raw, R"("raw":[0,-0])", false},
      {"raw numbers", raw, R"("raw":[1,-1,1.5,1e2,-9223372036854775808,18446744073709551615])",
       true},
      {"raw below i64", raw, R"("raw":-9223372036854775809)", false},
      {"raw beyond u64", raw, R"("raw":18446744073709551616)", false},
      {"raw tiny", raw, R"("raw":[1e-400,-1e-400])", true},
      {"raw huge", raw, R"("raw":1e400)", false},
      {"raw literals", raw, R"("raw":[true,false,null,"",{}])", true},
      {"raw duplicate key", raw, R"("raw":{"a":1,"a":2})", true},
      {"raw nested 20 deep", raw, R"("raw":)" + nested(20, "{}"), true},
      {"raw nested 126 deep", raw, R"("raw":)" + nested(126, "0"), false},
      {"raw missing", R"("raw":{"path":[0,1],"bucket":1},)", "", false},
      {"raw null", raw, R"("raw":null)", true},
      {"aux null", R"("aux":[1])", R"("aux":null)", true},
      {"aux missing", R"(,"aux":[1])", "", true},
      {"beacon duplicate", R"({"b":"01","a":"02"})", R"({"b":"01","a":"02","b":"03"})", true},
      {"beacon duplicate bad hex", R"({"b":"01","a":"02"})", R"({"b":"0","a":"02","b":"03"})",
       false},
      {"beacons empty", R"({"b":"01","a":"02"})", "{}", true},
      {"beacons as array", R"({"b":"01","a":"02"})", R"(["01"])", false},
      {"beacon key non-ASCII", R"({"b":"01","a":"02"})", "{\"\xC3\xA9\":\"01\"}", true},
      {"payout as number", R"("payout":"2.0")", R"("payout":2.0)", false},
      {"outcome as array",
       R"("outcome":{"raw":{"path":[0,1],"bucket":1},"payout":"2.0","aux":[1]})",
       R"("outcome":[1,"2.0"])", false},
  };
  for (const Edit& edit : edits) {
    const std::string text = replaced(kPlainTranscript, edit.from, edit.to);
    const bool taken = transcript_equivalent(text);
    EXPECT_EQ(taken, edit.taken) << edit.what;
  }
}

// The decoding the library uses (fast, then precise when handed over) gives the
// precise decoder's result.
template <class Combined, class Precise>
void expect_precise_result(std::string_view text, Combined combined_decode,
                           Precise precise_decode) {
  // The combined decode must succeed or fail exactly as the precise decoder does, down to the
  // message.
  const auto combined = combined_decode(text);
  const auto precise = precise_decode(text);
  EXPECT_EQ(combined ? "<decoded>" : combined.error().message(),
            precise ? "<decoded>" : precise.error().message())
      << text;
}

// Skipped and kept values ending in a comma or a short \u escape, and position
// objects whose first name is not a string: the fast path hands them all over.
TEST(FrontEndEquivalence, CommaEndingsShortEscapesAndPositionObjectsAreHandedOver) {
  // The "note" members are unknown keys whose values are skipped. raw and aux decode their value,
  // so the same fault case is tested both ways.
  const json::test::ValuePlace receipt_places[] = {
      {"receipt", replaced(kPlainReceipt, R"({"version":"1",)", R"({"note":@,"version":"1",)"),
       true},
      {"proof node", replaced(kPlainReceipt, R"({"hash":"22",)", R"({"note":@,"hash":"22",)"),
       true},
  };
  const json::test::ValuePlace transcript_places[] = {
      {"transcript", replaced(kPlainTranscript, R"({"bet_id")", R"({"note":@,"bet_id")"), true},
      {"raw", replaced(kPlainTranscript, R"("raw":{"path":[0,1],"bucket":1})", R"("raw":@)"),
       false},
      {"aux", replaced(kPlainTranscript, R"("aux":[1])", R"("aux":@)"), false},
  };
  // Only a case with no skipped message is valid in every place, and only those may be taken.
  // Every other case must be handed over, with the library still giving the precise result.
  for (const json::test::ValueFaultCase& c : json::test::kValueFaultCases) {
    const bool valid = c.skipped.empty();
    for (const json::test::ValuePlace& where : receipt_places) {
      const std::string text = json::test::place(c, where).text;
      EXPECT_EQ(receipt_equivalent(text), valid) << where.name << ": " << text;
      expect_precise_result(text, parse_bet_receipt, precise_bet_receipt);
    }
    for (const json::test::ValuePlace& where : transcript_places) {
      const std::string text = json::test::place(c, where).text;
      EXPECT_EQ(transcript_equivalent(text), valid) << where.name << ": " << text;
      expect_precise_result(text, parse_settlement_transcript, precise_settlement_transcript);
    }
  }
  for (const std::string_view position : {"{e}", "{5}", "{[]}", "{true}", "{null}", "{{}}"}) {
    const std::string text =
        replaced(kPlainReceipt, R"("position":"left")", "\"position\":" + std::string(position));
    // The +2 keeps the "{" and the first byte of the non-string name, so each position object is
    // tried both whole and cut off just after that name starts.
    const std::string cut_off = text.substr(0, text.find(position) + 2);
    for (const std::string& document : {text, cut_off}) {
      EXPECT_FALSE(receipt_equivalent(document)) << document;
      expect_precise_result(document, parse_bet_receipt, precise_bet_receipt);
    }
  }
}

// Every byte of a plain document replaced in turn by bytes that change its
// structure, numbers, strings and literals.
TEST(FrontEndEquivalence, EverySingleByteSubstitution) {
  // Each byte of both plain documents is replaced in turn by each of these 19 bytes. Any edited
  // document the fast path takes must match the precise record.
  const std::string replacements[] = {std::string(1, '\0'),
                                      "\"",
                                      "\\",
                                      "[",
                                      "]",
                                      "{",
                                      "}",
                                      ",",
                                      ":",
                                      " ",
                                      "-",
                                      "0",
                                      "9",
                                      ".",
                                      "e",
                                      "n",
                                      "t",
                                      "\xFF",
                                      "\x7F"};
  std::size_t taken = 0;
  for (const std::string_view document : {kPlainReceipt, kPlainTranscript}) {
    for (std::size_t i = 0; i < document.size(); ++i) {
      for (const std::string& replacement : replacements) {
        std::string text(document);
        text.replace(i, 1, replacement);
        // The string_view == compares contents, and that picks the receipt or the transcript
        // decoder for the current document.
        taken += document == kPlainReceipt ? receipt_equivalent(text) : transcript_equivalent(text);
      }
    }
  }
  EXPECT_GT(taken, 0u);
}

}  // namespace
}  // namespace zt::records
