// report/explanation.cpp: decoding, tracing and the JSON form of the trace.
#include "report/explanation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "json/utf8.h"
#include "json/write.h"
#include "records/bet_documents.h"
#include "verifier/bet_trace.h"

namespace zt::report {
namespace {

using json::put;

// These are the values reported under "code". 0 is verified, 1 is bytes that are not UTF-8, 2 is a
// document that does not decode, 3 is a failed check, and 4 is a game with no registered mapper.
constexpr std::uint64_t kCodeVerified = 0;
constexpr std::uint64_t kCodeNotUtf8 = 1;
constexpr std::uint64_t kCodeNotDecoded = 2;
constexpr std::uint64_t kCodeCheckFailed = 3;
constexpr std::uint64_t kCodeNotRegistered = 4;

// What each check establishes, in our words.
std::string check_title(std::string_view name) {
  // Every name not matched below, "outcome" included, falls through to the last title.
  if (name == "bet_id") return "receipt and transcript name the same bet";
  if (name == "commitment") return "the receipt carries the bet commitment";
  if (name == "bet_leaf") return "the canonical commitment bytes hash to bet_leaf";
  if (name == "merkle_proof") return "the Merkle proof leads from bet_leaf to merkle_root";
  if (name == "server_seed") return "the revealed server seed hashes to server_seed_commit";
  if (name == "beacon_mix") return "beacon_mix_id is the digest of the beacon values";
  if (name == "rng_entropy") {
    return "rng_entropy is the digest of server seed, client seed, bet nonce and beacon mix";
  }
  if (name == "mapper") return "a mapper is registered for the bet's game";
  return "the mapper derives the reported outcome from rng_entropy";
}

// These are receipt members that no check covers. Every explanation lists them, whatever the
// verdict.
json::Value not_checked_members() {
  json::Array members;
  for (const char* member : {"payout", "aux", "operator_sig", "root_index", "bet_id"}) {
    members.emplace_back(member);
  }
  return members;
}

// The values become one JSON object, with each member named as the trace names the value.
json::Value trace_values(const std::vector<verifier::TraceValue>& values) {
  json::Object object;
  for (const verifier::TraceValue& value : values) put(object, value.name, value.value);
  return object;
}

// With |outcome_unchecked| set, the "outcome" check reports status not_checked whatever state the
// trace gave it. Every other check reports its own state.
json::Value check_json(const verifier::TraceCheck& check, bool outcome_unchecked) {
  json::Array steps;
  for (const auto& step : check.steps) steps.emplace_back(trace_values(step));
  json::Array notes;
  for (const std::string& note : check.notes) notes.emplace_back(note);
  const bool noop_outcome = outcome_unchecked && check.name == "outcome";
  json::Object object;
  put(object, "name", check.name);
  put(object, "title", check_title(check.name));
  put(object, "status", noop_outcome ? "not_checked" : verifier::check_state_name(check.state));
  put(object, "values", trace_values(check.values));
  put(object, "steps", std::move(steps));
  put(object, "notes", std::move(notes));
  return object;
}

// The defaults are the answer for a verified bet. Each failure path overwrites the verdict, code,
// stage and message. Optionals left empty come out as JSON null.
struct Explanation {
  const char* verdict = "verified";
  std::uint64_t code = kCodeVerified;
  std::optional<std::string> stage;
  std::optional<std::string> message;
  std::optional<std::string> failed_check;
  std::optional<std::string> bet_id;
  std::optional<std::string> gdp_id;
  bool outcome_checked = false;
  json::Array checks;
};

// All ten members are written on every path, so a reader can rely on the keys being there even
// when their values are null.
json::Value to_value(Explanation explanation) {
  json::Object object;
  put(object, "verdict", explanation.verdict);
  put(object, "code", explanation.code);
  put(object, "stage", json::text_or_null(explanation.stage));
  put(object, "message", json::text_or_null(explanation.message));
  put(object, "failed_check", json::text_or_null(explanation.failed_check));
  put(object, "bet_id", json::text_or_null(explanation.bet_id));
  put(object, "gdp_id", json::text_or_null(explanation.gdp_id));
  put(object, "outcome_checked", explanation.outcome_checked);
  put(object, "not_checked", not_checked_members());
  put(object, "checks", std::move(explanation.checks));
  return object;
}

}  // namespace

json::Value explain_bet(std::string_view receipt_json, std::string_view transcript_json) {
  Explanation explanation;
  // UTF-8 is checked first, because decode_bet requires both texts to be valid UTF-8.
  if (!json::is_valid_utf8(receipt_json) || !json::is_valid_utf8(transcript_json)) {
    explanation.verdict = "error";
    explanation.code = kCodeNotUtf8;
    explanation.stage = "input";
    explanation.message = "input bytes are not valid UTF-8";
    return to_value(std::move(explanation));
  }

  auto bet = records::decode_bet(receipt_json, transcript_json);
  if (!bet) {
    explanation.verdict = "error";
    explanation.code = kCodeNotDecoded;
    // The stage is "receipt" or "transcript", taken from where decoding stopped. No checks are
    // listed, because tracing never ran.
    explanation.stage = records::stage_name(bet.error().stage);
    explanation.message = std::move(bet.error().message);
    return to_value(std::move(explanation));
  }
  const records::BetReceipt& receipt = bet->receipt;
  explanation.bet_id = receipt.bet_id;
  // gdp_id stays null when the receipt has no commitment.
  if (receipt.commitment) explanation.gdp_id = receipt.commitment->gdp_id;

  const verifier::BetTrace trace = verifier::trace_bet(receipt, bet->transcript);
  // A bet counts as using the noop mapper when the "mapper" check holds a value named "mapper"
  // equal to "noop". Its outcome is then reported as not checked.
  bool noop_mapper = false;
  for (const verifier::TraceCheck& check : trace.checks) {
    if (check.name != "mapper") continue;
    for (const verifier::TraceValue& value : check.values) {
      if (value.name == "mapper" && value.value == json::Value("noop")) noop_mapper = true;
    }
  }
  // Every check is listed in trace order. failed_check names only the first one that failed.
  for (const verifier::TraceCheck& check : trace.checks) {
    explanation.checks.push_back(check_json(check, noop_mapper));
    if (check.state == verifier::CheckState::failed && !explanation.failed_check) {
      explanation.failed_check = check.name;
    }
  }
  if (!trace.failure) {
    // A bet that passes is "verified" even with the noop mapper. In that case outcome_checked is
    // false, telling the reader that its outcome was not derived.
    explanation.outcome_checked = !noop_mapper;
    return to_value(std::move(explanation));
  }

  const errors::VerifyError& failure = *trace.failure;
  explanation.stage = "verification";
  explanation.message = failure.message();
  // A missing mapping is reported as "unregistered" with code 4. Every other verification failure
  // is "failed" with code 3.
  if (failure.kind == errors::VerifyKind::MappingNotImplemented) {
    explanation.verdict = "unregistered";
    explanation.code = kCodeNotRegistered;
  } else {
    explanation.verdict = "failed";
    explanation.code = kCodeCheckFailed;
  }
  return to_value(std::move(explanation));
}

}  // namespace zt::report
