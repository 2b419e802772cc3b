// records/bet_documents.cpp: fast decoder first, precise decoder for what it hands
// over, the receipt before the transcript.
#include "records/bet_documents.h"

#include <optional>
#include <utility>

#include "records/parse.h"

namespace zt::records {

// The fast decoder gets both documents first, and only when it yields both does the bet skip the
// precise decoder. A receipt it did yield is passed on, so that decode_bet_after_fast does not
// decode that receipt again.
std::expected<DecodedBet, BetDecodeError> decode_bet(std::string_view receipt_json,
                                                     std::string_view transcript_json) {
  std::optional<BetReceipt> receipt = front_ends::fast_bet_receipt(receipt_json);
  if (receipt) {
    if (auto transcript = front_ends::fast_settlement_transcript(transcript_json)) {
      return DecodedBet{std::move(*receipt), std::move(*transcript)};
    }
  }
  return decode_bet_after_fast(std::move(receipt), receipt_json, transcript_json);
}

std::expected<DecodedBet, BetDecodeError> decode_bet_after_fast(
    std::optional<BetReceipt> fast_receipt, std::string_view receipt_json,
    std::string_view transcript_json) {
  // A receipt from the fast decoder means the fast decoder has already had the transcript, so the
  // transcript goes straight to the precise decoder. With no fast receipt, the fast decoder has
  // not seen the transcript, and the transcript takes parse_settlement_transcript.
  const bool transcript_tried = fast_receipt.has_value();
  auto receipt = fast_receipt
                     ? std::expected<BetReceipt, json::DecodeError>(std::move(*fast_receipt))
                     : front_ends::precise_bet_receipt(receipt_json);
  // A receipt failure stops here, before the transcript is looked at, so the error carries no
  // receipt.
  if (!receipt) {
    return std::unexpected(BetDecodeError{DecodeStage::receipt,
                                          document_failure(DecodeStage::receipt, receipt.error()),
                                          std::nullopt});
  }
  auto transcript = transcript_tried ? front_ends::precise_settlement_transcript(transcript_json)
                                     : parse_settlement_transcript(transcript_json);
  // On a transcript failure the decoded receipt is moved into the error, so callers can still
  // report which bet it was.
  if (!transcript) {
    return std::unexpected(BetDecodeError{
        DecodeStage::transcript, document_failure(DecodeStage::transcript, transcript.error()),
        std::move(*receipt)});
  }
  return DecodedBet{std::move(*receipt), std::move(*transcript)};
}

const char* stage_name(DecodeStage stage) {
  return stage == DecodeStage::receipt ? "receipt" : "transcript";
}

// For example, stage transcript yields "failed to parse transcript: " followed by the decoder's
// own message.
std::string document_failure(DecodeStage stage, const json::DecodeError& error) {
  return std::string("failed to parse ") + stage_name(stage) + ": " + error.message();
}

}  // namespace zt::records
