// report/explanation.h: the whole explanation of one bet as a JSON value: the
// verdict and every check with its recomputed and reported values. The C
// interface's zt_core_explain_bet hands it out as text; zt-verify adds its advice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "errors/verify_error.h"
#include "gdp/gdp_registry.h"
#include "json/value.h"

namespace zt::report {

// Explanation: the verdict of one bet and its checks, before they are written as
// JSON (explanation_json), so a face can add advice of its own.
struct Explanation {
  const char* verdict = "verified";
  std::uint64_t code = 0;  // 0 verified, 1 not UTF-8, 2 not decoded, 3 failed, 4 unregistered
  std::optional<std::string> stage;
  std::optional<std::string> message;
  std::optional<std::string> failed_check;
  std::optional<std::string> bet_id;
  std::optional<std::string> gdp_id;
  bool outcome_checked = false;
  json::Array checks;  // check_json objects
  // Not written out, for advice: the verification failure, and the transcript's
  // bet id when the transcript decoded.
  std::optional<errors::VerifyError> failure;
  std::optional<std::string> transcript_bet_id;
};

// explain: the Explanation explain_bet writes out.
Explanation explain(std::string_view receipt_json, std::string_view transcript_json,
                    const gdp::GdpRegistry& registry);

// explanation_json: |explanation| as the object explain_bet describes.
json::Object explanation_json(Explanation explanation);

// explain_bet: decodes |receipt_json| and |transcript_json| and traces the bet's
// checks against the games of |registry|. The object's members:
//   verdict         "verified", "failed" (a check failed), "unregistered" (no
//                   mapper for the bet's game) or "error" (a document did not decode)
//   code            the code of that verdict: 0, 3, 4, 2 (1 for text that is not UTF-8)
//   stage           null, "input", "receipt", "transcript" or "verification"
//   message         null, or exactly the message zt_core_verify_bet gives
//   failed_check    null, or the name of the first failing check
//   bet_id, gdp_id  from the receipt when it decoded, else null
//   outcome_checked whether a mapper compared the outcome (false for no-op games)
//   not_checked     the members a verified bet does not vouch for
//   checks          [{name, title, status, values, steps, notes}] in the order the
//                   checks are made; status is "passed", "failed", "not_run" or
//                   "not_checked" (the outcome of a no-op game); values maps names to
//                   recomputed and reported values (hex for bytes), steps lists
//                   Merkle steps, beacon values in hashing order or entropy material,
//                   notes say in words what could not be computed.
// Text from the documents is copied as it is: escape it before showing it.
json::Value explain_bet(std::string_view receipt_json, std::string_view transcript_json,
                        const gdp::GdpRegistry& registry);

}  // namespace zt::report
