// batch/line_check.cpp: decode, verify and describe one line.
#include "batch/line_check.h"

#include <functional>
#include <optional>
#include <utility>

#include "batch/batch_line.h"
#include "json/write.h"
#include "records/bet_documents.h"
#include "records/parse.h"
#include "text/hex.h"
#include "text/utf8.h"
#include "text/visible_text.h"
#include "verifier/verify_bet.h"

namespace zt::batch {
namespace {

LineOutcome error(std::string message, int code) {
  LineOutcome outcome;
  outcome.verdict = LineVerdict::error;
  outcome.error_code = code;
  outcome.message = std::move(message);
  return outcome;
}

// take_receipt_keys: the receipt's keys, moved out of it (it is not needed after).
void take_receipt_keys(records::BetReceipt&& receipt, LineOutcome& outcome) {
  outcome.receipt_decoded = true;
  outcome.bet_id = std::move(receipt.bet_id);
  if (!receipt.commitment) return;
  outcome.has_commitment = true;
  outcome.session_id = std::move(receipt.commitment->session_id);
  outcome.bet_nonce = receipt.commitment->bet_nonce;
  outcome.bet_leaf = std::move(receipt.bet_leaf);
}

// verified_outcome: the verdict on two decoded documents, which it consumes.
LineOutcome verified_outcome(records::BetReceipt&& receipt,
                             const records::SettlementTranscript& transcript,
                             const gdp::GdpRegistry& registry, merkle::StepTable* steps) {
  LineOutcome outcome;
  auto verdict = steps != nullptr ? verifier::verify_bet(receipt, transcript, registry, *steps)
                                  : verifier::verify_bet(receipt, transcript, registry);
  if (!verdict) {
    const errors::VerifyError& failure = verdict.error();
    outcome.verdict = failure.kind == errors::VerifyKind::MappingNotImplemented
                          ? LineVerdict::unregistered
                          : LineVerdict::failed;
    outcome.failed_check = verifier::check_of(failure.kind);
    outcome.message = failure.message();
  } else {
    outcome.verdict = LineVerdict::verified;
    outcome.outcome_checked = verdict->outcome_checked;
  }
  take_receipt_keys(std::move(receipt), outcome);
  return outcome;
}

// same_text: whether |a| and |b| are the same bytes of the same line.
bool same_text(std::string_view a, std::string_view b) {
  return a.data() == b.data() && a.size() == b.size();
}

// inline_object: whether |document| is an object written inline in |line|.
bool inline_object(std::string_view document, std::string_view line) {
  const std::less_equal<const char*> not_after;
  return document.size() >= 2 && document.front() == '{' &&
         not_after(line.data(), document.data()) &&
         not_after(document.data() + document.size(), line.data() + line.size());
}

// valid_utf8_around: whether the bytes of |line| outside |a| and |b| (two
// non-overlapping views into it) are UTF-8. Both views start and end with ASCII
// brackets, so no character straddles their edges.
bool valid_utf8_around(std::string_view line, std::string_view a, std::string_view b) {
  if (a.data() > b.data()) std::swap(a, b);
  const auto offset = [&](std::string_view part) {
    return static_cast<std::size_t>(part.data() - line.data());
  };
  const std::size_t a_end = offset(a) + a.size();
  const std::size_t b_end = offset(b) + b.size();
  return !text::first_invalid_utf8(line.substr(0, offset(a))) &&
         !text::first_invalid_utf8(line.substr(a_end, offset(b) - a_end)) &&
         !text::first_invalid_utf8(line.substr(b_end));
}

// confirmed_outcome: the verdict on a line whose guessed documents the fast decoder
// took, once the split (stepping over them) finds them where the guess did and the
// bytes around them are UTF-8; nothing otherwise. Consumes |receipt| only then.
std::optional<LineOutcome> confirmed_outcome(std::string_view line, const BatchDocuments& guess,
                                             records::BetReceipt& receipt,
                                             const records::SettlementTranscript& transcript,
                                             LineBuffers& buffers,
                                             const gdp::GdpRegistry& registry) {
  auto documents = split_batch_line(line, buffers.receipt, buffers.transcript, &guess);
  if (!documents || !same_text(documents->receipt, guess.receipt) ||
      !same_text(documents->transcript, guess.transcript) ||
      !valid_utf8_around(line, guess.receipt, guess.transcript)) {
    return std::nullopt;
  }
  LineOutcome outcome =
      verified_outcome(std::move(receipt), transcript, registry, buffers.steps.get());
  outcome.name = std::move(documents->name);
  return outcome;
}

// fast_split_outcome: the verdict on a line whose split gives two inline objects
// that the fast decoder takes and whose other bytes are UTF-8; nothing otherwise.
std::optional<LineOutcome> fast_split_outcome(std::string_view line, LineBuffers& buffers,
                                              const gdp::GdpRegistry& registry) {
  auto documents = split_batch_line(line, buffers.receipt, buffers.transcript);
  if (!documents || !inline_object(documents->receipt, line) ||
      !inline_object(documents->transcript, line) ||
      !valid_utf8_around(line, documents->receipt, documents->transcript)) {
    return std::nullopt;
  }
  auto receipt = records::front_ends::fast_bet_receipt(documents->receipt);
  if (!receipt) return std::nullopt;
  auto transcript = records::front_ends::fast_settlement_transcript(documents->transcript);
  if (!transcript) return std::nullopt;
  LineOutcome outcome =
      verified_outcome(std::move(*receipt), *transcript, registry, buffers.steps.get());
  outcome.name = std::move(documents->name);
  return outcome;
}

}  // namespace

LineOutcome check_line(std::string_view line, LineBuffers& buffers,
                       const gdp::GdpRegistry& registry) {
  if (is_blank_line(line)) return {};
  // Most lines start with the two documents as inline objects. When the fast decoder
  // takes both documents guessed from the line, they are valid UTF-8 and each is one
  // whole JSON value, so the split only reads the bytes around them, and the UTF-8
  // check only those bytes. Any other line takes every check in order, a receipt the
  // fast decoder took being kept for it.
  const std::optional<BatchDocuments> guess = guess_inline_documents(line);
  std::optional<records::BetReceipt> fast_receipt;
  if (guess) {
    fast_receipt = records::front_ends::fast_bet_receipt(guess->receipt);
    if (fast_receipt) {
      if (auto transcript = records::front_ends::fast_settlement_transcript(guess->transcript)) {
        if (auto outcome =
                confirmed_outcome(line, *guess, *fast_receipt, *transcript, buffers, registry))
          return std::move(*outcome);
      }
    }
  } else if (auto outcome = fast_split_outcome(line, buffers, registry)) {
    return std::move(*outcome);
  }

  if (const auto offset = text::first_invalid_utf8(line)) {
    return error("line is not UTF-8: byte " +
                     text::byte_text(static_cast<unsigned char>(line[*offset])) + " at column " +
                     std::to_string(*offset + 1) + " does not start or continue a UTF-8 character",
                 1);
  }
  // Documents guessed from the line are decoded where they stand; when the split
  // finds them at the same place, that verdict is kept rather than decoded again,
  // and when both decoded the split steps over them.
  std::optional<std::expected<records::DecodedBet, records::BetDecodeError>> guessed;
  if (guess) {
    guessed =
        records::decode_bet_after_fast(std::move(fast_receipt), guess->receipt, guess->transcript);
  }
  const bool guess_whole = guessed && guessed->has_value();
  auto documents =
      split_batch_line(line, buffers.receipt, buffers.transcript, guess_whole ? &*guess : nullptr);
  if (!documents) return error(std::move(documents.error()), 2);

  const bool same_documents = guessed && same_text(guess->receipt, documents->receipt) &&
                              same_text(guess->transcript, documents->transcript);
  auto bet = same_documents ? std::move(*guessed)
                            : records::decode_bet(documents->receipt, documents->transcript);
  if (!bet) {
    LineOutcome outcome = error(std::move(bet.error().message), 2);
    outcome.positions_in = records::stage_name(bet.error().stage);
    outcome.name = std::move(documents->name);
    if (bet.error().receipt) take_receipt_keys(std::move(*bet.error().receipt), outcome);
    return outcome;
  }
  LineOutcome outcome =
      verified_outcome(std::move(bet->receipt), bet->transcript, registry, buffers.steps.get());
  outcome.name = std::move(documents->name);
  return outcome;
}

int line_code(const LineOutcome& outcome) {
  switch (outcome.verdict) {
    case LineVerdict::blank:
      return -1;
    case LineVerdict::verified:
      return 0;
    case LineVerdict::failed:
      return 3;
    case LineVerdict::unregistered:
      return 4;
    case LineVerdict::error:
      return outcome.error_code;
  }
  return 2;
}

const char* verdict_name(LineVerdict verdict) {
  switch (verdict) {
    case LineVerdict::blank:
      return "blank";
    case LineVerdict::verified:
      return "verified";
    case LineVerdict::failed:
      return "failed";
    case LineVerdict::unregistered:
      return "unregistered";
    case LineVerdict::error:
      return "error";
  }
  return "error";
}

std::string results_line(std::uint64_t number, const LineOutcome& outcome) {
  json::Object object;
  const int code = line_code(outcome);
  json::put(object, "line", number);
  json::put(object, "verdict", verdict_name(outcome.verdict));
  json::put(object, "code",
            code < 0 ? json::Value() : json::Value(static_cast<std::uint64_t>(code)));
  json::put(object, "message",
            outcome.message.empty() ? json::Value() : json::Value(outcome.message));
  json::put(object, "bet_id",
            outcome.receipt_decoded ? json::Value(outcome.bet_id) : json::Value());
  json::put(object, "name", outcome.name.empty() ? json::Value() : json::Value(outcome.name));
  json::put(object, "positions_in",
            outcome.positions_in.empty() ? json::Value() : json::Value(outcome.positions_in));
  if (outcome.verdict == LineVerdict::verified) {
    json::put(object, "outcome_checked", outcome.outcome_checked);
  }
  std::string text = json::to_json(json::Value(std::move(object)));
  text += '\n';
  return text;
}

std::string replay_member(std::uint64_t first_line) {
  return "\"replay_of\":" + std::to_string(first_line) + ",";
}

std::size_t replay_member_offset(std::string_view rows) { return rows.rfind("\"verdict\":"); }

std::string failures_line(std::uint64_t number, const LineOutcome& outcome) {
  std::string text = std::to_string(number);
  text += '\t';
  text += text::visible_text(outcome.message);
  text += '\t';
  text += text::visible_text(outcome.bet_id);
  text += '\t';
  text += text::visible_text(outcome.name);
  text += '\n';
  return text;
}

}  // namespace zt::batch
