// zt-verify/bet/explain_json.cpp: the library's explanation with the tool's exit code
// and advice.
#include "bet/explain_json.h"

#include <optional>
#include <string>
#include <utility>

#include "common/document_hints.h"
#include "common/unregistered_hint.h"
#include "ffi/process_registry.h"
#include "json/write.h"
#include "report/explanation.h"
#include "text/utf8.h"

namespace zt::cli {
namespace {

// with_advice: |explanation| as JSON, its code named exit_code (the tool's exit
// codes for these verdicts are the library's codes) and |hint| added.
json::Value with_advice(report::Explanation explanation, std::optional<std::string> hint) {
  const std::uint64_t exit_code = explanation.code;
  json::Object object = report::explanation_json(std::move(explanation));
  object.erase("code");
  json::put(object, "exit_code", exit_code);
  json::put(object, "hint", json::text_or_null(hint));
  return object;
}

std::optional<std::string> hint_for(const report::Explanation& explanation,
                                    std::string_view receipt_json,
                                    std::string_view transcript_json) {
  if (explanation.stage == "input") {
    const bool receipt_bad = !text::is_valid_utf8(receipt_json);
    return not_utf8_hint(receipt_bad ? "receipt" : "transcript",
                         receipt_bad ? receipt_json : transcript_json);
  }
  if (explanation.stage == "receipt" || explanation.stage == "transcript") {
    return decode_hint(*explanation.stage, receipt_json, transcript_json);
  }
  if (!explanation.failure) return std::nullopt;
  const errors::VerifyError& failure = *explanation.failure;
  if (failure.kind == errors::VerifyKind::MappingNotImplemented) {
    return unregistered_hint({failure.detail});
  }
  if (failure.kind == errors::VerifyKind::BetIdMismatch) {
    return "the receipt is for bet " + explanation.bet_id.value_or("") +
           " but the transcript is for bet " + explanation.transcript_bet_id.value_or("") +
           ": give the transcript of the same bet";
  }
  return std::nullopt;
}

}  // namespace

json::Value explain_bet_json(std::string_view receipt_json, std::string_view transcript_json) {
  report::Explanation explanation =
      report::explain(receipt_json, transcript_json, ffi::process_registry());
  std::optional<std::string> hint = hint_for(explanation, receipt_json, transcript_json);
  return with_advice(std::move(explanation), std::move(hint));
}

json::Value explain_error_json(int exit_code, std::string stage, std::string message) {
  report::Explanation explanation;
  explanation.verdict = "error";
  explanation.code = static_cast<std::uint64_t>(exit_code);
  explanation.stage = std::move(stage);
  explanation.message = std::move(message);
  return with_advice(std::move(explanation), std::nullopt);
}

}  // namespace zt::cli
