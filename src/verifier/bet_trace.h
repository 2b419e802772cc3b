// verifier/bet_trace.h: trace_bet, verify_bet with every check written down: what
// was recomputed, what the operator reported, and which check failed first. For
// people who want to see why a bet passed or failed; verify_bet stays the fast path.
// The verdict comes from the same sequence of checks, so it is always verify_bet's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "errors/verify_error.h"
#include "gdp/gdp_registry.h"
#include "json/value.h"
#include "records/records.h"
#include "verifier/check.h"

namespace zt::verifier {

// not_checked: the outcome check of a mapper that accepts every outcome.
enum class CheckState { passed, failed, not_run, not_checked };

// ValueRole: where a value of a check comes from: recomputed by the verifier,
// reported by the operator (what the recomputed value is compared with), or an
// input the check starts from.
enum class ValueRole { computed, reported, input };

// TraceValue: one named value of a check. Hex byte strings are JSON strings of
// lower-case hex digits; texts from the documents are kept as they came.
struct TraceValue {
  std::string name;
  json::Value value;
  ValueRole role = ValueRole::input;
};

// TraceCheck: one check. |steps| lists the parts of a check made of several
// (Merkle steps, beacon values in the order they are hashed, drawn values); |notes|
// say in words what could not be computed or compared, e.g. "bet_leaf is 31 bytes;
// a SHA-256 digest is 32".
struct TraceCheck {
  Check check = Check::bet_id;
  CheckState state = CheckState::not_run;
  std::vector<TraceValue> values;
  std::vector<std::vector<TraceValue>> steps;
  std::vector<std::string> notes;
};

struct BetTrace {
  std::vector<TraceCheck> checks;              // every check of kChecks, in that order
  std::optional<errors::VerifyError> failure;  // verify_bet's error, when the bet failed

  const TraceCheck& at(Check check) const { return checks[static_cast<std::size_t>(check)]; }
};

// trace_bet: runs the checks of verify_bet on the decoded documents, with the
// mappers of |registry|, and records them. Safe to call from many threads at once.
[[nodiscard]] BetTrace trace_bet(const records::BetReceipt& receipt,
                                 const records::SettlementTranscript& transcript,
                                 const gdp::GdpRegistry& registry);

const char* check_state_name(CheckState state);

}  // namespace zt::verifier
