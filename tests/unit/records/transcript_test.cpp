// transcript_test.cpp: SettlementTranscript decoding: beacon values, the outcome's
// JSON values, missing fields in declared order, nesting through the outcome.
#include <gtest/gtest.h>

#include <string>

#include "records/parse.h"
#include "sample_records.h"
#include "value_fault_cases.h"

namespace zt::records {
namespace {

using test::dump;
using test::kTranscript;

// Collapses a parse into "<decoded>" or the error message with its position, so tables can compare
// both outcomes as strings.
std::string error_of(std::string_view text) {
  const auto transcript = parse_settlement_transcript(text);
  return transcript ? "<decoded>" : transcript.error().message();
}

// Builds a transcript with every required field, an empty beacon map and |outcome| spliced in
// verbatim; an empty |outcome| gives the prefix used to locate where the outcome starts.
std::string transcript_with_outcome(std::string_view outcome) {
  return R"({"bet_id":"b","server_seed_plain":"aa","beacon_values":{},"beacon_mix_id":"bb",)"
         R"("rng_entropy":"cc","outcome":)" +
         std::string(outcome) + R"(,"operator_sig":"s"})";
}

TEST(Transcript, SampleDecodes) {
  const auto transcript = parse_settlement_transcript(kTranscript);
  ASSERT_TRUE(transcript.has_value()) << transcript.error().message();
  // beacon_values dump in key order and the outcome's raw value renders each number with its kind,
  // as in integer `1`.
  EXPECT_EQ(dump(*transcript),
            "bet-1|aa|a=02,b=01,|bb|cc|{bucket:integer `1`,path:[integer `0`,integer `1`,],}|2.0|"
            "aux|sig");
}

// Keys are ordered bytewise, so "" < "a" < "ab" < "b"; the second "a" overwrites "02" with "03",
// and uppercase "AB" is accepted and printed back lowercase by test::hex.
TEST(Transcript, BeaconValuesAreOrderedByKeyAndTheLastDuplicateWins) {
  const auto transcript = parse_settlement_transcript(
      R"({"bet_id":"b","server_seed_plain":"","beacon_values":{"b":"01","a":"02","a":"03","":"","ab":"AB"},)"
      R"("beacon_mix_id":"","rng_entropy":"","outcome":{"raw":null,"payout":""},"operator_sig":""})");
  ASSERT_TRUE(transcript.has_value()) << transcript.error().message();
  std::string entries;
  for (const auto& [name, bytes] : transcript->beacon_values)
    entries += name + "=" + test::hex(bytes) + ";";
  EXPECT_EQ(entries, "=;a=03;ab=ab;b=01;");
}

// aux counts as absent both when omitted and when null; the array form [raw, payout] may leave out
// the trailing aux.
TEST(Transcript, OutcomeForms) {
  const auto minimal =
      parse_settlement_transcript(transcript_with_outcome(R"({"raw":null,"payout":"0"})"));
  ASSERT_TRUE(minimal.has_value()) << minimal.error().message();
  EXPECT_TRUE(minimal->outcome.raw.is_null());
  EXPECT_FALSE(minimal->outcome.aux.present);

  const auto aux_null =
      parse_settlement_transcript(transcript_with_outcome(R"({"raw":1,"payout":"0","aux":null})"));
  ASSERT_TRUE(aux_null.has_value());
  EXPECT_FALSE(aux_null->outcome.aux.present);

  const auto arrays =
      parse_settlement_transcript(transcript_with_outcome(R"([{"stops":[1,-2]},"9"])"));
  ASSERT_TRUE(arrays.has_value()) << arrays.error().message();
  EXPECT_EQ(test::dump(arrays->outcome.raw), "{stops:[integer `1`,integer `-2`,],}");
  EXPECT_EQ(arrays->outcome.payout, "9");
  EXPECT_FALSE(arrays->outcome.aux.present);
}

TEST(Transcript, Errors) {
  const std::string prefix = transcript_with_outcome("");
  // Index where the outcome text is inserted, so at(k) is the 1-based column of the outcome's k-th
  // byte; for {"payout":"0"}, at(14) is its closing brace.
  const std::size_t outcome_at = prefix.find(",\"operator_sig\"");  // where the outcome begins
  const auto at = [&](std::size_t offset) {
    return " at line 1 column " + std::to_string(outcome_at + offset);
  };
  struct Case {
    std::string_view name;
    std::string text;
    std::string message;
  };
  // beacon_mix_id is reported although rng_entropy is also missing, because fields are checked in
  // declared order at the closing brace. As in receipts, a container reports the byte before its
  // bracket (column 55 for []) and a scalar the byte after it (59 for null). A comma then '}' in
  // the map is a trailing comma, while a comma then end of input reports EOF.
  const Case cases[] = {
      {"missing_in_declared_order",
       R"({"bet_id":"b","server_seed_plain":"aa","beacon_values":{},"outcome":{"raw":1,"payout":"1"},"operator_sig":"s"})",
       "missing field `beacon_mix_id` at line 1 column 110"},
      {"beacon_values_null", R"({"bet_id":"b","server_seed_plain":"aa","beacon_values":null})",
       "invalid type: null, expected a map at line 1 column 59"},
      {"beacon_values_array", R"({"bet_id":"b","server_seed_plain":"aa","beacon_values":[]})",
       "invalid type: sequence, expected a map at line 1 column 55"},
      {"beacon_value_not_hex",
       R"({"bet_id":"b","server_seed_plain":"aa","beacon_values":{"a":"xy"}})",
       "invalid hex string at line 1 column 64"},
      {"beacon_value_number", R"({"bet_id":"b","server_seed_plain":"aa","beacon_values":{"a":1}})",
       "invalid type: integer `1`, expected a lowercase hex string at line 1 column 61"},
      {"beacon_key_lone_surrogate",
       R"({"bet_id":"b","server_seed_plain":"aa","beacon_values":{"\uDC00":"01"}})",
       "lone leading surrogate in hex escape at line 1 column 63"},
      {"outcome_missing_raw", transcript_with_outcome(R"({"payout":"0"})"),
       "missing field `raw`" + at(14)},
      {"outcome_string", transcript_with_outcome(R"("x")"),
       "invalid type: string \"x\", expected struct SettlementOutcome" + at(3)},
      {"outcome_short_array", transcript_with_outcome("[null]"),
       "invalid length 1, expected struct SettlementOutcome with 3 elements" + at(6)},
      {"raw_beyond_double", transcript_with_outcome(R"({"raw":[1e400],"payout":"0"})"),
       "number out of range" + at(13)},
      {"raw_invalid_utf8", transcript_with_outcome("{\"raw\":\"\xFF\",\"payout\":\"0\"}"),
       "invalid unicode code point" + at(10)},
      {"payout_number", transcript_with_outcome(R"({"raw":null,"payout":2.5})"),
       "invalid type: floating point `2.5`, expected a string" + at(24)},
      {"beacon_values_trailing_comma",
       R"({"bet_id":"b","server_seed_plain":"aa","beacon_values":{"a":"01",}})",
       "trailing comma at line 1 column 66"},
      {"beacon_values_comma_at_end",
       R"({"bet_id":"b","server_seed_plain":"aa","beacon_values":{"a":"01",)",
       "EOF while parsing a value at line 1 column 65"},
      {"beacon_key_short_escape",
       R"({"bet_id":"b","server_seed_plain":"aa","beacon_values":{"\u0")",
       "EOF while parsing a string at line 1 column 61"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.message) << c.name;
}

// aux is not kept, but it must decode or fail exactly as raw does: "aux" and "raw"
// have the same length, so swapping them keeps every position.
TEST(Transcript, AuxIsCheckedLikeAKeptValue) {
  // A mix of values that decode and values that fail. The 124 and 125 deep arrays sit at the
  // nesting limit, which allows 125 in raw, so both depths decode in either slot.
  const std::string values[] = {
      R"({"a":[1,-2,3.5,"x",true,null,{}]})",
      "\"\xFF\"",
      "{\"\xC3\":1}",
      R"("\uD800")",
      R"(["\uDC00"])",
      R"({"a":{"b":1e400}})",
      R"([1,])",
      R"({"a" 1})",
      R"([01])",
      R"(-)",
      R"(["a)",
      std::string(124, '[') + std::string(124, ']'),
      std::string(125, '[') + std::string(125, ']'),
  };
  for (const std::string& value : values) {
    const auto aux_result = parse_settlement_transcript(
        transcript_with_outcome(R"({"raw":null,"payout":"0","aux":)" + value + "}"));
    const auto raw_result = parse_settlement_transcript(
        transcript_with_outcome(R"({"aux":null,"payout":"0","raw":)" + value + "}"));
    // Both slots must agree on success; when they fail, the identical message with identical
    // position proves aux is parsed with the same rules and depth as raw.
    ASSERT_EQ(aux_result.has_value(), raw_result.has_value()) << value;
    if (aux_result) {
      EXPECT_TRUE(aux_result->outcome.aux.present);
      EXPECT_TRUE(aux_result->outcome.raw.is_null());
    } else {
      EXPECT_EQ(aux_result.error().message(), raw_result.error().message()) << value;
    }
  }
}

TEST(Transcript, ValuesEndingInACommaOrAShortEscape) {
  // Inserts an unknown key as the first member of the sample by replacing its opening brace, so
  // the fault is met before any known field.
  const std::string top = R"({"note":@,)" + std::string(kTranscript.substr(1));
  // The places marked true are unknown keys whose values are skipped; those marked false are the
  // kept raw and aux values and positions inside them.
  const json::test::ValuePlace places[] = {
      {"unknown key", top, true},
      {"unknown key of the outcome", transcript_with_outcome(R"({"raw":1,"payout":"0","note":@})"),
       true},
      {"raw", transcript_with_outcome(R"({"payout":"0","raw":@})"), false},
      {"inside raw", transcript_with_outcome(R"({"payout":"0","raw":{"a":@}})"), false},
      {"aux", transcript_with_outcome(R"({"raw":1,"payout":"0","aux":@})"), false},
      {"inside aux", transcript_with_outcome(R"({"raw":1,"payout":"0","aux":[@]})"), false},
  };
  for (const json::test::ValuePlace& where : places) {
    for (const json::test::ValueFaultCase& c : json::test::kValueFaultCases) {
      const json::test::PlacedValue placed = json::test::place(c, where);
      EXPECT_EQ(error_of(placed.text), placed.result) << where.name << ": " << placed.text;
    }
  }
}

TEST(Transcript, NestingCountsTheRecordAndTheOutcome) {
  const auto raw_nested = [](std::size_t arrays) {
    return transcript_with_outcome(R"({"raw":)" + std::string(arrays, '[') +
                                   std::string(arrays, ']') + R"(,"payout":"0"})");
  };
  // 125 arrays decode and 126 fail. Counting the record and outcome objects, the 128th open
  // container trips the limit, and find('[') + 126 is the 1-based column of the 126th bracket.
  EXPECT_EQ(error_of(raw_nested(125)), "<decoded>");
  const std::string too_deep = raw_nested(126);
  EXPECT_EQ(error_of(too_deep), "recursion limit exceeded at line 1 column " +
                                    std::to_string(too_deep.find('[') + 126));
  const std::string aux_deep =
      transcript_with_outcome(R"({"raw":0,"payout":"0","aux":)" + std::string(100000, '['));
  // 100000 unclosed brackets in aux fail at the same 126th bracket, so the limit stops descent
  // before the missing closers or end of input are reached.
  EXPECT_EQ(error_of(aux_deep), "recursion limit exceeded at line 1 column " +
                                    std::to_string(aux_deep.find('[') + 126));
}

}  // namespace
}  // namespace zt::records
