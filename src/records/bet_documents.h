// records/bet_documents.h: decoding one bet from its two JSON texts, the receipt
// first, with the message every face of the library reports for a document that
// does not decode ("failed to parse receipt: ..." or "failed to parse
// transcript: ..."). The fast decoder is tried first; a document it hands over
// goes to the precise decoder, which alone words the errors.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/decode_error.h"
#include "records/records.h"

namespace zt::records {

struct DecodedBet {
  BetReceipt receipt;
  SettlementTranscript transcript;
};

enum class DecodeStage { receipt, transcript };

struct BetDecodeError {
  DecodeStage stage;
  std::string message;  // "failed to parse receipt: ..." or "failed to parse transcript: ..."
  std::optional<BetReceipt> receipt;  // for DecodeStage::transcript: the receipt, which decoded
};

// decode_bet: both texts must be valid UTF-8. Safe to call from any thread.
[[nodiscard]] std::expected<DecodedBet, BetDecodeError> decode_bet(
    std::string_view receipt_json, std::string_view transcript_json);

// decode_bet_after_fast: the same, for a caller that has already run the fast
// decoder: |fast_receipt| is what it gave for the receipt (nothing when it handed
// the receipt over), and when it gave a receipt it has had the transcript too.
[[nodiscard]] std::expected<DecodedBet, BetDecodeError> decode_bet_after_fast(
    std::optional<BetReceipt> fast_receipt, std::string_view receipt_json,
    std::string_view transcript_json);

// stage_name: "receipt" or "transcript".
const char* stage_name(DecodeStage stage);

// document_failure: the message of |stage|'s document failing with |error|, e.g.
// "failed to parse receipt: missing field `version` at line 1 column 2", for a
// caller that refuses a document before decoding it (one too long to read).
std::string document_failure(DecodeStage stage, const json::DecodeError& error);

}  // namespace zt::records
