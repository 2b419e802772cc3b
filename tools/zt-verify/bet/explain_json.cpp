// zt-verify/bet/explain_json.cpp: decoding, tracing and the JSON form of the trace.
#include "bet/explain_json.h"

#include <optional>
#include <string>

#include "bet/bet_documents.h"
#include "common/document_hints.h"
#include "common/exit_code.h"
#include "common/json_output.h"
#include "common/unregistered_hint.h"
#include "ffi/c_text.h"
#include "verifier/bet_trace.h"

namespace zt::cli {
namespace {

// What each check establishes, in our words.
std::string check_title(std::string_view name) {
  // Matches the check names that trace_bet produces; any name not listed here, "outcome" among
  // them, gets the last title.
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

// The receipt members a verified bet does not vouch for; the same list is written into every
// explanation, whatever its verdict.
json::Value not_checked_members() {
  json::Array members;
  for (const char* member : {"payout", "aux", "operator_sig", "root_index", "bet_id"}) {
    members.emplace_back(member);
  }
  return members;
}

// Builds one object from the trace's name and value pairs, in the order the trace gives them.
json::Value trace_values(const std::vector<verifier::TraceValue>& values) {
  json::Object object;
  for (const verifier::TraceValue& value : values) put(object, value.name, value.value);
  return object;
}

// When the bet's mapper is the noop one, the outcome check is reported as "not_checked" whatever
// state the trace gave it; every other check keeps its own state name.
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

// The defaults describe a verified bet; each failure path overwrites verdict and exit code and
// fills stage and message, and members left empty are written through text_or_null.
struct Explanation {
  const char* verdict = "verified";
  int exit_code = kExitVerified;
  std::optional<std::string> stage;
  std::optional<std::string> message;
  std::optional<std::string> hint;
  std::optional<std::string> failed_check;
  std::optional<std::string> bet_id;
  std::optional<std::string> gdp_id;
  bool outcome_checked = false;
  json::Array checks;
};

// Writes every member on every path, so JSON readers always find the same set of keys.
json::Value to_value(Explanation explanation) {
  json::Object object;
  put(object, "verdict", explanation.verdict);
  put(object, "exit_code", static_cast<std::uint64_t>(explanation.exit_code));
  put(object, "stage", text_or_null(explanation.stage));
  put(object, "message", text_or_null(explanation.message));
  put(object, "hint", text_or_null(explanation.hint));
  put(object, "failed_check", text_or_null(explanation.failed_check));
  put(object, "bet_id", text_or_null(explanation.bet_id));
  put(object, "gdp_id", text_or_null(explanation.gdp_id));
  put(object, "outcome_checked", explanation.outcome_checked);
  put(object, "not_checked", not_checked_members());
  put(object, "checks", std::move(explanation.checks));
  return object;
}

}  // namespace

json::Value explain_bet_json(std::string_view receipt_json, std::string_view transcript_json) {
  Explanation explanation;
  // Both texts are tested for UTF-8 before either is decoded, the receipt first; the first invalid
  // one sets stage "input" and a hint built for that role.
  for (const auto& [role, text] :
       {std::pair{"receipt", receipt_json}, std::pair{"transcript", transcript_json}}) {
    if (!ffi::is_valid_utf8(text)) {
      explanation.verdict = "error";
      explanation.exit_code = kExitBadInput;
      explanation.stage = "input";
      explanation.message = ffi::kNotUtf8;
      explanation.hint = not_utf8_hint(role, text);
      return to_value(std::move(explanation));
    }
  }

  // A decode failure exits with kExitLoadFailed, its stage set to the role of the document that
  // failed.
  auto bet = decode_bet(receipt_json, transcript_json);
  if (!bet) {
    const char* role = bet.error().stage == DecodeStage::receipt ? "receipt" : "transcript";
    explanation.verdict = "error";
    explanation.exit_code = kExitLoadFailed;
    explanation.stage = role;
    explanation.message = std::move(bet.error().message);
    explanation.hint = decode_hint(role, receipt_json, transcript_json);
    return to_value(std::move(explanation));
  }
  const records::BetReceipt& receipt = bet->receipt;
  explanation.bet_id = receipt.bet_id;
  // gdp_id is filled only when the receipt has a commitment; without one it is written as null.
  if (receipt.commitment) explanation.gdp_id = receipt.commitment->gdp_id;

  const verifier::BetTrace trace = verifier::trace_bet(receipt, bet->transcript);
  // A noop mapper is recognised by the mapper check carrying a "mapper" value equal to "noop";
  // this decides the outcome's status and outcome_checked.
  bool noop_mapper = false;
  for (const verifier::TraceCheck& check : trace.checks) {
    if (check.name != "mapper") continue;
    for (const verifier::TraceValue& value : check.values) {
      if (value.name == "mapper" && value.value == json::Value("noop")) noop_mapper = true;
    }
  }
  for (const verifier::TraceCheck& check : trace.checks) {
    explanation.checks.push_back(check_json(check, noop_mapper));
    // Only the first failed check is recorded, so failed_check names the check where verification
    // stopped.
    if (check.state == verifier::CheckState::failed && !explanation.failed_check) {
      explanation.failed_check = check.name;
    }
  }
  if (!trace.failure) {
    // With no failure, outcome_checked is true only for a real mapper; a noop mapper leaves the
    // outcome unchecked.
    explanation.outcome_checked = !noop_mapper;
    return to_value(std::move(explanation));
  }

  const errors::VerifyError& failure = *trace.failure;
  explanation.stage = "verification";
  explanation.message = failure.message();
  // A missing mapping gives the unregistered verdict with a hint from the failure's detail; every
  // other kind is a plain failure, and only a bet_id mismatch adds a hint.
  if (failure.kind == errors::VerifyKind::MappingNotImplemented) {
    explanation.verdict = "unregistered";
    explanation.exit_code = kExitNotRegistered;
    explanation.hint = unregistered_hint({failure.detail});
  } else {
    explanation.verdict = "failed";
    explanation.exit_code = kExitVerifyFailed;
    if (failure.kind == errors::VerifyKind::BetIdMismatch) {
      explanation.hint = "the receipt is for bet " + receipt.bet_id +
                         " but the transcript is for bet " + bet->transcript.bet_id +
                         ": give the transcript of the same bet";
    }
  }
  return to_value(std::move(explanation));
}

// Used for argument, file and package errors found before any document is decoded, so bet_id,
// gdp_id and hint are null and the checks array is empty.
json::Value explain_error_json(int exit_code, std::string stage, std::string message) {
  Explanation explanation;
  explanation.verdict = "error";
  explanation.exit_code = exit_code;
  explanation.stage = std::move(stage);
  explanation.message = std::move(message);
  return to_value(std::move(explanation));
}

}  // namespace zt::cli
