// fuzz/batch_line_equivalence_fuzzer.cpp: one line of a batch, checked the quick
// way (check_line, which guesses where the documents lie and decodes them where
// they stand) and the plain way (the UTF-8 check, the full split, the decoders and
// the verifier, in that order). Both must give the same verdict, code, message,
// positions, name and replay keys.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "batch/batch_line.h"
#include "batch/line_check.h"
#include "fuzz_checks.h"
#include "json/utf8.h"
#include "records/bet_documents.h"
#include "seed_mappers.h"
#include "verifier/verify_bet.h"

namespace {

using zt::batch::LineOutcome;
using zt::batch::LineVerdict;

// Builds an error outcome with only the verdict, code and message set; every other field keeps its
// default, so callers that need a position, a name or replay keys add them afterwards.
LineOutcome plain_error(std::string message, int code) {
  LineOutcome outcome;
  outcome.verdict = LineVerdict::error;
  outcome.error_code = code;
  outcome.message = std::move(message);
  return outcome;
}

// Marks the receipt as decoded and always copies bet_id, but copies session_id, bet_nonce and
// bet_leaf only when the receipt carries a commitment, so has_commitment stays false without one.
void take_keys(const zt::records::BetReceipt& receipt, LineOutcome& outcome) {
  outcome.receipt_decoded = true;
  outcome.bet_id = receipt.bet_id;
  if (!receipt.commitment) return;
  outcome.has_commitment = true;
  outcome.session_id = receipt.commitment->session_id;
  outcome.bet_nonce = receipt.commitment->bet_nonce;
  outcome.bet_leaf = receipt.bet_leaf;
}

// plain_check: the line's outcome with every step taken in order, nothing guessed.
LineOutcome plain_check(std::string_view line) {
  // A blank line gives a default-constructed outcome, with no message, name or keys.
  if (zt::batch::is_blank_line(line)) return {};
  // UTF-8 is checked before the line is split, so a line with a bad byte reports code 1 and is
  // never decoded.
  if (const auto offset = zt::json::first_invalid_utf8(line)) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(line[*offset]);
    // The bad byte is written as two lower-case hex digits and the offset becomes a 1-based
    // column: byte 0xC3 at offset 4 reads "byte 0xc3 at column 5".
    return plain_error(std::string("line is not UTF-8: byte 0x") + kDigits[byte >> 4] +
                           kDigits[byte & 0xF] + " at column " + std::to_string(*offset + 1) +
                           " does not start or continue a UTF-8 character",
                       1);
  }
  // These buffers are handed to split_batch_line and stay in scope for the rest of the function,
  // as long as the split documents are used.
  std::string receipt_buffer;
  std::string transcript_buffer;
  auto documents = zt::batch::split_batch_line(line, receipt_buffer, transcript_buffer);
  // A line that does not split gets code 2 with no name, position or keys.
  if (!documents) return plain_error(documents.error(), 2);
  auto bet = zt::records::decode_bet(documents->receipt, documents->transcript);
  if (!bet) {
    // A decode failure is also code 2, but it records which stage failed and the line's name. If
    // the error still carries a decoded receipt, for example when only the transcript failed, its
    // replay keys are kept too.
    LineOutcome outcome = plain_error(bet.error().message, 2);
    outcome.positions_in = zt::records::stage_name(bet.error().stage);
    outcome.name = documents->name;
    if (bet.error().receipt) take_keys(*bet.error().receipt, outcome);
    return outcome;
  }
  LineOutcome outcome;
  auto verdict = zt::verifier::verify_bet(bet->receipt, bet->transcript);
  if (verdict) {
    outcome.verdict = LineVerdict::verified;
    outcome.outcome_checked = verdict->outcome_checked;
  } else {
    // A missing mapper gives the unregistered verdict and any other verifier error gives failed.
    // In both cases the failing check and the message are recorded.
    outcome.verdict = verdict.error().kind == zt::errors::VerifyKind::MappingNotImplemented
                          ? LineVerdict::unregistered
                          : LineVerdict::failed;
    outcome.failed_check = zt::verifier::check_of(verdict.error().kind);
    outcome.message = verdict.error().message();
  }
  // Keys and name are set for every decoded bet, whatever the verdict.
  take_keys(bet->receipt, outcome);
  outcome.name = documents->name;
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static initializer registers the seed mappers once per process, before the first input.
  static const bool registered = (zt::fuzz::register_seed_mappers(), true);
  (void)registered;
  const std::string_view line = zt::fuzz::as_text(data, size);

  // The buffers are static and reused from input to input, so any state check_line carried over
  // from an earlier line would show up as a difference from plain_check.
  static zt::batch::LineBuffers buffers;
  const LineOutcome quick = zt::batch::check_line(line, buffers);
  const LineOutcome plain = plain_check(line);
  using zt::fuzz::require;
  // Both outcomes are written as results lines numbered 1 and compared as text; the failed check
  // and the replay keys are compared on their own as well.
  require(zt::batch::results_line(1, quick) == zt::batch::results_line(1, plain),
          "the quick check's result differs from the plain one");
  require(quick.failed_check == plain.failed_check, "the failed check differs");
  require(quick.receipt_decoded == plain.receipt_decoded &&
              quick.has_commitment == plain.has_commitment && quick.bet_id == plain.bet_id &&
              quick.session_id == plain.session_id && quick.bet_nonce == plain.bet_nonce &&
              quick.bet_leaf == plain.bet_leaf,
          "the replay keys differ");
  return 0;
}
