// report/explanation.cpp: decoding, tracing and the JSON form of the trace.
#include "report/explanation.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "json/write.h"
#include "records/bet_documents.h"
#include "text/utf8.h"
#include "verifier/bet_trace.h"

namespace zt::report {
namespace {

using json::put;

constexpr std::uint64_t kCodeNotUtf8 = 1;
constexpr std::uint64_t kCodeNotDecoded = 2;
constexpr std::uint64_t kCodeCheckFailed = 3;
constexpr std::uint64_t kCodeNotRegistered = 4;

// What each check establishes, in our words.
const char* check_title(verifier::Check check) {
  using verifier::Check;
  switch (check) {
    case Check::bet_id:
      return "receipt and transcript name the same bet";
    case Check::commitment:
      return "the receipt carries the bet commitment";
    case Check::bet_leaf:
      return "the canonical commitment bytes hash to bet_leaf";
    case Check::merkle_proof:
      return "the Merkle proof leads from bet_leaf to merkle_root";
    case Check::server_seed:
      return "the revealed server seed hashes to server_seed_commit";
    case Check::beacon_mix:
      return "beacon_mix_id is the digest of the beacon values";
    case Check::rng_entropy:
      return "rng_entropy is the digest of server seed, client seed, bet nonce and beacon mix";
    case Check::mapper:
      return "a mapper is registered for the bet's game";
    case Check::outcome:
      break;
  }
  return "the mapper derives the reported outcome from rng_entropy";
}

json::Value not_checked_members() {
  json::Array members;
  for (const char* member : {"payout", "aux", "operator_sig", "root_index", "bet_id"}) {
    members.emplace_back(member);
  }
  return members;
}

json::Value trace_values(const std::vector<verifier::TraceValue>& values) {
  json::Object object;
  for (const verifier::TraceValue& value : values) put(object, value.name, value.value);
  return object;
}

json::Value check_json(const verifier::TraceCheck& check) {
  json::Array steps;
  for (const auto& step : check.steps) steps.emplace_back(trace_values(step));
  json::Array notes;
  for (const std::string& note : check.notes) notes.emplace_back(note);
  json::Object object;
  put(object, "name", verifier::check_name(check.check));
  put(object, "title", check_title(check.check));
  put(object, "status", verifier::check_state_name(check.state));
  put(object, "values", trace_values(check.values));
  put(object, "steps", std::move(steps));
  put(object, "notes", std::move(notes));
  return object;
}

}  // namespace

json::Object explanation_json(Explanation explanation) {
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

json::Value explain_bet(std::string_view receipt_json, std::string_view transcript_json,
                        const gdp::GdpRegistry& registry) {
  return explanation_json(explain(receipt_json, transcript_json, registry));
}

Explanation explain(std::string_view receipt_json, std::string_view transcript_json,
                    const gdp::GdpRegistry& registry) {
  Explanation explanation;
  if (!text::is_valid_utf8(receipt_json) || !text::is_valid_utf8(transcript_json)) {
    explanation.verdict = "error";
    explanation.code = kCodeNotUtf8;
    explanation.stage = "input";
    explanation.message = "input bytes are not valid UTF-8";
    return explanation;
  }

  auto bet = records::decode_bet(receipt_json, transcript_json);
  if (!bet) {
    explanation.verdict = "error";
    explanation.code = kCodeNotDecoded;
    explanation.stage = records::stage_name(bet.error().stage);
    explanation.message = std::move(bet.error().message);
    return explanation;
  }
  const records::BetReceipt& receipt = bet->receipt;
  explanation.bet_id = receipt.bet_id;
  explanation.transcript_bet_id = bet->transcript.bet_id;
  if (receipt.commitment) explanation.gdp_id = receipt.commitment->gdp_id;

  const verifier::BetTrace trace = verifier::trace_bet(receipt, bet->transcript, registry);
  for (const verifier::TraceCheck& check : trace.checks) {
    explanation.checks.push_back(check_json(check));
    if (check.state == verifier::CheckState::failed && !explanation.failed_check) {
      explanation.failed_check = verifier::check_name(check.check);
    }
  }
  if (!trace.failure) {
    explanation.outcome_checked =
        trace.at(verifier::Check::outcome).state == verifier::CheckState::passed;
    return explanation;
  }

  const errors::VerifyError& failure = *trace.failure;
  explanation.failure = failure;
  explanation.stage = "verification";
  explanation.message = failure.message();
  if (failure.kind == errors::VerifyKind::MappingNotImplemented) {
    explanation.verdict = "unregistered";
    explanation.code = kCodeNotRegistered;
  } else {
    explanation.verdict = "failed";
    explanation.code = kCodeCheckFailed;
  }
  return explanation;
}

}  // namespace zt::report
