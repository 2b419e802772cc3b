// batch/line_check.h: the verdict of one line of a JSON Lines batch, with what the
// reports and duplicate and replay detection need.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gdp/gdp_registry.h"
#include "merkle/step_table.h"
#include "records/records.h"
#include "verifier/check.h"

namespace zt::batch {

enum class LineVerdict : std::uint8_t { blank, verified, failed, unregistered, error };

struct LineOutcome {
  LineVerdict verdict = LineVerdict::blank;
  int error_code = 2;  // for LineVerdict::error: 1 not UTF-8, 2 did not decode
  std::optional<verifier::Check> failed_check;  // for failed and unregistered
  bool outcome_checked = false;  // for verified: false when the game's mapper accepts any outcome
  bool receipt_decoded = false;  // bet_id and, with a commitment, the replay keys are set
  bool has_commitment = false;
  std::string bet_id;
  std::string session_id;  // the commitment's
  std::uint64_t bet_nonce = 0;
  records::Bytes bet_leaf;
  std::string message;  // exactly the library's message, or what is wrong with the line
  std::string name;     // the line's "name" member, if any
  // "receipt" or "transcript" when the message's positions count in that embedded
  // document rather than in the line.
  std::string positions_in;
};

// LineBuffers: room for unescaped documents, reused from line to line, and the
// proof steps hashed so far (none kept when ZT_MERKLE_STEP_TABLE is "off").
struct LineBuffers {
  std::string receipt;
  std::string transcript;
  std::unique_ptr<merkle::StepTable> steps = merkle::make_step_table();
};

// check_line: decodes and verifies the bet on |line| (without its newline) against
// the games of |registry|. Safe to call from many threads, each with its own
// buffers.
LineOutcome check_line(std::string_view line, LineBuffers& buffers,
                       const gdp::GdpRegistry& registry);

// line_code: 0 verified, 1 not UTF-8, 2 did not decode, 3 failed a check, 4 game
// not registered; -1 for a blank line.
int line_code(const LineOutcome& outcome);

// verdict_name: "blank", "verified", "failed", "unregistered" or "error".
const char* verdict_name(LineVerdict verdict);

// results_line: the JSON object that describes line |number|, newline included:
// {"bet_id", "code", "line", "message", "name", "outcome_checked" (verified lines
// only), "positions_in", "verdict"}. Text is escaped as json::to_json does.
std::string results_line(std::uint64_t number, const LineOutcome& outcome);

// replay_member: the member `"replay_of":N,` that results_line's object of a line
// gains when the line replays line |first_line| (the same committed bet under another
// bet_id). replay_member_offset: where it goes in |rows|, which ends with that line's
// results_line: before "verdict", so the members stay in key order.
std::string replay_member(std::uint64_t first_line);
std::size_t replay_member_offset(std::string_view rows);

// failures_line: the tab-separated row "number, message, bet_id, name" of a failed
// line, newline included, each text passed through visible_text.
std::string failures_line(std::uint64_t number, const LineOutcome& outcome);

}  // namespace zt::batch
